#include "app/status.h"

#include <utility>

#include "app/command_line.h"
#include "app/version.h"
#include "config/config_store.h"
#include "config/json.h"
#include "config/policy.h"
#include "config/unicode.h"
#include "desktop/machine_state.h"
#include "desktop/startup_launcher.h"

namespace marquell {
namespace {

// Words as string_view literals: their lengths are known here, not counted when the status runs. The
// helpers below take their keys as plain literals instead: on Windows x64 a string_view argument is
// stored to memory at every call, a pointer goes in a register. The texts' argument names are plain
// literals too: their one shared conversion is shorter than a length stored at each.
using namespace std::string_view_literals;

std::string_view file_state(const FileContent& content, const std::optional<JsonValue>& parsed,
                            std::string_view hostname) {
  switch (content.status) {
    case FileContent::Status::missing:
      return "missing"sv;
    case FileContent::Status::unreadable:
      return "held"sv;
    case FileContent::Status::too_large:
      return "too_large"sv;
    case FileContent::Status::read:
      break;
  }
  if (!parsed) return "invalid"sv;
  return format_config(normalize_config(*parsed, hostname)) == content.bytes ? "canonical"sv : "not_canonical"sv;
}

// An object without members, made here once rather than at every call.
JsonValue empty_object() { return JsonObject{}; }

// Members set through these make and drop their value once here, not at every call.
void put(JsonValue& object, const char* key, JsonValue&& value) { object.set(key, std::move(value)); }
void put_text(JsonValue& object, const char* key, std::string_view text) {
  object.set(key, JsonValue(std::string(text)));
}
void put_flag(JsonValue& object, const char* key, bool flag) { object.set(key, JsonValue(flag)); }

// A REG_SZ or a REG_DWORD; any other value reads as null.
JsonValue registry_json(const std::optional<RegistryValue>& value) {
  if (!value) return nullptr;
  if (const auto* text = std::get_if<std::string>(&*value)) return *text;
  if (const auto* number = std::get_if<std::uint32_t>(&*value)) return static_cast<std::int64_t>(*number);
  return nullptr;
}

// What the person reads for each word of the JSON.
constexpr std::pair<std::string_view, TextId> WORDS[] = {
    {"canonical", TextId::status_file_canonical},
    {"not_canonical", TextId::status_file_not_canonical},
    {"invalid", TextId::status_file_invalid},
    {"too_large", TextId::status_file_too_large},
    {"held", TextId::status_file_held},
    {"missing", TextId::status_file_missing},
    {"file", TextId::status_from_file},
    {"user_policy", TextId::status_from_user_policy},
    {"machine_policy", TextId::status_from_machine_policy},
    {"default", TextId::status_from_default},
    {"detected", TextId::status_detected},
};

TextId text_of_word(std::string_view word) {
  for (const auto& [name, id] : WORDS) {
    if (name == word) return id;
  }
  return TextId::status_from_default;
}

// The member, or `none` (null) when there is none.
const JsonValue& member(const JsonValue& object, const char* key, const JsonValue& none) {
  const JsonValue* found = object.find(key);
  return found ? *found : none;
}

std::string_view text_at(const JsonValue& object, const char* key) {
  const JsonValue* value = object.find(key);
  return value && value->is_string() ? std::string_view(value->as_string()) : std::string_view();
}

bool flag_at(const JsonValue& object, const char* key) {
  const JsonValue* value = object.find(key);
  return value && value->is_bool() && value->as_bool();
}

// What a person's terminal is never given raw, since it would act on the terminal or on the text
// after it: every character the widget shows as a space, and the marks that only set a direction.
bool is_escaped(char32_t c) { return is_shown_as_space(c) || c == 0x061C || c == 0x200E || c == 0x200F; }

// `text` with each such character as its JSON escape, "\u202e"; in quotation marks also quotation
// marks and backslashes escaped, as in JSON.
void append_escaped(std::string& out, std::string_view text, bool quoted) {
  static constexpr char HEX[] = "0123456789abcdef";
  if (quoted) out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = next_code_point(text, at);
    if (quoted && (c == '"' || c == '\\')) out += '\\';
    if (is_escaped(c)) {
      out += "\\u"sv;
      for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(c >> shift) & 0xF];
    } else {
      out.append(text, start, at - start);
    }
  }
  if (quoted) out += '"';
}

// A value on one line for a person: texts in quotation marks as they stand, with quotation marks,
// backslashes, controls and direction marks escaped as in JSON; {"enabled": true, "x": 10, "y": 20}.
void append_shown(std::string& out, const JsonValue& value) {
  if (value.is_string()) {
    append_escaped(out, value.as_string(), true);
  } else if (value.is_object()) {
    const char* separator = "{";
    for (const auto& [key, inner] : value.as_object()) {
      out += separator;
      append_shown(out, JsonValue(key));
      out += ": ";
      append_shown(out, inner);
      separator = ", ";
    }
    out += '}';
  } else {
    out += format_json(value, "");  // numbers, booleans and null as the file writes them
  }
}

}  // namespace

JsonValue read_status(const Platform& platform, std::optional<std::uint32_t> widget_process) {
  const ConfigLocation location = locate_config(platform);
  const std::string hostname = detect_machine_name(platform);
  const FileContent content = platform.read_file(location.file, MAX_CONFIG_FILE_BYTES);
  const std::optional<JsonValue> parsed =
      content.status == FileContent::Status::read ? parse_config_file(content.bytes) : std::nullopt;
  const JsonValue nothing_read;  // the record's readers take anything but an object as an empty one
  const JsonValue& data = parsed ? *parsed : nothing_read;

  // Every policy value set, machine before user: the first one accepted is the one read_policies takes.
  JsonArray policy_list;
  std::optional<RegistryHive> hive_in_effect[std::size(POLICIES)];
  for (const PolicyDefinition& definition : POLICIES) {
    for (const RegistryHive hive : {RegistryHive::local_machine, RegistryHive::current_user}) {
      auto type = platform.registry_value_type(hive, POLICY_KEY, definition.name);
      if (!type) continue;
      // The policy's own type first; a value of the other one is still shown.
      const RegistryType wanted = registry_type(definition.format);
      const RegistryType other = wanted == RegistryType::text ? RegistryType::dword : RegistryType::text;
      std::optional<RegistryValue> value;
      for (const RegistryType read_as : {wanted, other}) {
        if (!value) value = platform.read_registry_value(hive, POLICY_KEY, definition.name, read_as);
      }
      const bool accepted = value && is_acceptable(definition, *value);
      auto& hive_of_policy = hive_in_effect[static_cast<std::size_t>(definition.policy)];
      const bool in_effect = accepted && !hive_of_policy;
      if (in_effect) hive_of_policy = hive;
      JsonValue entry = empty_object();
      put_text(entry, "hive", hive == RegistryHive::local_machine ? "HKLM"sv : "HKCU"sv);
      put_text(entry, "name", definition.name);
      put_text(entry, "type", *type);
      put(entry, "value", registry_json(value));
      put_flag(entry, "accepted", accepted);
      put_flag(entry, "in_effect", in_effect);
      policy_list.push_back(std::move(entry));
    }
  }

  JsonValue record = config_to_json(apply_policies(normalize_config(data, hostname), read_policies(platform)));
  const auto origins = record_key_origins(data);
  for (std::size_t i = 0; i < record.as_object().size(); ++i) {
    auto& [key, value] = record.as_object()[i];
    std::string_view source = origins[i] == KeyOrigin::detected ? "detected"sv
                              : origins[i] == KeyOrigin::input  ? "file"sv
                                                                : "default"sv;
    for (const PolicyDefinition& definition : POLICIES) {
      const auto hive = hive_in_effect[static_cast<std::size_t>(definition.policy)];
      if (hive && definition.record_field.sets(key)) {
        source = *hive == RegistryHive::local_machine ? "machine_policy"sv : "user_policy"sv;
      }
    }
    JsonValue entry = empty_object();
    put(entry, "value", std::move(value));
    put_text(entry, "source", source);
    value = std::move(entry);
  }

  JsonValue file = empty_object();
  put_text(file, "path", location.file);
  put_text(file, "state", file_state(content, parsed, hostname));
  put_flag(file, "read_only", content.status != FileContent::Status::missing && platform.is_read_only(location.file));
  put(file, "refused_copy", platform.file_exists(location.refused_copy) ? JsonValue(location.refused_copy) : nullptr);
  JsonValue widget = empty_object();
  put_flag(widget, "running", widget_process.has_value());
  put(widget, "process_id", widget_process ? JsonValue(static_cast<std::int64_t>(*widget_process)) : nullptr);
  JsonValue status = empty_object();
  put_text(status, "version", MARQUELL_VERSION_TEXT);
  put(status, "settings_file", std::move(file));
  put(status, "record", std::move(record));
  put(status, "policies", std::move(policy_list));
  put_flag(status, "start_at_logon", is_startup_enabled(platform));
  put(status, "widget", std::move(widget));
  JsonValue machine = empty_object();
  put(machine, "uptime_seconds", static_cast<std::int64_t>(platform.milliseconds_since_start() / 1000));
  JsonArray pending;
  const PendingRestart waiting = read_pending_restart(platform);
  for (unsigned i = 0; i < RESTART_SOURCES; ++i) {
    const auto source = static_cast<RestartSource>(i);
    if (waiting.contains(source)) pending.push_back(std::string(restart_source_word(source)));
  }
  put(machine, "restart_pending", std::move(pending));
  put(status, "machine", std::move(machine));
  return status;
}

std::string status_text(const Language& language, const JsonValue& status) {
  std::string out;
  const JsonValue none;
  // One line of the text `id` with its arguments; an item of the line above is indented.
  const auto line = [&](TextId id, std::initializer_list<TextArgument> arguments = {}) {
    out += format_text(language, id, arguments);
    out += TEXT_LINE_ENDING;
  };
  const auto item = [&](TextId id, std::initializer_list<TextArgument> arguments = {}) {
    out += "  "sv;
    line(id, arguments);
  };
  line(TextId::version, {{"version", text_at(status, "version")}});
  const JsonValue& file = member(status, "settings_file", none);
  // A folder's name may hold a direction mark or a C1 control as well.
  std::string path;
  append_escaped(path, text_at(file, "path"), false);
  line(TextId::status_file, {{"path", path}});
  // The refused copy's name is the file's with a suffix: "machine_status.json.invalid".
  std::string refused_copy(path);
  refused_copy += REFUSED_FILE_NAME.substr(CONFIG_FILE_NAME.size());
  item(text_of_word(text_at(file, "state")), {{"copy", refused_copy}});
  if (flag_at(file, "read_only")) item(TextId::status_file_read_only);
  if (member(file, "refused_copy", none).is_string()) item(TextId::status_refused_copy, {{"path", refused_copy}});

  line(TextId::status_record);
  if (const JsonValue& record = member(status, "record", none); record.is_object()) {
    for (const auto& [key, entry] : record.as_object()) {
      std::string value;
      append_shown(value, member(entry, "value", none));
      const std::string source = format_text(language, text_of_word(text_at(entry, "source")));
      item(TextId::status_value, {{"key", key}, {"value", value}, {"source", source}});
    }
  }

  const JsonValue& policies = member(status, "policies", none);
  const bool any_policy = policies.is_array() && !policies.as_array().empty();
  line(any_policy ? TextId::status_policies : TextId::status_no_policies);
  if (any_policy) {
    for (const JsonValue& policy : policies.as_array()) {
      std::string value(text_at(policy, "type"));
      if (const JsonValue& shown = member(policy, "value", none); !shown.is_null()) {
        value += ' ';
        append_shown(value, shown);
      }
      const TextId verdict = flag_at(policy, "in_effect")  ? TextId::status_policy_in_effect
                             : flag_at(policy, "accepted") ? TextId::status_policy_overridden
                                                             : TextId::status_policy_rejected;
      const std::string verdict_text = format_text(language, verdict);
      item(TextId::status_policy,
           {{"hive", text_at(policy, "hive")}, {"name", text_at(policy, "name")}, {"value", value},
            {"verdict", verdict_text}});
    }
  }

  line(flag_at(status, "start_at_logon") ? TextId::status_launcher_on : TextId::status_launcher_off);
  const JsonValue& process = member(member(status, "widget", none), "process_id", none);
  const std::string process_id = process.is_integer() ? std::to_string(process.as_integer()) : std::string();
  line(process.is_integer() ? TextId::status_widget_running : TextId::status_widget_not_running,
       {{"process", process_id}});

  const JsonValue& machine = member(status, "machine", none);
  const JsonValue& uptime = member(machine, "uptime_seconds", none);
  const std::string uptime_shown =
      uptime_text(language, uptime.is_integer() ? static_cast<std::uint64_t>(uptime.as_integer()) * 1000 : 0);
  std::string sources;
  if (const JsonValue& words = member(machine, "restart_pending", none); words.is_array()) {
    for (const JsonValue& word : words.as_array()) {
      if (!sources.empty()) sources += ", "sv;
      if (word.is_string()) sources += word.as_string();
    }
  }
  if (sources.empty()) sources = "none"sv;
  line(TextId::status_machine, {{"uptime", uptime_shown}, {"sources", sources}});
  return out;
}

int status_exit_code(const JsonValue& status) {
  const JsonValue* file = status.find("settings_file"sv);
  return file && text_at(*file, "state") == "held"sv ? EXIT_UNREADABLE : EXIT_DONE;
}

}  // namespace marquell
