#pragma once
// The start-at-logon launcher: the per-user Run value, which the shell runs at every logon unless
// the user disabled the entry in Task Manager's Startup tab. Older versions kept a Windows Script
// Host script in the Startup folder instead; a start retires it where it finds it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace marquell {

inline constexpr std::string_view RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view RUN_VALUE_NAME = "Tavrolen Marquell";
// Where Task Manager's Startup tab (and Settings' Startup apps) records that the user switched an
// entry of the Run key off, under the same value name.
inline constexpr std::string_view STARTUP_APPROVED_KEY =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// The launcher script of older versions, in the user's Startup folder.
inline constexpr std::string_view STARTUP_LINK_NAME = "Tavrolen Marquell.vbs";

// The Run value's data: the executable's full path in double quotes, started as it stands.
std::string startup_command(std::string_view exe_path);

// StartupApproved's data is not documented. Task Manager writes 12 bytes: a little-endian flags
// word whose lowest bit means "disabled" (02 enabled, 03 disabled; some entries carry 06 and 07),
// then the FILETIME of when it was disabled, zero while enabled. An entry without a value is
// enabled, and so is any value this rule cannot read as disabled.
bool is_disabled_by_user(const RegistryBytes& approval);
// What turns a disabled entry on again, as Task Manager does: the flags without the disabled bit
// and no time; the plain enabled form for data too short to hold both.
RegistryBytes approval_enabled(const RegistryBytes& approval);

// Whether a file holds the script an older version wrote for any executable path:
//   Set shell = CreateObject("WScript.Shell")
//   shell.Run """EXE_PATH""", 0, False
// each line ending with TEXT_LINE_ENDING, in ASCII, in an ANSI code page or as UTF-16LE behind a
// byte-order mark.
bool is_script_launcher(std::string_view bytes);

// Brings the Run value in line with `enabled`, as the record's choice. On: the value is written
// when it is missing, of another type or holds another command, and an entry the user disabled in
// Task Manager stays disabled. Off: the value goes, with its StartupApproved entry. True when the
// Run value now matches `enabled`.
bool set_start_with_windows(Platform& platform, bool enabled);
// The user's own click: as set_start_with_windows, and switching on also turns on again an entry
// disabled in Task Manager. True when the next logon now does what `enabled` says.
bool switch_start_with_windows(Platform& platform, bool enabled);
// Whether the next logon starts this executable: the Run value holds its command and the user did
// not disable the entry in Task Manager.
bool is_startup_enabled(const Platform& platform);

// Deletes an older version's launcher script from the user's Startup folder (a file of that name
// that holds anything else stays); when `start_with_windows`, the Run value takes its place. False
// when our script stays or the Run value could not be written.
bool retire_script_launcher(Platform& platform, bool start_with_windows);

// Under HKCU\Software\Tavrolen\Marquell, 1 once the widget found no older script left (or retired
// it): the look, which loads the shell's libraries, is made once per user, not at every start.
inline constexpr std::string_view APP_KEY = "Software\\Tavrolen\\Marquell";
inline constexpr std::string_view SCRIPT_LAUNCHER_RETIRED_VALUE = "ScriptLauncherRetired";
// retire_script_launcher the first time for this user, and remembered once it succeeded.
bool retire_script_launcher_once(Platform& platform, bool start_with_windows);

// What Active Setup runs once per user at logon, before the shell runs the Run key: puts the Run
// value in place when the user's record has the start on (a new user's record does), so the
// widget starts at this logon and the next; a record with the start off changes nothing. Starts no
// process and returns at once, since the logon waits for it.
bool apply_recorded_start_at_first_logon(Platform& platform);

// The user saying no: removes the launcher (and an older version's script) and records
// `start_with_windows` false in the configuration file, when there is one (none is created). False
// when either could not be done.
bool remove_startup(Platform& platform);

// The package's Active Setup component, under HKLM and, once it ran for a user, under HKCU.
inline constexpr std::string_view ACTIVE_SETUP_KEY =
    "Software\\Microsoft\\Active Setup\\Installed Components\\{66DDC5C6-EBD9-4D22-8C77-41DB2FA61A7E}";

// The package's uninstall, as the user who runs it: removes the launcher (and an older version's
// script) without deciding for the user, so the record keeps `start_with_windows` as it was, and
// forgets that Active Setup ran for this user, so that a later install puts the launcher back.
// False when either could not be done.
bool remove_launcher(Platform& platform);

}  // namespace marquell
