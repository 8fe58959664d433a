#pragma once
// --status: what the widget runs on, where each value comes from, and the state of the settings
// file, the policies, the start at logon and the widget, for a person or, as JSON, for a script.
// Reading it changes nothing: no file or folder is written and the launcher is not touched.
// One record is read, and rendered twice: status_text for a person, status_json for a script.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/json_value.h"
#include "desktop/machine_state.h"
#include "platform/platform.h"
#include "text/texts.h"

namespace marquell {

enum class FileState { canonical, not_canonical, invalid, too_large, held, missing };
enum class ValueSource { file, user_policy, machine_policy, default_value, detected };

// Where the running widget's window stands, as the system tells it.
struct WidgetPlacement {
  std::string monitor;  // the monitor's device name, "\\.\DISPLAY1"
  bool primary_monitor = false;
  std::uint32_t dpi = 96;  // the window's; 96 is 100% scale
  std::int32_t x = 0, y = 0, width = 0, height = 0;  // the plaque or the warning, in screen pixels
};

// The widget of this session, as main finds it: its process, its program file and its window.
struct WidgetWindow {
  std::uint32_t process_id = 0;
  std::string program;  // the full path of the file its process runs
  std::optional<WidgetPlacement> placement;  // none when its window is gone or cannot be read
};

struct StatusRecord {
  struct SettingsFile {
    std::string path;
    FileState state = FileState::missing;
    bool read_only = false;
    std::optional<std::string> refused_copy;  // the path of a file refused earlier
  };
  struct Entry {
    std::string key;
    JsonValue value;
    ValueSource source = ValueSource::default_value;
  };
  struct PolicyValue {
    RegistryHive hive = RegistryHive::local_machine;
    std::string_view name;
    std::string type;  // "REG_SZ", "REG_DWORD", "REG_BINARY", ...
    JsonValue value;   // null unless a REG_SZ or a REG_DWORD of four bytes
    bool accepted = false;
    bool in_effect = false;
  };
  // What the widget draws besides the plaque, as the policies in effect make it.
  struct Lines {
    std::uint32_t frame_width = 0;  // no frame at 0
    bool addresses = false;
    bool machine_state = false;
  };
  struct Widget {
    WidgetWindow window;
    std::string_view version;  // the widget proves to run this very file, so it is this version
    Lines lines;
  };

  std::string_view version;
  SettingsFile settings_file;
  std::vector<Entry> record;  // in file order
  std::vector<PolicyValue> policies;  // every value set, machine before user
  bool start_at_logon = false;
  std::optional<Widget> widget;
  std::uint64_t uptime_seconds = 0;
  PendingRestart restart_pending;
};

// `widget` is the widget of this session, when one runs.
StatusRecord read_status(const Platform& platform, std::optional<WidgetWindow> widget);

// The JSON that --status --json prints, "format": 1 (its shape: docs/troubleshooting.md).
JsonValue status_json(const StatusRecord& status);
// The same for a person, each line with the system's line ending.
std::string status_text(const Language& language, const StatusRecord& status);
// EXIT_UNREADABLE when the file cannot be read at all, else EXIT_DONE.
int status_exit_code(const StatusRecord& status);

}  // namespace marquell
