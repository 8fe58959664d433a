#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/version.h"
#include "platform/platform.h"

namespace marquell {
namespace {

constexpr std::array<std::pair<std::string_view, Command>, 12> OPTIONS = {{
    {"--quit", Command::quit},
    {"--status", Command::status},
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
constexpr std::string_view JSON_OPTION = "--json";

// The text's lines, each ended as the system ends them.
std::string lines(const std::string& text) {
  std::string joined;
  std::string_view rest = text;
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    joined += rest.substr(0, end);
    joined += TEXT_LINE_ENDING;
    rest.remove_prefix(end + 1);
  }
  joined += rest;
  joined += TEXT_LINE_ENDING;
  return joined;
}

// A full path (from a drive or a share) whose file name is the program's, in any case.
bool names_program_file(std::string_view path) {
  const std::size_t name_at = path.find_last_of("\\/") + 1;
  if (name_at == 0 || path.size() - name_at != PROGRAM_FILE_NAME.size()) return false;
  if (!(path.starts_with("\\\\") || (path.size() > 2 && path[1] == ':' && path[2] == '\\'))) return false;
  return std::equal(PROGRAM_FILE_NAME.begin(), PROGRAM_FILE_NAME.end(), path.begin() + name_at,
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  for (const auto& [name, command] : OPTIONS) {
    if (arguments[0] != name) continue;
    if (arguments.size() == 1) return {command, {}, false, {}};
    if (command == Command::status && arguments.size() == 2 && arguments[1] == JSON_OPTION) return {command, {}, true, {}};
    if (command == Command::end_all && arguments.size() == 2 && names_program_file(arguments[1])) {
      return {command, {}, false, arguments[1]};
    }
    break;
  }
  // A second argument is not understood (but --json after --status), else the first one is not.
  return {Command::unknown_option, arguments[arguments.size() > 1 ? 1 : 0], false, {}};
}

std::string version_text(const Language& language) {
  return lines(format_text(language, TextId::version, {{"version", MARQUELL_VERSION_TEXT}}));
}

std::string usage_text(const Language& language) { return lines(format_text(language, TextId::usage)); }

std::string unknown_option_text(const Language& language, std::string_view argument) {
  std::string text = lines(format_text(language, TextId::unknown_option, {{"option", argument}}));
  text += usage_text(language);
  return text;
}

}  // namespace marquell
