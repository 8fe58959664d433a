#include "config/config_store.h"

#include "config/json.h"
#include "config/unicode.h"

namespace marquell {

using namespace std::string_view_literals;

ConfigLocation locate_config(const Platform& platform) {
  auto base = platform.environment_variable("LOCALAPPDATA"sv);
  if (!base || base->empty()) base = join_path(join_path(platform.home_folder(), "AppData"sv), "Local"sv);
  ConfigLocation location;
  location.parent_folder = join_path(*base, "Tavrolen"sv);
  location.folder = join_path(location.parent_folder, "Marquell"sv);
  location.file = join_path(location.folder, CONFIG_FILE_NAME);
  location.refused_copy = join_path(location.folder, REFUSED_FILE_NAME);
  return location;
}

std::string detect_machine_name(const Platform& platform) {
  const auto computername = platform.environment_variable("COMPUTERNAME"sv);
  // The network name costs registry reads at every reload: it is asked for only when needed.
  const bool named = computername && !computername->empty();
  return get_environment_machine_name(computername, named ? std::string() : platform.network_host_name());
}

std::string format_config(const MachineConfig& config) {
  return format_json(config_to_json(config), TEXT_LINE_ENDING);
}

std::optional<JsonValue> parse_config_file(std::string_view bytes) {
  const bool little_endian = bytes.starts_with("\xFF\xFE"sv);
  if (little_endian || bytes.starts_with("\xFE\xFF"sv)) {
    const auto text = utf16_to_utf8(bytes.substr(2), !little_endian);
    if (!text) return std::nullopt;
    return parse_json(*text);
  }
  return parse_json(bytes);
}

ConfigStore::ConfigStore(Platform& platform) : platform_(platform), location_(locate_config(platform)) {}

void ConfigStore::remove_leftover_files() {
  for (const std::string& name : platform_.list_files(location_.folder)) {
    const auto writer = temporary_file_owner(CONFIG_FILE_NAME, name);
    if (writer && !platform_.process_running(*writer)) platform_.delete_file(join_path(location_.folder, name));
  }
}

LoadedConfig ConfigStore::load_config() { return load(true, std::nullopt); }

LoadedConfig ConfigStore::load_settled_config(std::optional<std::string_view> settled) {
  return load(false, settled);
}

LoadedConfig ConfigStore::load(bool refuse_any, std::optional<std::string_view> settled) {
  const std::string hostname = detect_machine_name(platform_);
  LoadedConfig loaded;
  platform_.create_folders(location_.folder);
  const FileContent file = platform_.read_file(location_.file, MAX_CONFIG_FILE_BYTES);
  const auto parsed =
      file.status == FileContent::Status::read ? parse_config_file(file.bytes) : std::nullopt;
  // Without a parsed file, the detected defaults: normalize_config reads a null as an empty object.
  const JsonValue none;
  loaded.config = normalize_config(parsed ? *parsed : none, hostname);
  if (file.status == FileContent::Status::unreadable) return loaded;
  if (file.status == FileContent::Status::read && !parsed && !refuse_any && file.bytes != settled) {
    loaded.unparsed = file.bytes;
    last_content_ = file;
    return loaded;
  }
  loaded.read = true;
  loaded.changed = last_record_ != loaded.config;
  last_record_ = loaded.config;

  const std::string text = format_config(loaded.config);
  const bool refused = file.status != FileContent::Status::missing && !parsed;
  if (file.status == FileContent::Status::read && file.bytes == text) {
    loaded.saved = true;
  } else if (!refused || keep_refused_file(file)) {
    loaded.saved = platform_.replace_file(location_.file, text);
    loaded.written = loaded.saved;
    loaded.write_failed = !loaded.saved;
    if (refused) loaded.refusal = loaded.saved ? LoadedConfig::Refusal::kept : LoadedConfig::Refusal::left;
  } else {
    loaded.refusal = LoadedConfig::Refusal::left;
  }
  last_content_ = loaded.saved ? FileContent{FileContent::Status::read, text} : file;
  return loaded;
}

bool ConfigStore::keep_refused_file(const FileContent& refused) {
  if (refused.status != FileContent::Status::read) return false;
  const FileContent kept = platform_.read_file(location_.refused_copy, refused.bytes.size());
  if (kept.status == FileContent::Status::read && kept.bytes == refused.bytes) return true;
  return platform_.replace_file(location_.refused_copy, refused.bytes);
}

bool ConfigStore::save_config(const MachineConfig& config) {
  // Until the file has been read, what it holds is unknown, and a save would overwrite it.
  if (!last_record_) {
    platform_.trace("the settings file has not been read yet, so a change is not written to " + location_.file);
    return false;
  }
  const MachineConfig normalized = normalize_config(config, detect_machine_name(platform_));
  const std::string text = format_config(normalized);
  if (!platform_.create_folders(location_.folder) || !platform_.replace_file(location_.file, text)) return false;
  last_record_ = normalized;
  last_content_ = {FileContent::Status::read, text};
  return true;
}

bool ConfigStore::file_changed_meanwhile() const {
  const FileContent now = platform_.read_file(location_.file, MAX_CONFIG_FILE_BYTES);
  return now.status != last_content_.status || now.bytes != last_content_.bytes;
}

}  // namespace marquell
