#pragma once
// The program's command line: what each option asks for, the texts it prints and its exit codes.
// With no argument the program starts the widget.

#include <string>
#include <string_view>
#include <vector>

#include "text/texts.h"

namespace marquell {

enum class Command {
  run_widget,
  quit,
  remove_startup,
  first_logon,
  status,
  // The package's steps: as the user who uninstalls, and as SYSTEM around a change of files.
  remove_launcher,
  end_all,
  resume_all,
  resume,
  version,
  help,
  unknown_option,
};

struct CommandLine {
  Command command = Command::run_widget;
  // The argument that was not understood, for `unknown_option`.
  std::string unknown;
  // --status --json: the status as one JSON object.
  bool json = false;
  // --end-all EXE: the installed exe whose widgets end, when it is not this one (the package runs a
  // copy of its own exe before the older one is removed).
  std::string program;
};

// The file name that --end-all EXE accepts: it ends widgets of this program and of nothing else.
inline constexpr std::string_view PROGRAM_FILE_NAME = "marquell.exe";

// Exit codes of the program.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_NOT_RUNNING = 1;
// --status: the configuration file cannot be read at all.
inline constexpr int EXIT_UNREADABLE = 1;
inline constexpr int EXIT_USAGE = 2;
// The running widget did not end in time, or the launcher or the file could not be changed.
inline constexpr int EXIT_FAILED = 3;

// `arguments` without the program's own name. One option at most, but --status may be followed by
// --json and --end-all by the full path of an exe named PROGRAM_FILE_NAME; any other second
// argument is not understood.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// What the options print, each line with the system's line ending:
// "Tavrolen Marquell 1.0.0".
std::string version_text(const Language& language);
std::string usage_text(const Language& language);
// The line naming the argument that was not understood, then the usage.
std::string unknown_option_text(const Language& language, std::string_view argument);

}  // namespace marquell
