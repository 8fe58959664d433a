#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/startup_commands.h"
#include "config/config_store.h"
#include "desktop/startup_launcher.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

class StartupCommandsTest : public ::testing::Test {
 protected:
  StartupCommandsTest() {
    platform.environment["APPDATA"] = scratch.path("Roaming");
    platform.environment["LOCALAPPDATA"] = scratch.path("Local");
  }
  // A record with the start as given, and the launcher as the record says.
  void record_start(bool on) {
    ConfigStore store(platform);
    MachineConfig config = store.load_config().config;
    config.start_with_windows = on;
    ASSERT_TRUE(store.save_config(config));
    ASSERT_TRUE(set_start_with_windows(platform, on));
    file = testing::read_whole_file(store.location().file);
  }
  std::string file_now() const { return testing::read_whole_file(locate_config(platform).file); }

  testing::ScratchFolder scratch;
  testing::HeldFilePlatform platform;
  std::string file;
  int widgets_ended = 0;
};

TEST_F(StartupCommandsTest, WhileTheFileIsHeldNeitherCommandChangesAnything) {
  record_start(false);
  platform.held = true;
  EXPECT_FALSE(settings_file_readable(platform));
  EXPECT_EQ(run_first_logon(platform), EXIT_FAILED);
  EXPECT_FALSE(is_startup_enabled(platform));

  platform.held = false;
  record_start(true);
  platform.held = true;
  EXPECT_EQ(run_remove_startup(platform, [this] { return ++widgets_ended, EXIT_DONE; }), EXIT_FAILED);
  EXPECT_EQ(widgets_ended, 0);
  EXPECT_TRUE(is_startup_enabled(platform));
  platform.held = false;
  EXPECT_EQ(file_now(), file);
}

TEST_F(StartupCommandsTest, AFileTakenWhileTheWidgetEndsStopsTheRemoval) {
  record_start(true);
  EXPECT_EQ(run_remove_startup(platform, [this] { return platform.held = true, EXIT_DONE; }), EXIT_FAILED);
  EXPECT_TRUE(is_startup_enabled(platform));
  platform.held = false;
  EXPECT_EQ(file_now(), file);
}

TEST_F(StartupCommandsTest, AReadableOrMissingFileRunsBothAsBefore) {
  EXPECT_TRUE(settings_file_readable(platform));  // none yet
  EXPECT_EQ(run_first_logon(platform), EXIT_DONE);
  EXPECT_TRUE(is_startup_enabled(platform));

  record_start(false);
  EXPECT_EQ(run_first_logon(platform), EXIT_DONE);
  EXPECT_FALSE(is_startup_enabled(platform));

  record_start(true);
  EXPECT_EQ(run_remove_startup(platform, [] { return EXIT_NOT_RUNNING; }), EXIT_NOT_RUNNING);
  EXPECT_FALSE(is_startup_enabled(platform));
  EXPECT_FALSE(ConfigStore(platform).load_config().config.start_with_windows);
}

}  // namespace
}  // namespace marquell
