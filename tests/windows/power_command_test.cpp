// The power command on its own: started, watched, and its failure told once.

#include "widget/power_command.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

struct Told {
  PowerAction action;
  std::uint32_t code;
  bool exited;
  friend bool operator==(const Told&, const Told&) = default;
};

class PowerCommandTest : public ::testing::Test {
 protected:
  testing::VirtualClock clock;
  RecordingPlatform platform{clock};
  std::vector<Told> told;
  PowerCommand command{platform, clock, [this](PowerAction action, const PowerFailure& failure) {
                         told.push_back({action, failure.code, failure.exited});
                       }};

  void end_with(std::uint32_t status) {
    *platform.started.back().exit_status = status;
    clock.signal(platform.started.back().exit_status.get());
  }
};

TEST_F(PowerCommandTest, TellsOfAFailureOnceAndOfASuccessNothing) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> start_error, exit_status;
    PowerAction action;
    std::vector<Told> expected;
  };
  const Case cases[] = {
      {"exits with 0", {}, 0, PowerAction::shutdown, {}},
      {"exits with a failure", {}, 1190, PowerAction::restart, {{PowerAction::restart, 1190, true}}},
      {"cannot start", 2, {}, PowerAction::shutdown, {{PowerAction::shutdown, 2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    platform.start_error = c.start_error;
    EXPECT_EQ(command.start(c.action, false, std::nullopt), !c.start_error);
    EXPECT_EQ(command.watching(), !c.start_error);
    EXPECT_EQ(platform.started.back().arguments, traits_of(c.action).arguments);
    if (c.exit_status) {
      EXPECT_EQ(told, std::vector<Told>{});  // nothing before it ends
      end_with(*c.exit_status);
    }
    EXPECT_EQ(told, c.expected);
    EXPECT_FALSE(command.watching());
    EXPECT_FALSE(clock.waits_on(platform.started.back().exit_status.get()));
  }
}

TEST_F(PowerCommandTest, OthersSignedInAndTheReasonGoIntoTheCommand) {
  ASSERT_TRUE(command.start(PowerAction::restart, true, std::string("Patch day")));
  EXPECT_EQ(platform.started.back().arguments, "/r /t 0 /f /d p:0:0 /c \"Patch day\"");
}

TEST_F(PowerCommandTest, OnceStoppedItsEndGoesUntold) {
  ASSERT_TRUE(command.start(PowerAction::shutdown, false, std::nullopt));
  const WaitHandle handle = platform.started.back().exit_status.get();
  EXPECT_TRUE(clock.waits_on(handle));
  command.stop();
  EXPECT_FALSE(clock.waits_on(handle));
  end_with(5);
  EXPECT_EQ(told, std::vector<Told>{});

  // A second start watches only the new command.
  ASSERT_TRUE(command.start(PowerAction::restart, false, std::nullopt));
  ASSERT_TRUE(command.start(PowerAction::shutdown, false, std::nullopt));
  EXPECT_FALSE(clock.waits_on(platform.started[1].exit_status.get()));
  end_with(5);
  EXPECT_EQ(told, (std::vector<Told>{{PowerAction::shutdown, 5, true}}));
}

}  // namespace
}  // namespace marquell
