#include "desktop/startup_launcher.h"

#include <algorithm>

#include "config/config_store.h"
#include "config/unicode.h"

namespace marquell {

std::optional<std::string> get_startup_folder(const Platform& platform) {
  const auto app_data = platform.environment_variable("APPDATA");
  if (!app_data || app_data->empty()) return std::nullopt;
  std::string folder = *app_data;
  for (std::string_view part : {"Microsoft", "Windows", "Start Menu", "Programs", "Startup"}) {
    folder = join_path(folder, part);
  }
  return folder;
}

std::string startup_launcher_text(std::string_view exe_path) {
  std::string text = "Set shell = CreateObject(\"WScript.Shell\")";
  text += TEXT_LINE_ENDING;
  text += "shell.Run \"\"\"";
  text += exe_path;
  text += "\"\"\", 0, False";
  text += TEXT_LINE_ENDING;
  return text;
}

std::string encode_launcher_script(std::string_view text, const std::optional<std::string>& ansi) {
  const bool is_ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (is_ascii) return std::string(text);
  if (ansi) return *ansi;
  std::string utf16 = "\xFF\xFE";
  const auto append_unit = [&](char32_t unit) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = next_code_point(text, pos);
    if (cp > 0xFFFF) {
      append_unit(0xD800 + ((cp - 0x10000) >> 10));
      append_unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      append_unit(cp);
    }
  }
  return utf16;
}

bool set_start_with_windows(Platform& platform, bool enabled) {
  const auto folder = get_startup_folder(platform);
  if (!folder) return false;
  const bool folder_ready = platform.create_folders(*folder);
  const std::string launcher = join_path(*folder, STARTUP_LINK_NAME);
  if (enabled) {
    const std::string text = startup_launcher_text(platform.executable_path());
    const std::string script = encode_launcher_script(text, platform.encode_ansi(text));
    // Every start switches the launcher on: one that holds the script already is not written again.
    const FileContent present = platform.read_file(launcher, script.size());
    if (present.status == FileContent::Status::read && present.bytes == script) return true;
    if (!folder_ready || !platform.replace_file(launcher, script)) return false;
    return platform.file_exists(launcher);
  }
  if (platform.file_exists(launcher)) platform.delete_file(launcher);
  return !platform.file_exists(launcher);
}

bool is_startup_enabled(const Platform& platform) {
  const auto folder = get_startup_folder(platform);
  return folder && platform.file_exists(join_path(*folder, STARTUP_LINK_NAME));
}

bool apply_recorded_start_at_first_logon(Platform& platform) {
  ConfigStore store(platform);
  return !store.load_config().config.start_with_windows || set_start_with_windows(platform, true);
}

bool remove_startup(Platform& platform) {
  const bool launcher_gone = !get_startup_folder(platform) || set_start_with_windows(platform, false);
  ConfigStore store(platform);
  if (!platform.file_exists(store.location().file)) return launcher_gone;
  MachineConfig config = store.load_config().config;
  config.start_with_windows = false;
  return store.save_config(config) && launcher_gone;
}

}  // namespace marquell
