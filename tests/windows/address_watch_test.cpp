// The addresses' line on its own: opened and let go as it is shown, read again at Windows' signal.

#include "widget/address_watch.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

class AddressWatchTest : public ::testing::Test {
 protected:
  AddressWatchTest() { platform.network->addresses = {{10, 0, 2, 15}}; }
  void change_addresses(std::vector<Ipv4Address> addresses) {
    platform.network->addresses = std::move(addresses);
    clock.signal(platform.network.get());
  }

  testing::VirtualClock clock;
  testing::TestPlatform platform;
  int changes = 0;
  AddressWatch watch{platform, clock, ENGLISH, [this] { ++changes; }};
};

TEST_F(AddressWatchTest, NotShownItOpensNothingAndItsLineIsEmpty) {
  EXPECT_FALSE(watch.follow(false));
  EXPECT_EQ(watch.line(), L"");
  EXPECT_EQ(platform.network->opened, 0);
  EXPECT_TRUE(clock.waited_handles().empty());
}

TEST_F(AddressWatchTest, ShownItReadsOnceAndThenAtEachSignalThatChangesTheLine) {
  EXPECT_TRUE(watch.follow(true));
  EXPECT_EQ(watch.line(), L"10.0.2.15");
  EXPECT_EQ(platform.network->open, 1);
  EXPECT_EQ(platform.network->reads, 1);
  // Followed again while Windows signals changes: nothing is read.
  EXPECT_FALSE(watch.follow(true));
  EXPECT_EQ(platform.network->reads, 1);

  change_addresses({{10, 0, 2, 16}, {127, 0, 0, 1}});
  EXPECT_EQ(watch.line(), L"10.0.2.16");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(platform.network->watches, 1);
  change_addresses({{10, 0, 2, 16}});  // a signal that leaves the line as it was
  EXPECT_EQ(changes, 1);
  change_addresses({});
  EXPECT_EQ(watch.line(), L"No network");
  EXPECT_EQ(changes, 2);

  // Not shown: the library goes, the line empties, and no signal is waited for.
  EXPECT_TRUE(watch.follow(false));
  EXPECT_EQ(watch.line(), L"");
  EXPECT_EQ(platform.network->open, 0);
  EXPECT_FALSE(clock.waits_on(platform.network.get()));
}

TEST_F(AddressWatchTest, WhereWindowsSignalsNoChangeEachFollowReadsAgain) {
  platform.network->signals_changes = false;
  EXPECT_TRUE(watch.follow(true));
  EXPECT_FALSE(clock.waits_on(platform.network.get()));
  EXPECT_FALSE(watch.follow(true));
  EXPECT_EQ(platform.network->reads, 2);
  platform.network->addresses = {{192, 168, 1, 20}};
  EXPECT_TRUE(watch.follow(true));
  EXPECT_EQ(watch.line(), L"192.168.1.20");
  EXPECT_EQ(changes, 0);  // told by the return, not the callback
}

}  // namespace
}  // namespace marquell
