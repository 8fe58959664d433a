#pragma once
// The configuration file machine_status.json in the user's local application-data folder.
// Every load normalizes the file's content and writes it back in canonical form.

#include <string>
#include <string_view>

#include "config/machine_config.h"
#include "platform/platform.h"

namespace marquell {

inline constexpr std::string_view CONFIG_FILE_NAME = "machine_status.json";

// APP_DIR (also the configuration folder) and CONFIG_FILE.
struct ConfigLocation {
  std::string folder;
  std::string file;
};

ConfigLocation locate_config(const Platform& platform);
// The detected host name: COMPUTERNAME, else the network name, else "UNKNOWN MACHINE"; trimmed.
std::string detect_machine_name(const Platform& platform);
// The file's text for a normalized record.
std::string format_config(const MachineConfig& config);

struct LoadedConfig {
  MachineConfig config;
  // Whether the folder exists and the file now holds `config`.
  bool saved = false;
};

class ConfigStore {
 public:
  // The location is fixed here, once.
  explicit ConfigStore(Platform& platform);

  const ConfigLocation& location() const { return location_; }

  // Reads, normalizes and rewrites the file; a missing, unreadable or invalid file gives the
  // detected defaults. The record is returned also when the write fails.
  LoadedConfig load_config();
  // Normalizes `config` and replaces the file with it; false when the folder or file cannot be
  // written, in which case the file keeps its previous content.
  [[nodiscard]] bool save_config(const MachineConfig& config);

 private:
  Platform& platform_;
  ConfigLocation location_;
};

}  // namespace marquell
