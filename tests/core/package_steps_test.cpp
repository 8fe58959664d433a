#include <gtest/gtest.h>

#include "config/config_store.h"
#include "desktop/package_steps.h"
#include "desktop/startup_launcher.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

constexpr auto USER = RegistryHive::current_user;

class PackageStepsTest : public ::testing::Test {
 protected:
  PackageStepsTest() { platform.environment["LOCALAPPDATA"] = scratch.path("Local"); }

  testing::ScratchFolder scratch;
  testing::TestPlatform platform;
};

TEST_F(PackageStepsTest, ResumeStartsTheWidgetOnlyInTheSessionThePackageEndedItIn) {
  const struct {
    const char* name;
    std::vector<std::uint32_t> ended_in;  // sessions whose widget the package ended, this user's
    std::uint32_t resumed_in;
    bool starts;
  } cases[] = {
      {"ended here", {3}, 3, true},
      {"ended here and elsewhere", {2, 3}, 3, true},
      {"ended in another session", {2}, 3, false},
      {"never ended", {}, 3, false},
  };
  for (const auto& c : cases) {
    platform.registry.clear();
    for (const std::uint32_t session : c.ended_in) {
      platform.session = session;
      ASSERT_TRUE(record_ended_by_package(platform)) << c.name;
    }
    platform.session = c.resumed_in;
    EXPECT_EQ(take_ended_by_package(platform), c.starts) << c.name;
    // Taken once: a second --resume, or one after the widget started again, starts nothing.
    EXPECT_FALSE(take_ended_by_package(platform)) << c.name;
    // Another session's record stays for its own --resume.
    for (const std::uint32_t session : c.ended_in) {
      if (session == c.resumed_in) continue;
      platform.session = session;
      EXPECT_TRUE(take_ended_by_package(platform)) << c.name;
    }
  }
}

TEST_F(PackageStepsTest, TheRecordGoesAtSignOutAndAValueOfAnotherTypeIsNone) {
  platform.session = 5;
  ASSERT_TRUE(record_ended_by_package(platform));
  EXPECT_EQ(platform.volatile_keys, std::set<std::string>{std::string(ENDED_BY_PACKAGE_KEY)});
  EXPECT_EQ(platform.registry_value(USER, ENDED_BY_PACKAGE_KEY, "5"), RegistryValue(1u));

  platform.registry[{USER, std::string(ENDED_BY_PACKAGE_KEY), "5"}] = std::string("1");
  EXPECT_FALSE(take_ended_by_package(platform));
  platform.registry[{USER, std::string(ENDED_BY_PACKAGE_KEY), "5"}] = 0u;
  EXPECT_FALSE(take_ended_by_package(platform));
  EXPECT_EQ(platform.registry_value(USER, ENDED_BY_PACKAGE_KEY, "5"), std::nullopt);

  platform.refuse_registry_writes = true;
  EXPECT_FALSE(record_ended_by_package(platform));
}

TEST_F(PackageStepsTest, TheStepRecordsAWidgetItEndedInThatUsersHiveForItsSession) {
  ASSERT_TRUE(record_ended_by_package(platform, "S-1-5-21-7-7-7-1001", 4));
  const std::string key = "S-1-5-21-7-7-7-1001\\" + std::string(ENDED_BY_PACKAGE_KEY);
  EXPECT_EQ(platform.registry_value(RegistryHive::users, key, "4"), RegistryValue(1u));
  EXPECT_EQ(platform.volatile_keys, std::set<std::string>{key});
}

TEST_F(PackageStepsTest, TheStepTakesOnlyASignalNameOfOursFromTheWidgetsUser) {
  constexpr std::string_view SID = "S-1-5-21-7-7-7-1001";
  const std::string ours = std::string(PACKAGE_END_SIGNAL_PREFIX) + "0123456789abcdef0123456789abcdef";
  ASSERT_TRUE(publish_package_end_signal(platform, 4242, ours));
  // The widget writes its own hive; the step reads it under HKEY_USERS.
  const auto published = platform.registry_value(USER, PACKAGE_END_SIGNALS_KEY, "4242");
  ASSERT_TRUE(published);
  EXPECT_TRUE(platform.volatile_keys.count(std::string(PACKAGE_END_SIGNALS_KEY)));
  const std::string key = std::string(SID) + "\\" + std::string(PACKAGE_END_SIGNALS_KEY);
  const struct {
    const char* name;
    RegistryValue value;
    std::optional<std::string> taken;
  } cases[] = {
      {"ours", ours, ours},
      {"another object", std::string("Global\\SomeoneElse"), std::nullopt},
      {"the prefix alone", std::string(PACKAGE_END_SIGNAL_PREFIX), std::nullopt},
      {"into another namespace", std::string(PACKAGE_END_SIGNAL_PREFIX) + "x\\..\\Other", std::nullopt},
      {"not a text", 7u, std::nullopt},
  };
  for (const auto& c : cases) {
    platform.registry[{RegistryHive::users, key, "4242"}] = c.value;
    EXPECT_EQ(published_package_end_signal(platform, SID, 4242), c.taken) << c.name;
    EXPECT_EQ(published_package_end_signal(platform, SID, 4243), std::nullopt) << c.name;
  }
  withdraw_package_end_signal(platform, 4242);
  EXPECT_EQ(platform.registry_value(USER, PACKAGE_END_SIGNALS_KEY, "4242"), std::nullopt);
}

TEST_F(PackageStepsTest, ResumeAllStartsThisExeWithResumeInEverySessionWithAUser) {
  platform.executable = "C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe";
  const struct {
    const char* name;
    std::vector<std::uint32_t> sessions;
    std::map<std::uint32_t, std::uint32_t> errors;
    std::vector<std::uint32_t> started;
    bool all;
  } cases[] = {
      {"nobody signed in", {}, {}, {}, true},
      {"console and two remote sessions", {1, 2, 7}, {}, {1, 2, 7}, true},
      // ERROR_NO_TOKEN: signed out meanwhile; the others still get theirs.
      {"one without a token", {1, 2, 7}, {{2, 1008}}, {1, 7}, false},
  };
  for (const auto& c : cases) {
    platform.session_starts.clear();
    platform.sessions_with_users = c.sessions;
    platform.session_start_errors = c.errors;
    EXPECT_EQ(resume_every_widget(platform), c.all) << c.name;
    std::vector<testing::TestPlatform::SessionStart> expected;
    for (const std::uint32_t session : c.started) expected.push_back({session, platform.executable, "--resume"});
    EXPECT_EQ(platform.session_starts, expected) << c.name;
  }
}

TEST_F(PackageStepsTest, TheUninstallRemovesTheLauncherButNotTheUsersChoice) {
  ConfigStore store(platform);
  platform.create_folders(store.location().folder);
  ASSERT_TRUE(store.load_config().saved);
  ASSERT_TRUE(set_start_with_windows(platform, true));
  const std::string bytes = testing::read_whole_file(store.location().file);
  platform.registry[{USER, std::string(ACTIVE_SETUP_KEY), "Version"}] = std::string("1,0,0");
  platform.registry[{USER, std::string(ACTIVE_SETUP_KEY) + "\\Below", "x"}] = 1u;
  platform.registry[{USER, std::string(ACTIVE_SETUP_KEY) + "0", "Version"}] = std::string("another component");

  EXPECT_TRUE(remove_launcher(platform));
  EXPECT_FALSE(is_startup_enabled(platform));
  EXPECT_EQ(platform.registry_value(USER, RUN_KEY, RUN_VALUE_NAME), std::nullopt);
  // Active Setup runs again for this user after a reinstall; the file still says the start is on.
  EXPECT_EQ(platform.registry_value(USER, ACTIVE_SETUP_KEY, "Version"), std::nullopt);
  EXPECT_EQ(platform.registry_value(USER, std::string(ACTIVE_SETUP_KEY) + "\\Below", "x"), std::nullopt);
  EXPECT_TRUE(platform.registry_value(USER, std::string(ACTIVE_SETUP_KEY) + "0", "Version"));
  EXPECT_EQ(testing::read_whole_file(store.location().file), bytes);
  EXPECT_TRUE(store.load_config().config.start_with_windows);

  // The rollback of a failed uninstall, --first-logon, puts it back from the record.
  EXPECT_TRUE(apply_recorded_start_at_first_logon(platform));
  EXPECT_TRUE(is_startup_enabled(platform));

  platform.refuse_registry_writes = true;
  EXPECT_FALSE(remove_launcher(platform));
}

}  // namespace
}  // namespace marquell
