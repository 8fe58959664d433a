#pragma once
// --status: what the widget runs on, where each value comes from, and the state of the settings
// file, the policies, the start at logon and the widget, for a person or, as JSON, for a script.
// Reading it changes nothing: no file or folder is written and the launcher is not touched.

#include <cstdint>
#include <optional>
#include <string>

#include "config/json_value.h"
#include "platform/platform.h"
#include "text/texts.h"

namespace marquell {

// The status as one JSON object, which --status --json prints as it stands:
//   "version"; "settings_file": {"path", "state" (canonical, not_canonical, invalid, too_large,
//   held, missing), "read_only", "refused_copy" (the path of a file refused earlier, or null)};
//   "record": {key: {"value", "source" (file, user_policy, machine_policy, default, detected)}} in
//   file order; "policies": [{"hive" (HKLM, HKCU), "name", "type", "value" (null when it is
//   neither a REG_SZ nor a REG_DWORD of four bytes), "accepted", "in_effect"}] for every value
//   set; "start_at_logon"; "widget": {"running", "process_id" (or null)}; "machine":
//   {"uptime_seconds", "restart_pending": [windows_update, component_servicing, computer_rename,
//   file_operations: each that waits]}.
// `widget_process` is the process of the widget of this session, when one runs.
JsonValue read_status(const Platform& platform, std::optional<std::uint32_t> widget_process);

// The same for a person, each line with the system's line ending.
std::string status_text(const Language& language, const JsonValue& status);
// EXIT_UNREADABLE when the file cannot be read at all, else EXIT_DONE.
int status_exit_code(const JsonValue& status);

}  // namespace marquell
