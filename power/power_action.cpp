#include "power/power_action.h"

#include "config/machine_config.h"
#include "config/unicode.h"

namespace marquell {
namespace {

// The system's command for both actions, taken from the system folder only.
constexpr std::string_view SHUTDOWN_PROGRAM = "shutdown.exe";

}  // namespace

std::string countdown_text(const Language& language, std::int64_t seconds) {
  return format_counted_text(language, TextId::countdown, seconds);
}

bool is_announced_count(std::int64_t count, std::int64_t start) {
  return count == start || count == 10 || (count >= 1 && count <= 5);
}

std::string shutdown_comment(std::string_view reason) {
  const std::string shown = text_for_display(reason);
  return std::string(first_utf16_units(trim_config_space(shown), MAX_SHUTDOWN_COMMENT_UNITS));
}

std::string quoted_argument(std::string_view text) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there 2n and a quote stand for n and the quote itself.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted += '"';
}

std::string power_command_arguments(PowerAction action, bool others_signed_in, const std::optional<std::string>& reason) {
  std::string arguments(traits_of(action).arguments);
  if (others_signed_in) arguments += " /f";
  if (reason) (arguments += " /d p:0:0 /c ") += quoted_argument(shutdown_comment(*reason));
  return arguments;
}

ProcessStart execute_local_power_action(PowerAction action, bool others_signed_in, Platform& platform,
                                        const std::optional<std::string>& reason) {
  constexpr std::uint32_t PATH_NOT_FOUND = 3;  // ERROR_PATH_NOT_FOUND
  const std::string folder = platform.system_folder();
  if (folder.empty()) return {nullptr, PATH_NOT_FOUND};
  return platform.start_process(join_path(folder, SHUTDOWN_PROGRAM),
                                power_command_arguments(action, others_signed_in, reason));
}

std::string power_command_line(PowerAction action, bool others_signed_in, const Platform& platform,
                               const std::optional<std::string>& reason) {
  return quoted_command_line(join_path(platform.system_folder(), SHUTDOWN_PROGRAM),
                             power_command_arguments(action, others_signed_in, reason));
}

}  // namespace marquell
