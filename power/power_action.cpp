#include "power/power_action.h"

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

std::string power_command_arguments(PowerAction action, bool others_signed_in) {
  std::string arguments(traits_of(action).arguments);
  if (others_signed_in) arguments += " /f";
  return arguments;
}

ProcessStart execute_local_power_action(PowerAction action, bool others_signed_in, Platform& platform) {
  constexpr std::uint32_t PATH_NOT_FOUND = 3;  // ERROR_PATH_NOT_FOUND
  const std::string folder = platform.system_folder();
  if (folder.empty()) return {nullptr, PATH_NOT_FOUND};
  return platform.start_process(join_path(folder, SHUTDOWN_PROGRAM), power_command_arguments(action, others_signed_in));
}

std::string power_command_line(PowerAction action, bool others_signed_in, const Platform& platform) {
  return quoted_command_line(join_path(platform.system_folder(), SHUTDOWN_PROGRAM),
                             power_command_arguments(action, others_signed_in));
}

}  // namespace marquell
