#include <gtest/gtest.h>

#include "config/config_store.h"
#include "config/unicode.h"
#include "desktop/startup_launcher.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

constexpr auto USER = RegistryHive::current_user;
const std::string EXE = "C:\\Program Files\\Marquell\\marquell.exe";
const std::string COMMAND = "\"" + EXE + "\"";
// Task Manager's data for an entry the user disabled on some day, and for one enabled again.
const RegistryBytes DISABLED{0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
const RegistryBytes ENABLED{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The script an older version wrote for `path` (its bytes as they were encoded).
std::string old_script(std::string_view path) {
  const std::string nl(TEXT_LINE_ENDING);
  return "Set shell = CreateObject(\"WScript.Shell\")" + nl + "shell.Run \"\"\"" + std::string(path) +
         "\"\"\", 0, False" + nl;
}

// The same text as UTF-16LE behind a byte-order mark, as older versions wrote a path that the ANSI
// code page could not hold.
std::string utf16_script(std::string_view utf8_path) {
  const std::string text = old_script(utf8_path);
  std::string bytes = "\xFF\xFE";
  const auto unit = [&](char32_t u) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = next_code_point(text, pos);
    if (cp > 0xFFFF) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return bytes;
}

class StartupLauncherTest : public ::testing::Test {
 protected:
  StartupLauncherTest() {
    platform.environment["LOCALAPPDATA"] = scratch.path("Local");
    platform.executable = EXE;
    platform.create_folders(scratch.path("Startup"));
    platform.startup = scratch.path("Startup");
  }
  std::optional<RegistryValue> run_value() const { return platform.registry_value(USER, RUN_KEY, RUN_VALUE_NAME); }
  std::optional<RegistryValue> approval() const {
    return platform.registry_value(USER, STARTUP_APPROVED_KEY, RUN_VALUE_NAME);
  }
  void set_run_value(RegistryValue value) { platform.registry[{USER, std::string(RUN_KEY), std::string(RUN_VALUE_NAME)}] = value; }
  void set_approval(RegistryValue value) {
    platform.registry[{USER, std::string(STARTUP_APPROVED_KEY), std::string(RUN_VALUE_NAME)}] = value;
  }
  std::string script() const { return join_path(*platform.startup, STARTUP_LINK_NAME); }
  MachineConfig record() { return ConfigStore(platform).load_config().config; }
  void record_start(bool start) {
    ConfigStore store(platform);
    platform.create_folders(store.location().folder);
    MachineConfig config = store.load_config().config;
    config.start_with_windows = start;
    ASSERT_TRUE(store.save_config(config));
  }

  testing::ScratchFolder scratch;
  testing::TestPlatform platform;
};

TEST(StartupCommand, IsTheExecutableInQuotes) {
  EXPECT_EQ(startup_command("C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe"),
            "\"C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe\"");
}

TEST(StartupApproval, TheLowestBitOfTheFlagsMeansDisabled) {
  const struct {
    RegistryBytes data;
    bool disabled;
  } cases[] = {
      {ENABLED, false},
      {DISABLED, true},
      {{0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {{0x07, 0, 0, 0, 0x71, 0xc9, 0x33, 0xae, 0x16, 0xd9, 0xd1, 0x01}, true},
      {{0x63, 0x60, 0x60, 0x60, 0x62, 0xf9, 0x8c, 0x76, 0xc5, 0x3b, 0xd9, 0x91}, true},
      {{0x03}, true},
      {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_disabled_by_user(c.data), c.disabled) << c.data.size();
}

TEST(StartupApproval, EnablingClearsTheBitAndTheTime) {
  EXPECT_EQ(approval_enabled(DISABLED), ENABLED);
  EXPECT_EQ(approval_enabled({0x07, 0, 0, 0, 0x71, 0xc9, 0x33, 0xae, 0x16, 0xd9, 0xd1, 0x01}),
            (RegistryBytes{0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(approval_enabled({0x03}), ENABLED);
  EXPECT_EQ(approval_enabled({}), ENABLED);
  EXPECT_EQ(approval_enabled({0x03, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
            (RegistryBytes{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ScriptLauncher, RecognisesOnlyTheScriptOlderVersionsWrote) {
  const struct {
    std::string bytes;
    bool ours;
  } cases[] = {
      {old_script("C:\\Program Files\\Marquell\\marquell.exe"), true},
      {old_script("D:\\elsewhere\\m.exe"), true},
      {old_script("C:\\Users\\J\xFCrgen\\marquell.exe"), true},  // written in code page 1252
      {utf16_script("C:\\Users\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x98\x80\\marquell.exe"), true},
      {old_script(""), false},
      {old_script("C:\\a\"b.exe"), false},
      {old_script("C:\\a.exe") + "MsgBox \"hi\"" + std::string(TEXT_LINE_ENDING), false},
      {old_script("C:\\a.exe").substr(0, old_script("C:\\a.exe").size() - TEXT_LINE_ENDING.size()), false},
      {"MsgBox \"Tavrolen Marquell\"", false},
      {"", false},
      {utf16_script("C:\\a.exe") + "x", false},              // an odd number of bytes
      {"\xFE\xFF" + utf16_script("C:\\a.exe").substr(2), false},  // big-endian mark on little-endian text
  };
  for (const auto& c : cases) EXPECT_EQ(is_script_launcher(c.bytes), c.ours) << c.bytes;
}

TEST_F(StartupLauncherTest, TheToggleShowsOnOnlyForOurCommandNotDisabledInTaskManager) {
  const struct {
    const char* name;
    std::optional<RegistryValue> run;
    std::optional<RegistryValue> approval;
    bool enabled;
  } cases[] = {
      {"absent", std::nullopt, std::nullopt, false},
      {"present", COMMAND, std::nullopt, true},
      {"present, approved", COMMAND, ENABLED, true},
      {"present, disabled", COMMAND, DISABLED, false},
      {"present, approval of another type", COMMAND, std::string("03"), true},
      {"disabled, absent", std::nullopt, DISABLED, false},
      {"another path", std::string("\"D:\\old\\marquell.exe\""), std::nullopt, false},
      {"unquoted", EXE, std::nullopt, false},
      {"another type", 1u, std::nullopt, false},
      {"binary", RegistryBytes{'"', 'C'}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    platform.registry.clear();
    if (c.run) set_run_value(*c.run);
    if (c.approval) set_approval(*c.approval);
    EXPECT_EQ(is_startup_enabled(platform), c.enabled) << c.name;
  }
}

TEST_F(StartupLauncherTest, SwitchingOnWritesTheCommandOnlyWhereItDiffers) {
  struct CountingWrites : testing::TestPlatform {
    int writes = 0;
    bool write_registry_value(RegistryHive hive, std::string_view key, std::string_view name,
                              const RegistryValue& value, RegistryLifetime lifetime) override {
      ++writes;
      return TestPlatform::write_registry_value(hive, key, name, value, lifetime);
    }
  };
  const struct {
    const char* name;
    std::optional<RegistryValue> before;
    int writes;
  } cases[] = {
      {"absent", std::nullopt, 1},
      {"ours", COMMAND, 0},
      {"another path", std::string("\"D:\\moved\\marquell.exe\""), 1},
      {"another type", 7u, 1},
      {"binary", RegistryBytes{1, 2}, 1},
  };
  for (const auto& c : cases) {
    CountingWrites counting;
    counting.executable = EXE;
    if (c.before) counting.registry[{USER, std::string(RUN_KEY), std::string(RUN_VALUE_NAME)}] = *c.before;
    EXPECT_TRUE(set_start_with_windows(counting, true)) << c.name;
    EXPECT_EQ(counting.registry_value(USER, RUN_KEY, RUN_VALUE_NAME), RegistryValue(COMMAND)) << c.name;
    EXPECT_EQ(counting.writes, c.writes) << c.name;
    EXPECT_TRUE(is_startup_enabled(counting)) << c.name;
  }
}

TEST_F(StartupLauncherTest, SwitchingOffDeletesTheValueOfAnyTypeAndItsApproval) {
  for (const RegistryValue& before : {RegistryValue(COMMAND), RegistryValue(std::string("\"D:\\x.exe\"")),
                                      RegistryValue(3u), RegistryValue(RegistryBytes{1})}) {
    set_run_value(before);
    set_approval(DISABLED);
    EXPECT_TRUE(set_start_with_windows(platform, false));
    EXPECT_EQ(run_value(), std::nullopt);
    EXPECT_EQ(approval(), std::nullopt);
  }
  EXPECT_TRUE(set_start_with_windows(platform, false));  // nothing there
}

TEST_F(StartupLauncherTest, OnlyTheUsersClickTurnsATaskManagerDisableBackOn) {
  set_run_value(COMMAND);
  set_approval(DISABLED);
  // The record's choice, at every start: the user's disable in Task Manager stands.
  EXPECT_TRUE(set_start_with_windows(platform, true));
  EXPECT_EQ(approval(), RegistryValue(DISABLED));
  EXPECT_FALSE(is_startup_enabled(platform));

  EXPECT_TRUE(switch_start_with_windows(platform, true));
  EXPECT_EQ(approval(), RegistryValue(ENABLED));
  EXPECT_TRUE(is_startup_enabled(platform));

  EXPECT_TRUE(switch_start_with_windows(platform, false));
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_FALSE(is_startup_enabled(platform));
}

TEST_F(StartupLauncherTest, ARegistryThatRefusesTheWriteIsReported) {
  platform.refuse_registry_writes = true;
  EXPECT_FALSE(set_start_with_windows(platform, true));
  EXPECT_FALSE(switch_start_with_windows(platform, true));
  EXPECT_FALSE(is_startup_enabled(platform));
  EXPECT_TRUE(set_start_with_windows(platform, false));  // nothing to delete

  platform.refuse_registry_writes = false;
  set_run_value(COMMAND);
  set_approval(DISABLED);
  platform.refuse_registry_writes = true;
  EXPECT_FALSE(switch_start_with_windows(platform, true));
  EXPECT_FALSE(is_startup_enabled(platform));
  EXPECT_FALSE(set_start_with_windows(platform, false));
  EXPECT_EQ(run_value(), RegistryValue(COMMAND));
}

TEST_F(StartupLauncherTest, AnOlderVersionsScriptIsRetiredAndAForeignOneStays) {
  const struct {
    const char* name;
    std::string bytes;
    bool ours;
  } cases[] = {
      {"ascii", old_script("C:\\Program Files\\Marquell\\marquell.exe"), true},
      {"another exe", old_script("D:\\Tools\\marquell.exe"), true},
      {"ansi", old_script("C:\\Users\\J\xFCrgen\\marquell.exe"), true},
      {"utf-16", utf16_script("C:\\Users\\\xE6\x97\xA5\xE6\x9C\xAC\\marquell.exe"), true},
      {"foreign", "WScript.Echo \"mine\"\r\n", false},
  };
  for (const auto& c : cases) {
    for (const bool start : {true, false}) {
      platform.registry.clear();
      testing::write_whole_file(script(), c.bytes);
      EXPECT_TRUE(retire_script_launcher(platform, start)) << c.name;
      EXPECT_EQ(platform.file_exists(script()), !c.ours) << c.name;
      // The Run value takes an old script's place when the start is on; a foreign file changes nothing.
      EXPECT_EQ(run_value().has_value(), c.ours && start) << c.name << start;
      if (!c.ours) {
        EXPECT_EQ(testing::read_whole_file(script()), c.bytes);
      }
    }
  }
}

TEST_F(StartupLauncherTest, RetiringWithoutAFolderOrAScriptChangesNothing) {
  EXPECT_TRUE(retire_script_launcher(platform, true));
  EXPECT_EQ(run_value(), std::nullopt);
  platform.startup = std::nullopt;
  EXPECT_TRUE(retire_script_launcher(platform, true));
  EXPECT_EQ(run_value(), std::nullopt);
}

TEST_F(StartupLauncherTest, TheWidgetLooksForAnOlderScriptOncePerUserUntilTheLookSucceeds) {
  testing::write_whole_file(script(), old_script(EXE));
  platform.refuse_registry_writes = true;
  EXPECT_FALSE(retire_script_launcher_once(platform, true));  // not remembered: the next start looks again
  platform.refuse_registry_writes = false;
  EXPECT_TRUE(retire_script_launcher_once(platform, true));
  EXPECT_FALSE(platform.file_exists(script()));
  EXPECT_EQ(platform.registry_value(RegistryHive::current_user, APP_KEY, SCRIPT_LAUNCHER_RETIRED_VALUE),
            RegistryValue(1u));
  // Remembered: a script that turns up later is no longer looked for, nor is the folder asked.
  testing::write_whole_file(script(), old_script(EXE));
  platform.startup = std::nullopt;
  EXPECT_TRUE(retire_script_launcher_once(platform, true));
  platform.startup = scratch.path("Startup");
  EXPECT_TRUE(platform.file_exists(script()));
}

TEST_F(StartupLauncherTest, AScriptWhoseReplacementCannotBeWrittenStays) {
  testing::write_whole_file(script(), old_script(EXE));
  platform.refuse_registry_writes = true;
  EXPECT_FALSE(retire_script_launcher(platform, true));
  EXPECT_TRUE(platform.file_exists(script()));
  EXPECT_TRUE(retire_script_launcher(platform, false));  // with the start off, nothing replaces it
  EXPECT_FALSE(platform.file_exists(script()));
}

TEST_F(StartupLauncherTest, FirstLogonPutsTheRunValueInPlaceUnlessTheRecordSwitchedItOff) {
  // A new user: the record is created with its defaults, which start the widget.
  EXPECT_TRUE(apply_recorded_start_at_first_logon(platform));
  EXPECT_TRUE(is_startup_enabled(platform));
  EXPECT_TRUE(record().start_with_windows);

  // A user who switched the start off gets no launcher back, and an old script of theirs goes.
  record_start(false);
  EXPECT_TRUE(set_start_with_windows(platform, false));
  testing::write_whole_file(script(), old_script(EXE));
  EXPECT_TRUE(apply_recorded_start_at_first_logon(platform));
  EXPECT_FALSE(is_startup_enabled(platform));
  EXPECT_FALSE(platform.file_exists(script()));
  EXPECT_FALSE(record().start_with_windows);
}

TEST_F(StartupLauncherTest, FirstLogonMovesAnOldScriptToTheRunValueAndKeepsATaskManagerDisable) {
  testing::write_whole_file(script(), old_script("C:\\Old\\marquell.exe"));
  EXPECT_TRUE(apply_recorded_start_at_first_logon(platform));
  EXPECT_FALSE(platform.file_exists(script()));
  EXPECT_EQ(run_value(), RegistryValue(COMMAND));

  set_approval(DISABLED);
  EXPECT_TRUE(apply_recorded_start_at_first_logon(platform));
  EXPECT_FALSE(is_startup_enabled(platform));

  platform.registry.clear();
  platform.refuse_registry_writes = true;
  EXPECT_FALSE(apply_recorded_start_at_first_logon(platform));
}

TEST_F(StartupLauncherTest, RemoveStartupTakesTheLauncherAwayAndRecordsItInTheFile) {
  record_start(true);
  ASSERT_TRUE(set_start_with_windows(platform, true));
  testing::write_whole_file(script(), old_script(EXE));
  EXPECT_TRUE(remove_startup(platform));
  EXPECT_FALSE(is_startup_enabled(platform));
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_FALSE(platform.file_exists(script()));
  EXPECT_FALSE(record().start_with_windows);
  EXPECT_EQ(record().role, DEFAULT_ROLE);  // the rest of the record stays

  // A registry that refuses the delete is reported; the record still says off.
  record_start(true);
  set_run_value(COMMAND);
  platform.refuse_registry_writes = true;
  EXPECT_FALSE(remove_startup(platform));
  EXPECT_FALSE(record().start_with_windows);
}

TEST_F(StartupLauncherTest, RemoveStartupCreatesNoFileWhereThereWasNone) {
  ASSERT_TRUE(set_start_with_windows(platform, true));
  EXPECT_TRUE(remove_startup(platform));
  EXPECT_FALSE(is_startup_enabled(platform));
  EXPECT_FALSE(platform.file_exists(locate_config(platform).file));
}

}  // namespace
}  // namespace marquell
