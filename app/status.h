#pragma once
// --status: what the widget runs on, where each value comes from, and the state of the settings
// file, the policies, the start at logon and the widget, for a person or, as JSON, for a script.
// Reading it changes nothing: no file or folder is written and the launcher is not touched.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/json_value.h"
#include "config/policy.h"
#include "platform/platform.h"
#include "text/texts.h"

namespace marquell {

enum class ValueSource { file, user_policy, machine_policy, default_value, detected };

struct KeyStatus {
  std::string key;
  JsonValue value;
  ValueSource source;
};

// One policy value that is set, in either hive.
struct PolicyStatus {
  Policy policy;
  RegistryHive hive;
  std::string type;  // as the registry names it: "REG_SZ"
  // The value, when it is a REG_SZ or a REG_DWORD of four bytes.
  std::optional<RegistryValue> value;
  bool accepted = false;
  // Accepted, and not overridden by the machine's value.
  bool in_effect = false;
};

struct SettingsFileStatus {
  enum class State { canonical, not_canonical, invalid, too_large, held, missing };
  std::string path;
  State state = State::missing;
  bool read_only = false;
  std::string refused_copy;
  // Whether a file refused earlier is kept as `refused_copy`.
  bool refused_copy_exists = false;
};

struct Status {
  std::string version;
  SettingsFileStatus file;
  // The twelve keys in file order.
  std::vector<KeyStatus> record;
  std::vector<PolicyStatus> policies;
  // The launcher, as the plaque's start toggle shows it.
  bool start_at_logon = false;
  // The process of the widget of this session; none when none runs.
  std::optional<std::uint32_t> widget_process;
};

Status read_status(const Platform& platform, std::optional<std::uint32_t> widget_process);

// Each line with the system's line ending.
std::string status_text(const Language& language, const Status& status);
std::string status_json(const Status& status);
// EXIT_UNREADABLE when the file cannot be read at all, else EXIT_DONE.
int status_exit_code(const Status& status);

}  // namespace marquell
