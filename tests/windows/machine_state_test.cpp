#include "widget_fixture.h"

namespace marquell {
namespace {

constexpr std::uint64_t MINUTE = 60 * 1000, HOUR = 60 * MINUTE;

class MachineStateTest : public MarquellTest {
 protected:
  MachineStateTest() { platform.since_start = 5 * HOUR; }
  void show_machine_state() { platform.set_policy(RegistryHive::local_machine, "ShowMachineState", std::uint32_t{1}); }
  // Windows Update waits for a restart, or no longer does.
  void windows_update_waits(bool waits) {
    const std::tuple<RegistryHive, std::string, std::string> value{
        RegistryHive::local_machine, std::string(WINDOWS_UPDATE_REBOOT_KEY), "{0a1b-update}"};
    if (waits) {
      platform.registry[value] = std::uint32_t{1};
    } else {
      platform.registry.erase(value);
    }
  }
  SIZE plaque() const { return widget->main_view()->size(); }
  std::wstring description() const { return widget->main_view()->describe().description; }
};

TEST_F(MachineStateTest, WithoutThePolicyThePlaqueIsAsBeforeAndTheWarningStillNamesAPendingRestart) {
  windows_update_waits(true);
  Marquell& marquell = start();
  EXPECT_EQ(marquell.machine_state_line(), L"");
  EXPECT_EQ(marquell.main_view()->content().machine_state, L"");
  EXPECT_EQ(plaque().cx, 292);
  EXPECT_EQ(plaque().cy, 154);
  EXPECT_EQ(root.position().y, 866);
  EXPECT_EQ(description(), L"Computer");
  clock.advance(10s);
  EXPECT_EQ(plaque().cy, 154);

  click(marquell.main_view()->power_button(PowerAction::restart));
  EXPECT_EQ(marquell.warning_view()->notes(), (std::vector<std::wstring>{L"A restart is pending: Windows Update"}));
  EXPECT_EQ(marquell.warning_view()->describe().description,
            L"Computer\nAction: Restart\nA restart is pending: Windows Update");
  // The note follows the registry at the reload, while the warning counts.
  windows_update_waits(false);
  clock.advance(10s);
  EXPECT_TRUE(marquell.warning_view()->notes().empty());
  click(marquell.warning_view()->abort_button());
  EXPECT_EQ(plaque().cy, 154);
  EXPECT_EQ(marquell.machine_state_line(), L"");
}

TEST_F(MachineStateTest, TheLineShowsUnderTheRoleAndFollowsTheRegistryAndTheClockAtTheReload) {
  show_machine_state();
  Marquell& marquell = start();
  EXPECT_EQ(marquell.main_view()->content().machine_state, L"Up 5 hours");
  EXPECT_EQ(plaque().cy, 154 + 16);
  EXPECT_EQ(root.position().y, 1080 - 170 - 60);
  EXPECT_EQ(description(), L"Computer\nUp 5 hours");

  windows_update_waits(true);
  platform.since_start = 24 * HOUR;
  clock.advance(10s);
  EXPECT_EQ(marquell.main_view()->content().machine_state, L"Up 1 day \u00b7 restart pending: Windows Update");
  EXPECT_EQ(description(), L"Computer\nUp 1 day \u00b7 restart pending: Windows Update");

  // Under the addresses when both show; the plaque grows by both lines.
  platform.set_policy(RegistryHive::local_machine, "ShowAddresses", std::uint32_t{1});
  platform.network->addresses = {{10, 0, 2, 15}};
  clock.advance(10s);
  EXPECT_EQ(plaque().cy, 154 + 32);
  EXPECT_EQ(description(), L"Computer\n10.0.2.15\nUp 1 day \u00b7 restart pending: Windows Update");
  const std::vector<DrawnText> texts = marquell.main_view()->drawn_texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[3].text, L"Up 1 day \u00b7 restart pending: Windows Update");
  EXPECT_EQ(texts[3].box.top, texts[2].box.bottom);
  save_screenshot(root.hwnd(), "plaque-machine-state");

  // The warning: the note, and event 1000 with the uptime and what waits.
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  EXPECT_EQ(marquell.warning_view()->notes(),
            (std::vector<std::wstring>{L"A restart is pending: Windows Update", L"10.0.2.15"}));
  ASSERT_FALSE(events.events.empty());
  const Event& opened = events.events.back();
  EXPECT_EQ(opened.id, EventId::warning_opened);
  EXPECT_EQ(std::vector<std::string>(opened.strings.end() - 2, opened.strings.end()),
            (std::vector<std::string>{"86400", "windows_update"}));
  click(marquell.warning_view()->abort_button());

  // Every source that waits is named; without the policy the line goes.
  platform.registry[{RegistryHive::local_machine, std::string(SERVICING_REBOOT_KEY), "x"}] = std::uint32_t{1};
  clock.advance(10s);
  EXPECT_EQ(marquell.main_view()->content().machine_state,
            L"Up 1 day \u00b7 restart pending: Windows Update, component servicing");
  platform.remove_policy(RegistryHive::local_machine, "ShowMachineState");
  platform.remove_policy(RegistryHive::local_machine, "ShowAddresses");
  clock.advance(10s);
  EXPECT_EQ(marquell.main_view()->content().machine_state, L"");
  EXPECT_EQ(plaque().cy, 154);
  EXPECT_EQ(description(), L"Computer");
}

TEST_F(MachineStateTest, AChangeOfTheLineKeepsAnOpenSettingsWindowAndWhatWasTyped) {
  show_machine_state();
  platform.since_start = 59 * MINUTE;
  start();
  EXPECT_EQ(widget->main_view()->content().machine_state, L"Up 59 minutes");
  click(widget->main_view()->settings_button());
  SettingsWindow* settings = widget->settings_window();
  ASSERT_TRUE(settings);
  SetWindowTextW(settings->role_entry(), L"Typed");
  platform.since_start = HOUR;
  clock.advance(10s);
  EXPECT_EQ(widget->main_view()->content().machine_state, L"Up 1 hour");
  EXPECT_EQ(widget->settings_window(), settings);
  EXPECT_EQ(settings->values().role, L"Typed");
}

}  // namespace
}  // namespace marquell
