#include "app/command_line.h"

#include <array>
#include <utility>

#include "app/version.h"
#include "platform/platform.h"

namespace marquell {
namespace {

constexpr std::array<std::pair<std::string_view, Command>, 11> OPTIONS = {{
    {"--quit", Command::quit},
    {"--remove-startup", Command::remove_startup},
    {"--first-logon", Command::first_logon},
    {"--remove-launcher", Command::remove_launcher},
    {"--end-all", Command::end_all},
    {"--resume-all", Command::resume_all},
    {"--resume", Command::resume},
    {"--version", Command::version},
    {"--help", Command::help},
    {"-h", Command::help},
    {"/?", Command::help},
}};

std::string lines(std::initializer_list<std::string_view> texts) {
  std::string joined;
  for (const std::string_view text : texts) {
    joined += text;
    joined += TEXT_LINE_ENDING;
  }
  return joined;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() > 1) return {Command::unknown_option, arguments[1]};
  for (const auto& [name, command] : OPTIONS) {
    if (arguments[0] == name) return {command, {}};
  }
  return {Command::unknown_option, arguments[0]};
}

std::string version_text() { return lines({"Tavrolen Marquell " MARQUELL_VERSION_TEXT}); }

std::string usage_text() {
  return lines({
      "Usage: marquell.exe [option]",
      "  (none)            start the widget; when one runs in this session already, show it",
      "  --quit            end the widget running in this session",
      "  --remove-startup  stop starting at logon (launcher and file), then end the widget",
      "  --first-logon     put the logon launcher in place unless switched off (run by Active Setup)",
      "  --remove-launcher remove the logon launcher, keeping the choice (run by the package's uninstall)",
      "  --end-all         end the widget of every session and wait (run by the package as SYSTEM)",
      "  --resume-all      run --resume in every session (run by the package as SYSTEM)",
      "  --resume          start the widget if the package ended this session's widget",
      "  --version         print the version",
      "  --help            print this help",
      "Exit status: 0 done; 1 no widget was running (--quit, --remove-startup, --end-all, --resume);",
      "             2 unknown option; 3 the widget did not end, or the launcher or file could not be changed",
  });
}

std::string unknown_option_text(std::string_view argument) {
  return lines({"marquell.exe: unknown option \"" + std::string(argument) + "\""}) + usage_text();
}

}  // namespace marquell
