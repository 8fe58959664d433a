#include "app/status.h"

#include "app/command_line.h"
#include "app/version.h"
#include "config/config_store.h"
#include "config/json.h"
#include "desktop/startup_launcher.h"

namespace marquell {
namespace {

// The record's keys whose value the policy stands in for, as apply_policies sets them.
bool policy_sets_key(Policy policy, std::string_view key) {
  switch (policy) {
    case Policy::role:
      return key == "role";
    case Policy::purpose:
      return key == "purpose";
    case Policy::accent:
      return key == "accent_mode" || key == "accent";
    case Policy::countdown_seconds:
      return key == "safe_shutdown_delay_seconds";
    case Policy::always_on_top:
      return key == "always_on_top";
    case Policy::require_typed_name:
      return false;
  }
  return false;
}

std::string_view hive_name(RegistryHive hive) { return hive == RegistryHive::local_machine ? "HKLM" : "HKCU"; }

// Every policy value set, machine before user for each value; as read_policies takes them.
std::vector<PolicyStatus> read_policy_statuses(const Platform& platform) {
  std::vector<PolicyStatus> found;
  for (const PolicyDefinition& definition : POLICIES) {
    bool machine_in_effect = false;
    for (const RegistryHive hive : {RegistryHive::local_machine, RegistryHive::current_user}) {
      auto type = platform.registry_value_type(hive, POLICY_KEY, definition.name);
      if (!type) continue;
      PolicyStatus status{definition.policy, hive, std::move(*type), std::nullopt};
      const RegistryType wanted = registry_type(definition.format);
      const RegistryType other = wanted == RegistryType::text ? RegistryType::dword : RegistryType::text;
      status.value = platform.read_registry_value(hive, POLICY_KEY, definition.name, wanted);
      if (!status.value) status.value = platform.read_registry_value(hive, POLICY_KEY, definition.name, other);
      status.accepted = status.value && is_acceptable(definition, *status.value);
      status.in_effect = status.accepted && !machine_in_effect;
      machine_in_effect = machine_in_effect || (hive == RegistryHive::local_machine && status.in_effect);
      found.push_back(std::move(status));
    }
  }
  return found;
}

SettingsFileStatus::State file_state(const FileContent& content, const std::optional<JsonValue>& parsed,
                                     std::string_view hostname) {
  switch (content.status) {
    case FileContent::Status::missing:
      return SettingsFileStatus::State::missing;
    case FileContent::Status::unreadable:
      return SettingsFileStatus::State::held;
    case FileContent::Status::too_large:
      return SettingsFileStatus::State::too_large;
    case FileContent::Status::read:
      break;
  }
  if (!parsed) return SettingsFileStatus::State::invalid;
  return format_config(normalize_config(*parsed, hostname)) == content.bytes ? SettingsFileStatus::State::canonical
                                                                               : SettingsFileStatus::State::not_canonical;
}

std::string_view state_name(SettingsFileStatus::State state) {
  switch (state) {
    case SettingsFileStatus::State::canonical:
      return "canonical";
    case SettingsFileStatus::State::not_canonical:
      return "not_canonical";
    case SettingsFileStatus::State::invalid:
      return "invalid";
    case SettingsFileStatus::State::too_large:
      return "too_large";
    case SettingsFileStatus::State::held:
      return "held";
    case SettingsFileStatus::State::missing:
      return "missing";
  }
  return "";
}

std::string_view source_name(ValueSource source) {
  switch (source) {
    case ValueSource::file:
      return "file";
    case ValueSource::user_policy:
      return "user_policy";
    case ValueSource::machine_policy:
      return "machine_policy";
    case ValueSource::default_value:
      return "default";
    case ValueSource::detected:
      return "detected";
  }
  return "";
}

TextId source_text(ValueSource source) {
  switch (source) {
    case ValueSource::file:
      return TextId::status_from_file;
    case ValueSource::user_policy:
      return TextId::status_from_user_policy;
    case ValueSource::machine_policy:
      return TextId::status_from_machine_policy;
    case ValueSource::default_value:
      return TextId::status_from_default;
    case ValueSource::detected:
      return TextId::status_detected;
  }
  return TextId::status_from_default;
}

TextId state_text(SettingsFileStatus::State state) {
  switch (state) {
    case SettingsFileStatus::State::canonical:
      return TextId::status_file_canonical;
    case SettingsFileStatus::State::not_canonical:
      return TextId::status_file_not_canonical;
    case SettingsFileStatus::State::invalid:
      return TextId::status_file_invalid;
    case SettingsFileStatus::State::too_large:
      return TextId::status_file_too_large;
    case SettingsFileStatus::State::held:
      return TextId::status_file_held;
    case SettingsFileStatus::State::missing:
      return TextId::status_file_missing;
  }
  return TextId::status_file_missing;
}

// A text in quotation marks for a person: as it stands, only quotation marks, backslashes and
// control characters escaped as in JSON, so that one value stays on one line.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A value on one line: {"enabled": true, "x": 10, "y": 20}.
void append_shown(std::string& out, const JsonValue& value) {
  if (value.is_string()) {
    append_quoted(out, value.as_string());
  } else if (value.is_object()) {
    out += '{';
    const char* separator = "";
    for (const auto& [key, member] : value.as_object()) {
      out += separator;
      append_quoted(out, key);
      out += ": ";
      append_shown(out, member);
      separator = ", ";
    }
    out += '}';
  } else {
    out += format_json(value, "");  // numbers, booleans and null as the file writes them
  }
}

std::string shown(const JsonValue& value) {
  std::string out;
  append_shown(out, value);
  return out;
}

JsonValue registry_json(const std::optional<RegistryValue>& value) {
  if (!value) return nullptr;
  if (type_of(*value) == RegistryType::text) return std::get<std::string>(*value);
  return static_cast<std::int64_t>(std::get<std::uint32_t>(*value));
}

}  // namespace

Status read_status(const Platform& platform, std::optional<std::uint32_t> widget_process) {
  Status status;
  status.version = MARQUELL_VERSION_TEXT;
  const ConfigLocation location = locate_config(platform);
  const std::string hostname = detect_machine_name(platform);
  const FileContent content = platform.read_file(location.file, MAX_CONFIG_FILE_BYTES);
  const std::optional<JsonValue> parsed =
      content.status == FileContent::Status::read ? parse_config_file(content.bytes) : std::nullopt;
  status.file.path = location.file;
  status.file.state = file_state(content, parsed, hostname);
  status.file.read_only = content.status != FileContent::Status::missing && platform.is_read_only(location.file);
  status.file.refused_copy = location.refused_copy;
  status.file.refused_copy_exists = platform.file_exists(location.refused_copy);

  status.policies = read_policy_statuses(platform);
  PolicyValues policies;
  for (const PolicyStatus& policy : status.policies) {
    if (policy.in_effect) policies.set(policy.policy, *policy.value);
  }
  const JsonValue data = parsed.value_or(JsonValue(JsonObject{}));
  const std::vector<KeyOrigin> origins = record_key_origins(data);
  const JsonValue record = config_to_json(apply_policies(normalize_config(data, hostname), policies));
  for (std::size_t i = 0; i < record.as_object().size(); ++i) {
    const auto& [key, value] = record.as_object()[i];
    ValueSource source = origins[i] == KeyOrigin::detected ? ValueSource::detected
                         : origins[i] == KeyOrigin::input  ? ValueSource::file
                                                           : ValueSource::default_value;
    for (const PolicyStatus& policy : status.policies) {
      if (policy.in_effect && policy_sets_key(policy.policy, key)) {
        source = policy.hive == RegistryHive::local_machine ? ValueSource::machine_policy : ValueSource::user_policy;
      }
    }
    status.record.push_back({key, value, source});
  }
  status.start_at_logon = is_startup_enabled(platform);
  status.widget_process = widget_process;
  return status;
}

std::string status_text(const Language& language, const Status& status) {
  std::string out;
  const auto line = [&out](std::string_view indent, const std::string& text) {
    out += indent;
    out += text;
    out += TEXT_LINE_ENDING;
  };
  line("", format_text(language, TextId::version, {{"version", status.version}}));
  line("", format_text(language, TextId::status_file, {{"path", status.file.path}}));
  line("  ", format_text(language, state_text(status.file.state), {{"copy", status.file.refused_copy}}));
  if (status.file.read_only) line("  ", format_text(language, TextId::status_file_read_only));
  if (status.file.refused_copy_exists) {
    line("  ", format_text(language, TextId::status_refused_copy, {{"path", status.file.refused_copy}}));
  }
  line("", format_text(language, TextId::status_record));
  for (const KeyStatus& key : status.record) {
    const std::string source = format_text(language, source_text(key.source));
    line("  ", format_text(language, TextId::status_value,
                           {{"key", key.key}, {"value", shown(key.value)}, {"source", source}}));
  }
  line("", format_text(language, status.policies.empty() ? TextId::status_no_policies : TextId::status_policies));
  for (const PolicyStatus& policy : status.policies) {
    std::string value = policy.type;
    if (policy.value) value += " " + shown(registry_json(policy.value));
    const TextId verdict = policy.in_effect  ? TextId::status_policy_in_effect
                           : policy.accepted ? TextId::status_policy_overridden
                                             : TextId::status_policy_rejected;
    const std::string verdict_text = format_text(language, verdict);
    line("  ", format_text(language, TextId::status_policy,
                           {{"hive", hive_name(policy.hive)},
                            {"name", POLICIES[static_cast<std::size_t>(policy.policy)].name},
                            {"value", value},
                            {"verdict", verdict_text}}));
  }
  line("", format_text(language, status.start_at_logon ? TextId::status_launcher_on : TextId::status_launcher_off));
  if (status.widget_process) {
    line("", format_text(language, TextId::status_widget_running, {{"process", std::to_string(*status.widget_process)}}));
  } else {
    line("", format_text(language, TextId::status_widget_not_running));
  }
  return out;
}

std::string status_json(const Status& status) {
  JsonObject record;
  for (const KeyStatus& key : status.record) {
    record.emplace_back(key.key, JsonObject{{"value", key.value}, {"source", std::string(source_name(key.source))}});
  }
  JsonArray policies;
  for (const PolicyStatus& policy : status.policies) {
    policies.emplace_back(JsonObject{
        {"hive", std::string(hive_name(policy.hive))},
        {"name", std::string(POLICIES[static_cast<std::size_t>(policy.policy)].name)},
        {"type", policy.type},
        {"value", registry_json(policy.value)},
        {"accepted", policy.accepted},
        {"in_effect", policy.in_effect},
    });
  }
  const JsonValue widget_process =
      status.widget_process ? JsonValue(static_cast<std::int64_t>(*status.widget_process)) : JsonValue(nullptr);
  const JsonObject root{
      {"version", status.version},
      {"settings_file",
       JsonObject{
           {"path", status.file.path},
           {"state", std::string(state_name(status.file.state))},
           {"read_only", status.file.read_only},
           {"refused_copy", status.file.refused_copy_exists ? JsonValue(status.file.refused_copy) : JsonValue(nullptr)},
       }},
      {"record", std::move(record)},
      {"policies", std::move(policies)},
      {"start_at_logon", status.start_at_logon},
      {"widget", JsonObject{{"running", status.widget_process.has_value()}, {"process_id", widget_process}}},
  };
  return format_json(root, TEXT_LINE_ENDING);
}

int status_exit_code(const Status& status) {
  return status.file.state == SettingsFileStatus::State::held ? EXIT_UNREADABLE : EXIT_DONE;
}

}  // namespace marquell
