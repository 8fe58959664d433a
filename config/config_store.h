#pragma once
// The configuration file machine_status.json in the user's local application-data folder.
// Every load normalizes the file's content and, unless it already is in canonical form, writes it
// back so.

#include <optional>
#include <string>
#include <string_view>

#include "config/machine_config.h"
#include "platform/platform.h"

namespace marquell {

inline constexpr std::string_view CONFIG_FILE_NAME = "machine_status.json";
// Beside the file: the newest file that was refused as unreadable JSON, kept before the defaults
// replace it.
inline constexpr std::string_view REFUSED_FILE_NAME = "machine_status.json.invalid";
// Files up to this size are read whole (the reader itself takes 1 MiB); a larger one is left as it
// is, since its bytes could not be kept.
inline constexpr std::size_t MAX_CONFIG_FILE_BYTES = 16 * 1024 * 1024;

// APP_DIR (also the configuration folder), CONFIG_FILE and the refused file's copy.
struct ConfigLocation {
  std::string parent_folder;  // the folder that holds APP_DIR
  std::string folder;
  std::string file;
  std::string refused_copy;
};

ConfigLocation locate_config(const Platform& platform);
// The detected host name: COMPUTERNAME, else the network name, else "UNKNOWN MACHINE"; trimmed.
// The network name is looked up only when COMPUTERNAME is unset or empty.
std::string detect_machine_name(const Platform& platform);
// The file's text for a normalized record.
std::string format_config(const MachineConfig& config);
// The value a file's bytes hold: UTF-8 JSON (a byte-order mark skipped), or UTF-16 text behind its
// byte-order mark; none when they are neither.
std::optional<JsonValue> parse_config_file(std::string_view bytes);

struct LoadedConfig {
  MachineConfig config;
  // Whether the file was read or found missing. When not (another program holds it, access is
  // denied), `config` is the detected defaults and nothing was written.
  bool read = false;
  // Whether `config` differs from the record of the store's last load or save; true at the first.
  bool changed = false;
  // Whether the folder exists and the file now holds `config`.
  bool saved = false;
  // Whether the file had to be written and could not be (the folder or the file).
  bool write_failed = false;
  // Whether the file had to be written and was.
  bool written = false;
  // A file that does not parse (or is too large to keep): kept as the refused copy and replaced by
  // the defaults, or left as it is (its copy or the defaults could not be written).
  enum class Refusal { none, kept, left } refusal = Refusal::none;
  // The bytes of a file that does not parse and was left as it is (see load_settled_config); `read`
  // is false then.
  std::optional<std::string> unparsed;
};

class ConfigStore {
 public:
  // The location is fixed here, once.
  explicit ConfigStore(Platform& platform);

  const ConfigLocation& location() const { return location_; }

  // Deletes the temporary files that saves of this program left in the folder when they were cut
  // short, for every process that wrote one and is gone.
  void remove_leftover_files();
  // Reads and normalizes the file, and writes it back when its bytes are not the canonical text;
  // a missing file gives the detected defaults. A file that does not parse gives the defaults too:
  // its bytes are kept as the refused copy first, and when they cannot be kept it is not replaced.
  LoadedConfig load_config();
  // As load_config, but a file that does not parse is refused only when it holds `settled`, bytes
  // that the caller has seen it hold for a while. Any other such file may be in the middle of being
  // written: nothing is written, and its bytes come back in `unparsed`.
  LoadedConfig load_settled_config(std::optional<std::string_view> settled);
  // Normalizes `config` and replaces the file with it; false when the folder or file cannot be
  // written, or the file has not been read yet, in which case the file keeps its content.
  [[nodiscard]] bool save_config(const MachineConfig& config);
  // Whether the file's bytes are no longer those of the last load or save: someone else changed it.
  bool file_changed_meanwhile() const;

 private:
  // A file that does not parse is refused when `refuse_any`, or when it holds `settled`.
  LoadedConfig load(bool refuse_any, std::optional<std::string_view> settled);
  bool keep_refused_file(const FileContent& refused);

  Platform& platform_;
  ConfigLocation location_;
  // The record of the last load that read the file, or of the last save.
  std::optional<MachineConfig> last_record_;
  // What the file held then.
  FileContent last_content_;
};

}  // namespace marquell
