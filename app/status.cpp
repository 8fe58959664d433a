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

// The project's one rule for literals: "..."sv where a word is passed as a std::string_view, plain
// elsewhere.
using namespace std::string_view_literals;

FileState file_state(const FileContent& content, const std::optional<JsonValue>& parsed, std::string_view hostname) {
  switch (content.status) {
    case FileContent::Status::missing:
      return FileState::missing;
    case FileContent::Status::unreadable:
      return FileState::held;
    case FileContent::Status::too_large:
      return FileState::too_large;
    case FileContent::Status::read:
      break;
  }
  if (!parsed) return FileState::invalid;
  return format_config(normalize_config(*parsed, hostname)) == content.bytes ? FileState::canonical
                                                                             : FileState::not_canonical;
}

// An object without members, made here once rather than at every call.
JsonValue empty_object() { return JsonObject{}; }

// Members set through these make and drop their value once here, not at every call.
void put(JsonValue& object, const char* key, JsonValue&& value) { object.set(key, std::move(value)); }
void put_text(JsonValue& object, const char* key, std::string_view text) {
  object.set(key, JsonValue(std::string(text)));
}
void put_flag(JsonValue& object, const char* key, bool flag) { object.set(key, JsonValue(flag)); }
void put_number(JsonValue& object, const char* key, std::int64_t number) { object.set(key, JsonValue(number)); }

// A REG_SZ or a REG_DWORD; any other value reads as null.
JsonValue registry_json(const std::optional<RegistryValue>& value) {
  if (!value) return nullptr;
  if (const auto* text = std::get_if<std::string>(&*value)) return *text;
  if (const auto* number = std::get_if<std::uint32_t>(&*value)) return static_cast<std::int64_t>(*number);
  return nullptr;
}

// Each state's and each source's word in the JSON and its text for a person, in enum order.
struct Word {
  std::string_view json;
  TextId text;
};
constexpr Word FILE_STATES[] = {
    {"canonical", TextId::status_file_canonical}, {"not_canonical", TextId::status_file_not_canonical},
    {"invalid", TextId::status_file_invalid},     {"too_large", TextId::status_file_too_large},
    {"held", TextId::status_file_held},           {"missing", TextId::status_file_missing},
};
constexpr Word SOURCES[] = {
    {"file", TextId::status_from_file},         {"user_policy", TextId::status_from_user_policy},
    {"machine_policy", TextId::status_from_machine_policy}, {"default", TextId::status_from_default},
    {"detected", TextId::status_detected},
};
const Word& word_of(FileState state) { return FILE_STATES[static_cast<std::size_t>(state)]; }
const Word& word_of(ValueSource source) { return SOURCES[static_cast<std::size_t>(source)]; }

// One conversion for every number the text shows.
[[gnu::noinline]] std::string number_text(std::int64_t number) { return std::to_string(number); }

std::string_view hive_word(RegistryHive hive) { return hive == RegistryHive::local_machine ? "HKLM"sv : "HKCU"sv; }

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

StatusRecord read_status(const Platform& platform, std::optional<WidgetWindow> widget) {
  StatusRecord status;
  status.version = MARQUELL_VERSION_TEXT;
  const ConfigLocation location = locate_config(platform);
  const std::string hostname = detect_machine_name(platform);
  const FileContent content = platform.read_file(location.file, MAX_CONFIG_FILE_BYTES);
  const std::optional<JsonValue> parsed =
      content.status == FileContent::Status::read ? parse_config_file(content.bytes) : std::nullopt;
  const JsonValue nothing_read;  // the record's readers take anything but an object as an empty one
  const JsonValue& data = parsed ? *parsed : nothing_read;

  // Every policy value set, machine before user: the first one accepted is the one read_policies takes.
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
      status.policies.push_back({.hive = hive, .name = definition.name, .type = std::move(*type),
                                 .value = registry_json(value), .accepted = accepted, .in_effect = in_effect});
    }
  }

  const PolicyValues policies = read_policies(platform);
  JsonValue record = config_to_json(apply_policies(normalize_config(data, hostname), policies));
  const auto origins = record_key_origins(data);
  for (std::size_t i = 0; i < record.as_object().size(); ++i) {
    auto& [key, value] = record.as_object()[i];
    ValueSource source = origins[i] == KeyOrigin::detected ? ValueSource::detected
                         : origins[i] == KeyOrigin::input  ? ValueSource::file
                                                           : ValueSource::default_value;
    for (const PolicyDefinition& definition : POLICIES) {
      const auto hive = hive_in_effect[static_cast<std::size_t>(definition.policy)];
      if (hive && definition.record_field.sets(key)) {
        source = *hive == RegistryHive::local_machine ? ValueSource::machine_policy : ValueSource::user_policy;
      }
    }
    status.record.push_back({.key = key, .value = std::move(value), .source = source});
  }

  status.settings_file = {
      .path = location.file,
      .state = file_state(content, parsed, hostname),
      .read_only = content.status != FileContent::Status::missing && platform.is_read_only(location.file),
      .refused_copy = platform.file_exists(location.refused_copy) ? std::optional(location.refused_copy) : std::nullopt,
  };
  status.start_at_logon = is_startup_enabled(platform);
  if (widget) {
    // The widget reads the policies at every reload, so it draws what they say within ten seconds.
    status.widget = StatusRecord::Widget{
        .window = std::move(*widget),
        .version = MARQUELL_VERSION_TEXT,
        .lines = {.frame_width = policies.number(Policy::frame).value_or(0),
                  .addresses = policies.number(Policy::show_addresses) == 1u,
                  .machine_state = policies.number(Policy::show_machine_state) == 1u},
    };
  }
  status.uptime_seconds = platform.milliseconds_since_start() / 1000;
  status.restart_pending = read_pending_restart(platform);
  return status;
}

JsonValue status_json(const StatusRecord& status) {
  JsonValue file = empty_object();
  put_text(file, "path", status.settings_file.path);
  put_text(file, "state", word_of(status.settings_file.state).json);
  put_flag(file, "read_only", status.settings_file.read_only);
  put(file, "refused_copy", status.settings_file.refused_copy ? JsonValue(*status.settings_file.refused_copy) : nullptr);

  JsonValue record = empty_object();
  for (const StatusRecord::Entry& entry : status.record) {
    JsonValue shown = empty_object();
    put(shown, "value", JsonValue(entry.value));
    put_text(shown, "source", word_of(entry.source).json);
    record.set(entry.key, std::move(shown));
  }

  JsonArray policies;
  for (const StatusRecord::PolicyValue& policy : status.policies) {
    JsonValue entry = empty_object();
    put_text(entry, "hive", hive_word(policy.hive));
    put_text(entry, "name", policy.name);
    put_text(entry, "type", policy.type);
    put(entry, "value", JsonValue(policy.value));
    put_flag(entry, "accepted", policy.accepted);
    put_flag(entry, "in_effect", policy.in_effect);
    policies.push_back(std::move(entry));
  }

  JsonValue widget = empty_object();
  put_flag(widget, "running", status.widget.has_value());
  put(widget, "process_id", status.widget ? JsonValue(static_cast<std::int64_t>(status.widget->window.process_id)) : nullptr);
  if (status.widget) {
    put_text(widget, "program", status.widget->window.program);
    put_text(widget, "version", status.widget->version);
    JsonValue placement;  // null when the window could not be read
    if (const auto& place = status.widget->window.placement) {
      placement = empty_object();
      put_text(placement, "monitor", place->monitor);
      put_flag(placement, "primary_monitor", place->primary_monitor);
      put_number(placement, "dpi", place->dpi);
      put_number(placement, "scale_percent", place->dpi * 100 / 96);
      put_number(placement, "x", place->x);
      put_number(placement, "y", place->y);
      put_number(placement, "width", place->width);
      put_number(placement, "height", place->height);
    }
    put(widget, "placement", std::move(placement));
    JsonValue lines = empty_object();
    put_number(lines, "frame_width", status.widget->lines.frame_width);
    put_flag(lines, "addresses", status.widget->lines.addresses);
    put_flag(lines, "machine_state", status.widget->lines.machine_state);
    put(widget, "draws", std::move(lines));
  }

  JsonArray pending;
  for (unsigned i = 0; i < RESTART_SOURCES; ++i) {
    const auto source = static_cast<RestartSource>(i);
    if (status.restart_pending.contains(source)) pending.push_back(std::string(restart_source_word(source)));
  }
  JsonValue machine = empty_object();
  put_number(machine, "uptime_seconds", static_cast<std::int64_t>(status.uptime_seconds));
  put(machine, "restart_pending", std::move(pending));

  JsonValue out = empty_object();
  put_number(out, "format", 1);
  put_text(out, "version", status.version);
  put(out, "settings_file", std::move(file));
  put(out, "record", std::move(record));
  put(out, "policies", std::move(policies));
  put_flag(out, "start_at_logon", status.start_at_logon);
  put(out, "widget", std::move(widget));
  put(out, "machine", std::move(machine));
  return out;
}

std::string status_text(const Language& language, const StatusRecord& status) {
  std::string out;
  // One line of the text `id` with its arguments; an item of the line above is indented.
  const auto line = [&](TextId id, std::initializer_list<TextArgument> arguments = {}) {
    out += format_text(language, id, arguments);
    out += TEXT_LINE_ENDING;
  };
  const auto item = [&](TextId id, std::initializer_list<TextArgument> arguments = {}) {
    out += "  "sv;
    line(id, arguments);
  };
  line(TextId::version, {{"version", status.version}});
  // A folder's name may hold a direction mark or a C1 control as well.
  std::string path;
  append_escaped(path, status.settings_file.path, false);
  line(TextId::status_file, {{"path", path}});
  // The refused copy's name is the file's with a suffix: "machine_status.json.invalid".
  std::string refused_copy(path);
  refused_copy += REFUSED_FILE_NAME.substr(CONFIG_FILE_NAME.size());
  item(word_of(status.settings_file.state).text, {{"copy", refused_copy}});
  if (status.settings_file.read_only) item(TextId::status_file_read_only);
  if (status.settings_file.refused_copy) item(TextId::status_refused_copy, {{"path", refused_copy}});

  line(TextId::status_record);
  for (const StatusRecord::Entry& entry : status.record) {
    std::string value;
    append_shown(value, entry.value);
    const std::string source = format_text(language, word_of(entry.source).text);
    item(TextId::status_value, {{"key", entry.key}, {"value", value}, {"source", source}});
  }

  line(status.policies.empty() ? TextId::status_no_policies : TextId::status_policies);
  for (const StatusRecord::PolicyValue& policy : status.policies) {
    std::string value(policy.type);
    if (!policy.value.is_null()) {
      value += ' ';
      append_shown(value, policy.value);
    }
    const TextId verdict = policy.in_effect  ? TextId::status_policy_in_effect
                           : policy.accepted ? TextId::status_policy_overridden
                                             : TextId::status_policy_rejected;
    const std::string verdict_text = format_text(language, verdict);
    item(TextId::status_policy,
         {{"hive", hive_word(policy.hive)}, {"name", policy.name}, {"value", value}, {"verdict", verdict_text}});
  }

  line(status.start_at_logon ? TextId::status_launcher_on : TextId::status_launcher_off);
  if (const auto& widget = status.widget) {
    line(TextId::status_widget_running, {{"process", number_text(widget->window.process_id)}});
    std::string program;
    append_escaped(program, widget->window.program, false);
    item(TextId::status_widget_program, {{"path", program}, {"version", widget->version}});
    if (const auto& place = widget->window.placement) {
      std::string monitor;
      append_escaped(monitor, place->monitor, false);
      if (place->primary_monitor) monitor = format_text(language, TextId::status_primary_monitor, {{"monitor", monitor}});
      item(TextId::status_widget_placement,
           {{"monitor", monitor}, {"scale", number_text(place->dpi * 100 / 96)}, {"dpi", number_text(place->dpi)},
            {"x", number_text(place->x)}, {"y", number_text(place->y)},
            {"width", number_text(place->width)}, {"height", number_text(place->height)}});
    }
    std::string lines = format_text(language, TextId::status_draws_plaque);
    const auto add = [&](TextId id, std::initializer_list<TextArgument> arguments = {}) {
      lines += ", "sv;
      lines += format_text(language, id, arguments);
    };
    if (widget->lines.frame_width > 0) add(TextId::status_draws_frame, {{"width", number_text(widget->lines.frame_width)}});
    if (widget->lines.addresses) add(TextId::status_draws_addresses);
    if (widget->lines.machine_state) add(TextId::status_draws_machine_state);
    item(TextId::status_widget_draws, {{"lines", lines}});
  } else {
    line(TextId::status_widget_not_running);
  }

  std::string sources = restart_source_words(status.restart_pending);
  if (sources.empty()) sources = "none"sv;
  line(TextId::status_machine, {{"uptime", uptime_text(language, status.uptime_seconds * 1000)}, {"sources", sources}});
  return out;
}

int status_exit_code(const StatusRecord& status) {
  return status.settings_file.state == FileState::held ? EXIT_UNREADABLE : EXIT_DONE;
}

}  // namespace marquell
