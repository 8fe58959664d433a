#include "desktop/startup_launcher.h"

#include "config/config_store.h"
#include "config/unicode.h"

namespace marquell {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t APPROVAL_SIZE = 12;
constexpr std::uint8_t APPROVAL_DISABLED_BIT = 0x01;
constexpr std::uint8_t APPROVAL_ENABLED = 0x02;
// The script is two short lines and a path: anything larger is not ours.
constexpr std::size_t MAX_SCRIPT_BYTES = 64 * 1024;

std::optional<std::string> run_value(const Platform& platform) {
  const auto value = platform.read_registry_value(RegistryHive::current_user, RUN_KEY, RUN_VALUE_NAME, RegistryType::text);
  if (!value) return std::nullopt;
  return std::get<std::string>(*value);
}

bool disabled_in_task_manager(const Platform& platform) {
  const auto approval = platform.read_registry_value(RegistryHive::current_user, STARTUP_APPROVED_KEY, RUN_VALUE_NAME,
                                                     RegistryType::binary);
  return approval && is_disabled_by_user(std::get<RegistryBytes>(*approval));
}

}  // namespace

std::string startup_command(std::string_view exe_path) {
  std::string command = "\"";
  command += exe_path;
  command += '"';
  return command;
}

bool is_disabled_by_user(const RegistryBytes& approval) {
  return !approval.empty() && (approval[0] & APPROVAL_DISABLED_BIT);
}

RegistryBytes approval_enabled(const RegistryBytes& approval) {
  const bool whole = approval.size() >= APPROVAL_SIZE;
  RegistryBytes enabled(whole ? approval.size() : APPROVAL_SIZE, 0);
  enabled[0] = APPROVAL_ENABLED;
  if (!whole) return enabled;
  // The flags word kept without the disabled bit; the time of disabling cleared.
  for (std::size_t i = 0; i < 4; ++i) enabled[i] = approval[i];
  enabled[0] &= static_cast<std::uint8_t>(~APPROVAL_DISABLED_BIT);
  return enabled;
}

bool is_script_launcher(std::string_view bytes) {
  std::string decoded;
  if (bytes.starts_with("\xFF\xFE"sv)) {
    auto text = utf16_to_utf8(bytes.substr(2), false);
    if (!text) return false;
    decoded = std::move(*text);
    bytes = decoded;
  }
  constexpr std::string_view MAKE_SHELL = "Set shell = CreateObject(\"WScript.Shell\")", RUN = "shell.Run \"\"\"",
                             RUN_END = "\"\"\", 0, False";
  for (const std::string_view head : {MAKE_SHELL, TEXT_LINE_ENDING, RUN}) {
    if (!bytes.starts_with(head)) return false;
    bytes.remove_prefix(head.size());
  }
  for (const std::string_view tail : {TEXT_LINE_ENDING, RUN_END}) {
    if (!bytes.ends_with(tail)) return false;
    bytes.remove_suffix(tail.size());
  }
  const std::string_view path = bytes;
  return !path.empty() && path.find_first_of("\"\r\n"sv) == std::string_view::npos;
}

bool set_start_with_windows(Platform& platform, bool enabled) {
  if (!enabled) {
    const bool approval_gone =
        platform.delete_registry_value(RegistryHive::current_user, STARTUP_APPROVED_KEY, RUN_VALUE_NAME);
    return platform.delete_registry_value(RegistryHive::current_user, RUN_KEY, RUN_VALUE_NAME) && approval_gone;
  }
  const std::string command = startup_command(platform.executable_path());
  // Every start switches the launcher on: a value that holds the command already is not written again.
  if (run_value(platform) == command) return true;
  return platform.write_registry_value(RegistryHive::current_user, RUN_KEY, RUN_VALUE_NAME, command,
                                       RegistryLifetime::kept) &&
         run_value(platform) == command;
}

bool switch_start_with_windows(Platform& platform, bool enabled) {
  if (!set_start_with_windows(platform, enabled)) return false;
  if (!enabled) return true;
  const auto approval = platform.read_registry_value(RegistryHive::current_user, STARTUP_APPROVED_KEY, RUN_VALUE_NAME,
                                                     RegistryType::binary);
  if (!approval || !is_disabled_by_user(std::get<RegistryBytes>(*approval))) return true;
  return platform.write_registry_value(RegistryHive::current_user, STARTUP_APPROVED_KEY, RUN_VALUE_NAME,
                                       approval_enabled(std::get<RegistryBytes>(*approval)), RegistryLifetime::kept) &&
         !disabled_in_task_manager(platform);
}

bool is_startup_enabled(const Platform& platform) {
  return run_value(platform) == startup_command(platform.executable_path()) && !disabled_in_task_manager(platform);
}

bool retire_script_launcher(Platform& platform, bool start_with_windows) {
  const auto folder = platform.startup_folder();
  if (!folder) return true;
  const std::string script = join_path(*folder, STARTUP_LINK_NAME);
  const FileContent content = platform.read_file(script, MAX_SCRIPT_BYTES);
  if (content.status != FileContent::Status::read || !is_script_launcher(content.bytes)) return true;
  // The Run value first: a script that stays where its replacement cannot be written still starts the widget.
  if (start_with_windows && !set_start_with_windows(platform, true)) return false;
  return platform.delete_file(script) && !platform.file_exists(script);
}

bool retire_script_launcher_once(Platform& platform, bool start_with_windows) {
  const auto done = platform.read_registry_value(RegistryHive::current_user, APP_KEY, SCRIPT_LAUNCHER_RETIRED_VALUE,
                                                 RegistryType::dword);
  if (done && std::get<std::uint32_t>(*done) == 1) return true;
  if (!retire_script_launcher(platform, start_with_windows)) return false;
  platform.write_registry_value(RegistryHive::current_user, APP_KEY, SCRIPT_LAUNCHER_RETIRED_VALUE, 1u,
                                RegistryLifetime::kept);
  return true;
}

bool apply_recorded_start_at_first_logon(Platform& platform) {
  ConfigStore store(platform);
  const bool start = store.load_config().config.start_with_windows;
  const bool retired = retire_script_launcher(platform, start);
  return (!start || set_start_with_windows(platform, true)) && retired;
}

bool remove_startup(Platform& platform) {
  const bool script_gone = retire_script_launcher(platform, false);
  const bool launcher_gone = set_start_with_windows(platform, false) && script_gone;
  ConfigStore store(platform);
  if (!platform.file_exists(store.location().file)) return launcher_gone;
  MachineConfig config = store.load_config().config;
  config.start_with_windows = false;
  return store.save_config(config) && launcher_gone;
}

bool remove_launcher(Platform& platform) {
  const bool script_gone = retire_script_launcher(platform, false);
  const bool launcher_gone = set_start_with_windows(platform, false) && script_gone;
  return platform.delete_registry_key(RegistryHive::current_user, ACTIVE_SETUP_KEY) && launcher_gone;
}

}  // namespace marquell
