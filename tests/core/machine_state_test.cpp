/*
 * Checks the text shown for a machine's uptime and for a restart that waits, and how that restart
 * is found in the registry. The first two tests hand values straight to the text functions. The
 * others fill the maps of a TestPlatform through the fixture's helpers and compare what
 * read_pending_restart makes of them. The fixture starts with no restart waiting, so a test adds
 * only the sign it is about, and has to take it away again before it tries the next one alone.
 */
#include <gtest/gtest.h>

#include "desktop/machine_state.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

// Uptime is counted in milliseconds, so DAY is 86,400,000. The 64-bit type matters: 400 * DAY is
// 34,560,000,000, which would not fit in 32 bits.
constexpr std::uint64_t SECOND = 1000, MINUTE = 60 * SECOND, HOUR = 60 * MINUTE, DAY = 24 * HOUR;
constexpr RegistryHive MACHINE = RegistryHive::local_machine;

TEST(MachineState, UptimeIsTheLargestWholeUnit) {
  struct Case {
    std::uint64_t milliseconds;
    std::string expected;
  };
  // The rows sit on both sides of a change of unit: one millisecond short of a minute is still 0
  // minutes, and 59 minutes 59 seconds is not rounded up to an hour. The remainder is dropped, so
  // 41 days and 5 hours show as 41 days. A count of one takes the singular. The last row divides
  // the largest 64-bit value by 86,400,000 and must come out without overflow.
  const Case cases[] = {
      {0, "Up 0 minutes"},
      {MINUTE - 1, "Up 0 minutes"},
      {MINUTE, "Up 1 minute"},
      {2 * MINUTE, "Up 2 minutes"},
      {59 * MINUTE + 59 * SECOND, "Up 59 minutes"},
      {HOUR, "Up 1 hour"},
      {HOUR + 59 * MINUTE, "Up 1 hour"},
      {5 * HOUR, "Up 5 hours"},
      {23 * HOUR + 59 * MINUTE, "Up 23 hours"},
      {DAY, "Up 1 day"},
      {2 * DAY - 1, "Up 1 day"},
      {41 * DAY + 5 * HOUR, "Up 41 days"},
      {400 * DAY, "Up 400 days"},
      {UINT64_MAX, "Up 213503982334 days"},
  };
  for (const Case& c : cases) EXPECT_EQ(uptime_text(ENGLISH, c.milliseconds), c.expected) << c.milliseconds;
}

TEST(MachineState, TheLineAndTheNoteNameWhatWaitsInOrder) {
  struct Case {
    PendingRestart pending;
    std::string line, note, words;
  };
  using enum RestartSource;
  // With an empty set the line is the uptime alone, and the note and the words are empty, with no
  // dangling separator. The last row lists file_operations first yet expects Windows Update first,
  // so the output order does not follow the order in which sources were added.
  const Case cases[] = {
      {{}, "Up 5 hours", "", ""},
      {{windows_update}, "Up 5 hours \u00b7 restart pending: Windows Update", "A restart is pending: Windows Update",
       "windows_update"},
      {{component_servicing}, "Up 5 hours \u00b7 restart pending: component servicing",
       "A restart is pending: component servicing", "component_servicing"},
      {{computer_rename}, "Up 5 hours \u00b7 restart pending: computer rename",
       "A restart is pending: computer rename", "computer_rename"},
      {{file_operations}, "Up 5 hours \u00b7 restart pending: file operations",
       "A restart is pending: file operations", "file_operations"},
      {{file_operations, windows_update}, "Up 5 hours \u00b7 restart pending: Windows Update, file operations",
       "A restart is pending: Windows Update, file operations", "windows_update, file_operations"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(machine_state_line(ENGLISH, 5 * HOUR, c.pending), c.line);
    EXPECT_EQ(restart_pending_note(ENGLISH, c.pending), c.note);
    EXPECT_EQ(restart_source_words(c.pending), c.words);
  }
}

// A machine with nothing waiting: both computer names alike.
struct MachineStateRegistry : ::testing::Test {
  MachineStateRegistry() {
    name(ACTIVE_COMPUTER_NAME_KEY, "WS-01");
    name(PENDING_COMPUTER_NAME_KEY, "WS-01");
  }
  // Both keys use the same value name. Calling this again overwrites the earlier value, which is
  // how a test makes a rename pending and then undoes it.
  void name(std::string_view key, std::string value) {
    platform.registry[{MACHINE, std::string(key), "ComputerName"}] = std::move(value);
  }
  // A key that holds a value, as Windows Update's and servicing's keys hold one for each update.
  void make_key(std::string_view key) {
    // The map is indexed by hive, key and value name, so a key is present in it only through some
    // value.
    platform.registry[{MACHINE, std::string(key), "{5a1c-update}"}] = std::uint32_t{1};
  }
  // Each string followed by its null, as the registry gives them.
  void set_file_operations(const std::vector<std::string>& strings) {
    std::string value;
    // An empty string adds just its null, so {"a", "", ""} becomes the letter a and three nulls.
    // The inner += returns the string itself, which lets the null be appended in the same
    // expression.
    for (const std::string& string : strings) (value += string) += '\0';
    // The whole value is replaced, so nothing is left from an earlier call. It lives in
    // registry_strings, apart from the registry map, and clearing that map does not remove it.
    platform.registry_strings[{MACHINE, std::string(SESSION_MANAGER_KEY), "PendingFileRenameOperations"}] = value;
  }
  testing::TestPlatform platform;
};

TEST_F(MachineStateRegistry, EachSourceAloneAndAllTogether) {
  using enum RestartSource;
  EXPECT_EQ(read_pending_restart(platform), PendingRestart{});

  make_key(WINDOWS_UPDATE_REBOOT_KEY);
  EXPECT_EQ(read_pending_restart(platform), PendingRestart{windows_update});
  // Clearing takes the two computer names away as well, so they are written again to get back to
  // the fixture's starting state.
  platform.registry.clear();
  name(ACTIVE_COMPUTER_NAME_KEY, "WS-01");
  name(PENDING_COMPUTER_NAME_KEY, "WS-01");

  make_key(SERVICING_REBOOT_KEY);
  EXPECT_EQ(read_pending_restart(platform), PendingRestart{component_servicing});
  // Only the servicing value is erased here, so the names stay and need no rewriting.
  platform.registry.erase({MACHINE, std::string(SERVICING_REBOOT_KEY), "{5a1c-update}"});

  name(PENDING_COMPUTER_NAME_KEY, "BUILD-07");
  EXPECT_EQ(read_pending_restart(platform), PendingRestart{computer_rename});
  name(PENDING_COMPUTER_NAME_KEY, "ws-01");  // the same name in another case is no rename
  EXPECT_EQ(read_pending_restart(platform), PendingRestart{});
  name(PENDING_COMPUTER_NAME_KEY, "WS-01");

  // The strings go in pairs of source and target. An empty target means the source is to be
  // deleted, and the last empty string ends the list.
  set_file_operations({"\\??\\C:\\Windows\\Temp\\setup.dll", "", ""});
  EXPECT_EQ(read_pending_restart(platform), PendingRestart{file_operations});

  // The file operation set above is still in place, so three more signs make up the full set of
  // four.
  make_key(WINDOWS_UPDATE_REBOOT_KEY);
  make_key(SERVICING_REBOOT_KEY);
  name(PENDING_COMPUTER_NAME_KEY, "BUILD-07");
  EXPECT_EQ(read_pending_restart(platform),
            (PendingRestart{windows_update, component_servicing, computer_rename, file_operations}));
}

TEST_F(MachineStateRegistry, ThePackagesOwnFileOperationsAreNotCounted) {
  // Two folders count as the package's own in the rows below: the installed one under Program
  // Files and the one holding this exe. Placing the exe on another drive keeps the two apart.
  platform.executable = "D:\\Tools\\marquell.exe";
  struct Case {
    std::vector<std::string> strings;
    bool pending;
  };
  // Where there is a target, it decides: a source in C:\Config.Msi with a target in the package's
  // folder is not counted, while a source in the folder with a target in C:\Windows is. For a
  // deletion the source decides. Letter case is ignored, and dot segments are resolved before
  // comparing, so D:\Tools\.\..\x.dll is D:\x.dll and lies outside D:\Tools.
  const Case cases[] = {
      // The package's upgrade replacing its exe in use, and its uninstall deleting it.
      {{"\\??\\C:\\Program Files\\Tavrolen\\Marquell\\~marq1.tmp", "!\\??\\C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe", ""}, false},
      {{"\\??\\C:\\Config.Msi\\3fa2.rbf", "!\\??\\C:\\PROGRAM FILES\\tavrolen\\marquell\\en-US\\Marquell.adml", ""}, false},
      {{"\\??\\C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe", "", ""}, false},
      // The exe's own folder, wherever it runs from.
      {{"\\??\\D:\\Tools\\marquell.exe", "", ""}, false},
      // Another program's, beside the package's.
      {{"\\??\\C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe", "", "\\??\\C:\\Windows\\System32\\drv.sys", "",
        ""},
       true},
      // A target out of the folder, a folder whose name only begins the same, a path that steps out.
      {{"\\??\\C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe", "\\??\\C:\\Windows\\marquell.exe", ""}, true},
      {{"\\??\\C:\\Program Files\\Tavrolen\\Marquell2\\x.dll", "", ""}, true},
      {{"\\??\\C:\\Program Files\\Tavrolen\\Marquell\\..\\..\\..\\Windows\\System32\\x.dll", "", ""}, true},
      {{"\\??\\D:\\Tools\\.\\..\\x.dll", "", ""}, true},
      // A source without its target deletes it; an empty source does nothing.
      {{"\\??\\C:\\Windows\\Temp\\setup.dll"}, true},
      {{"\\??\\D:\\Tools\\old.exe"}, false},
      {{"", "\\??\\C:\\Windows\\x.dll"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    set_file_operations(c.strings);
    // Only this one source is looked at, so a row's result does not depend on the other signs.
    EXPECT_EQ(read_pending_restart(platform).contains(RestartSource::file_operations), c.pending)
        << ::testing::PrintToString(c.strings);
  }
}

}  // namespace
}  // namespace marquell
