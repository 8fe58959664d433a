/*
 * Runs the whole widget on a fake network and a virtual clock, and checks how the machine's IPv4
 * addresses reach the plaque, its accessible description and the note on the warning. The
 * ShowAddresses policy gates all of it, so the tests that want the line set it before the widget
 * is made. A change then takes a fixed path: the fake's list is replaced, its handle is signalled,
 * and the messages are pumped before a view is looked at. The fake's counters tell the cases
 * apart: `opened` counts loads, `open` what is held now, and `reads` the queries.
 */
#include "widget_fixture.h"

namespace marquell {
namespace {

class AddressesTest : public MarquellTest {
 protected:
  void show_addresses() { platform.set_policy(RegistryHive::local_machine, "ShowAddresses", std::uint32_t{1}); }
  // Like description(), this asks the live main view at each call, so the widget must exist by
  // then.
  SIZE plaque() const { return widget->main_view()->size(); }
  std::wstring description() const { return widget->main_view()->describe().description; }
  // The system signals a change of address, and the event loop hears of it.
  void change_addresses(std::vector<Ipv4Address> addresses) {
    // The list is replaced before the signal, because the read that the signal sets off takes
    // whatever stands here.
    platform.network->addresses = std::move(addresses);
    clock.signal(platform.network.get());
    pump_messages();
  }
};

TEST_F(AddressesTest, WithoutTheNewPolicyValuesEverythingIsAsBefore) {
  platform.network->addresses = {{10, 0, 2, 15}};
  Marquell& marquell = start();
  EXPECT_EQ(platform.network->opened, 0);  // the IP Helper is not even loaded
  EXPECT_TRUE(marquell.frames().empty());
  EXPECT_EQ(marquell.address_line(), L"");
  EXPECT_EQ(marquell.main_view()->content().addresses, L"");
  EXPECT_EQ(plaque().cx, 292);
  EXPECT_EQ(plaque().cy, 154);
  // The plaque's right edge is at 1608 + 292 = 1900 and its bottom edge at 866 + 154 = 1020.
  EXPECT_EQ(root.position().x, 1608);
  EXPECT_EQ(root.position().y, 866);
  EXPECT_EQ(marquell.main_view()->describe().name, L"WS-01");
  EXPECT_EQ(description(), L"Computer");
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  EXPECT_TRUE(marquell.warning_view()->notes().empty());
  EXPECT_EQ(marquell.warning_view()->describe().description, L"Computer\nAction: Shutdown");
  click(marquell.warning_view()->abort_button());
  // Long enough for several of the ten-second reloads, none of which may load the library either.
  clock.advance(60s);
  EXPECT_EQ(platform.network->opened, 0);
}

TEST_F(AddressesTest, TheFirstPictureHasTheLinesRowAndTheLibraryAndTheFrameComeAfterIt) {
  show_addresses();
  platform.set_policy(RegistryHive::local_machine, "Frame", std::uint32_t{4});
  platform.network->addresses = {{10, 0, 2, 15}};
  // Built here and not through start(), after which the library is already open: the state before
  // the clock first moves is what counts.
  widget = std::make_unique<Marquell>(root, platform, clock, events);
  // Painted: the plaque has its final size, the row still empty, and nothing of the network loaded.
  EXPECT_EQ(plaque().cy, 154 + 16);
  EXPECT_EQ(platform.network->opened, 0);
  EXPECT_TRUE(widget->frames().empty());
  const POINT placed = root.position();
  // No time passes, but work already due now gets its turn.
  clock.advance(std::chrono::milliseconds(0));
  EXPECT_EQ(widget->frames().size(), std::size(FRAME_EDGES));
  EXPECT_EQ(platform.network->opened, 1);
  EXPECT_EQ(widget->main_view()->content().addresses, L"10.0.2.15");
  EXPECT_EQ(plaque().cy, 154 + 16);
  EXPECT_EQ(root.position().x, placed.x);  // the same plaque, the line filled in
  EXPECT_EQ(root.position().y, placed.y);
}

TEST_F(AddressesTest, WhereWindowsSignalsNoChangeEachReloadReadsTheAddresses) {
  show_addresses();
  platform.network->signals_changes = false;
  platform.network->addresses = {{10, 0, 2, 15}};
  Marquell& marquell = start();
  EXPECT_EQ(marquell.main_view()->content().addresses, L"10.0.2.15");
  // Replaced without a signal, so only the reload ten seconds on can find it.
  platform.network->addresses = {{10, 0, 2, 16}};
  clock.advance(10s);
  EXPECT_EQ(marquell.main_view()->content().addresses, L"10.0.2.16");
}

TEST_F(AddressesTest, ThePlaqueShowsTheAddressesUnderTheRoleAndFollowsEveryChangeAtOnce) {
  show_addresses();
  // The loopback address comes first in the list and is still left out of the line.
  platform.network->addresses = {{127, 0, 0, 1}, {10, 0, 2, 15}};
  Marquell& marquell = start();
  EXPECT_EQ(platform.network->opened, 1);
  EXPECT_EQ(marquell.main_view()->content().addresses, L"10.0.2.15");
  EXPECT_EQ(plaque().cy, 154 + 16);
  // That is 850, 16 higher than without the row, so the bottom edge stays at 1020.
  EXPECT_EQ(root.position().y, 1080 - 170 - 60);  // placed for its new height
  EXPECT_EQ(description(), L"Computer\n10.0.2.15");

  // Five addresses: the first three are written out and the other two become "+2".
  change_addresses({{10, 0, 2, 15}, {192, 168, 1, 20}, {172, 16, 0, 2}, {10, 8, 0, 1}, {10, 9, 0, 1}});
  EXPECT_EQ(marquell.main_view()->content().addresses, L"10.0.2.15, 192.168.1.20, 172.16.0.2 +2");
  EXPECT_GE(platform.network->watches, 1);  // and it asked to hear of the next one
  change_addresses({});
  EXPECT_EQ(marquell.main_view()->content().addresses, L"No network");

  // Between the changes Windows announces, a reload asks for nothing.
  const int reads = platform.network->reads;
  platform.network->addresses = {{10, 0, 2, 16}};
  // Three reloads go by, yet the unsignalled address must not appear.
  clock.advance(30s);
  EXPECT_EQ(platform.network->reads, reads);
  EXPECT_EQ(marquell.main_view()->content().addresses, L"No network");
  change_addresses({{10, 0, 2, 16}});
  EXPECT_EQ(marquell.main_view()->content().addresses, L"10.0.2.16");

  // On the warning, a note that follows too.
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  // Comparing the whole vector also shows that a change replaces the note and adds no second one.
  EXPECT_EQ(marquell.warning_view()->notes(), (std::vector<std::wstring>{L"10.0.2.16"}));
  change_addresses({{10, 0, 2, 17}});
  EXPECT_EQ(marquell.warning_view()->notes(), (std::vector<std::wstring>{L"10.0.2.17"}));
  click(marquell.warning_view()->abort_button());

  // Without the policy the plaque is as it was, and the library is let go.
  platform.remove_policy(RegistryHive::local_machine, "ShowAddresses");
  // The removed policy is noticed at the next reload.
  clock.advance(10s);
  EXPECT_EQ(platform.network->open, 0);
  EXPECT_EQ(marquell.main_view()->content().addresses, L"");
  EXPECT_EQ(plaque().cy, 154);
  EXPECT_EQ(description(), L"Computer");
}

TEST_F(AddressesTest, AChangeKeepsAnOpenSettingsWindowAndWhatWasTyped) {
  show_addresses();
  platform.network->addresses = {{10, 0, 2, 15}};
  start();
  click(widget->main_view()->settings_button());
  // The pointer is kept to show below that the change did not close the window and make another.
  SettingsWindow* settings = widget->settings_window();
  ASSERT_TRUE(settings);
  SetWindowTextW(settings->role_entry(), L"Typed");
  change_addresses({{10, 0, 2, 16}});
  EXPECT_EQ(widget->settings_window(), settings);
  EXPECT_EQ(settings->values().role, L"Typed");
  EXPECT_EQ(widget->main_view()->content().addresses, L"10.0.2.16");
}

}  // namespace
}  // namespace marquell
