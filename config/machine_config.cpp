#include "config/machine_config.h"

#include <array>
#include <cmath>
#include <limits>

#include "config/color.h"
#include "config/unicode.h"

namespace marquell {

using namespace std::string_view_literals;

namespace {

bool is_integer_end_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_with(std::string_view text, bool (*is_space)(char)) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::int64_t> convert_string_to_integer(std::string_view text) {
  text = trim_with(text, is_integer_end_space);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulated as a negative number so that the most negative integer fits.
  std::int64_t value = 0;
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      if (i == 0 || i + 1 == text.size() || !is_digit(text[i - 1]) || !is_digit(text[i + 1])) {
        return std::nullopt;
      }
      continue;
    }
    if (!is_digit(c)) return std::nullopt;
    const int digit = c - '0';
    if (value < (lowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == lowest) return std::nullopt;
    value = -value;
  }
  return value;
}


JsonValue integer_or_null(const std::optional<std::int64_t>& value) {
  return value ? JsonValue(*value) : JsonValue(nullptr);
}

}  // namespace

bool is_config_space(char c) { return is_integer_end_space(c) || (c >= '\x1c' && c <= '\x1f'); }

std::string_view trim_config_space(std::string_view text) { return trim_with(text, is_config_space); }

std::optional<std::int64_t> convert_to_integer(const JsonValue& value) {
  if (value.is_integer()) return value.as_integer();
  if (value.is_bool()) return value.as_bool() ? 1 : 0;
  if (value.is_double()) {
    const double truncated = std::trunc(value.as_double());
    // Finite and inside the 64-bit range; 2^63 itself is already outside.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(truncated);
  }
  if (value.is_string()) return convert_string_to_integer(value.as_string());
  return std::nullopt;
}

bool is_truthy(const JsonValue& value) {
  if (value.is_null()) return false;
  if (value.is_bool()) return value.as_bool();
  if (value.is_integer()) return value.as_integer() != 0;
  if (value.is_double()) return value.as_double() != 0.0;
  if (value.is_string()) return !value.as_string().empty();
  if (value.is_array()) return !value.as_array().empty();
  return !value.as_object().empty();
}

std::string get_environment_machine_name(const std::optional<std::string>& computername,
                                         const std::string& network_name) {
  std::string_view chosen = UNKNOWN_MACHINE;
  if (computername && !computername->empty()) {
    chosen = *computername;
  } else if (!network_name.empty()) {
    chosen = network_name;
  }
  return std::string(trim_config_space(chosen));
}

std::string slugify_hostname(std::string_view hostname) {
  // Spaces and underscores become dashes, a run of dashes one, and none begins or ends the slug.
  std::string slug;
  for (char c : to_lower(trim_config_space(hostname))) {
    if (c == ' ' || c == '_') c = '-';
    if (c == '-' && (slug.empty() || slug.back() == '-')) continue;
    slug += c;
  }
  if (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? std::string("local-machine") : slug;
}

MachineConfig detected_machine_defaults(std::string_view hostname) {
  const std::string_view name = first_code_points(trim_config_space(hostname), MAX_CONFIG_TEXT_LENGTH);
  MachineConfig defaults;
  defaults.machine_id = slugify_hostname(name);
  defaults.display_name = name.empty() ? std::string(UNKNOWN_MACHINE) : to_upper(name);
  defaults.hostname = std::string(name);
  return defaults;
}

bool is_valid_accent(const JsonValue& value) { return value.is_string() && parse_color(value.as_string()); }

std::string normalize_accent_value(const JsonValue& value, std::string_view fallback) {
  return value.is_string() ? normalize_accent_text(value.as_string(), fallback) : std::string(fallback);
}

std::string normalize_accent_text(std::string_view text, std::string_view fallback) {
  if (!parse_color(text)) return std::string(fallback);
  return to_lower(trim_config_space(text));
}

namespace {

// The position an object holds; none when its coordinates do not convert.
std::optional<CustomPosition> read_custom_position(const JsonValue& value) {
  const JsonValue* enabled = value.find("enabled"sv);
  const JsonValue null_value;
  const JsonValue* x = value.find("x"sv);
  const JsonValue* y = value.find("y"sv);
  if (!x) x = &null_value;
  if (!y) y = &null_value;
  CustomPosition position;
  position.enabled = enabled && is_truthy(*enabled);
  if (!x->is_null() || !y->is_null()) {
    position.x = convert_to_integer(*x);
    position.y = convert_to_integer(*y);
    if (!position.x || !position.y) return std::nullopt;
  }
  return position;
}

}  // namespace

CustomPosition normalize_custom_position(const JsonValue& value, const CustomPosition& fallback) {
  if (!value.is_object()) return fallback;
  return read_custom_position(value).value_or(CustomPosition{});
}

std::int64_t normalize_safe_shutdown_delay(const JsonValue& value, std::int64_t fallback) {
  const auto seconds = convert_to_integer(value);
  return seconds && *seconds >= 1 ? *seconds : fallback;
}

std::string_view accent_mode_text(AccentMode mode) { return mode == AccentMode::manual ? "manual"sv : "system"sv; }

std::string_view widget_position_text(WidgetPosition position) {
  return position == WidgetPosition::standard ? "default"sv : "custom"sv;
}

namespace {

// One key of the record, in file order: how a file's value (null when the key is missing) turns
// into the record's field, whose default is already in place, and how the field is written. The
// read tells whether the value was taken.
struct RecordKey {
  const char* name;  // a C string: string_views would double what the table takes in the exe
  KeyOrigin (*read)(const JsonValue* value, const JsonValue& input, MachineConfig& config);
  JsonValue (*write)(const MachineConfig& config);
};

KeyOrigin taken(bool is_taken) { return is_taken ? KeyOrigin::input : KeyOrigin::fallback; }

// A string that is not blank, cut to the longest text the record keeps, into `field`.
KeyOrigin read_text(const JsonValue* value, std::string& field) {
  if (!value || !value->is_string()) return KeyOrigin::fallback;
  const std::string_view text = first_code_points(value->as_string(), MAX_CONFIG_TEXT_LENGTH);
  if (trim_config_space(text).empty()) return KeyOrigin::fallback;
  field = std::string(text);
  return KeyOrigin::input;
}

KeyOrigin detected(const JsonValue*, const JsonValue&, MachineConfig&) { return KeyOrigin::detected; }

template <auto field>
JsonValue write_field(const MachineConfig& config) {
  return JsonValue(config.*field);
}

// Only a boolean replaces the default.
template <bool MachineConfig::*field>
KeyOrigin read_bool(const JsonValue* value, const JsonValue&, MachineConfig& config) {
  if (!value || !value->is_bool()) return KeyOrigin::fallback;
  config.*field = value->as_bool();
  return KeyOrigin::input;
}

template <typename Enum, std::size_t N>
KeyOrigin read_enum(const JsonValue* value, Enum& field, const std::array<Enum, N>& values,
                    std::string_view (*text)(Enum)) {
  if (!value || !value->is_string()) return KeyOrigin::fallback;
  for (const Enum candidate : values) {
    if (value->as_string() == text(candidate)) {
      field = candidate;
      return KeyOrigin::input;
    }
  }
  return KeyOrigin::fallback;
}

constexpr RecordKey RECORD_KEYS[] = {
    {"machine_id", detected, write_field<&MachineConfig::machine_id>},
    {"display_name", detected, write_field<&MachineConfig::display_name>},
    {"role",
     [](const JsonValue* value, const JsonValue& input, MachineConfig& c) {
       // Older files call it machine_role.
       if (!value) {
         const JsonValue* machine_role = input.find("machine_role"sv);
         if (machine_role && is_truthy(*machine_role)) value = machine_role;
       }
       return read_text(value, c.role);
     },
     write_field<&MachineConfig::role>},
    {"purpose",
     [](const JsonValue* value, const JsonValue&, MachineConfig& c) { return read_text(value, c.purpose); },
     write_field<&MachineConfig::purpose>},
    {"hostname", detected, write_field<&MachineConfig::hostname>},
    {"accent_mode",
     [](const JsonValue* value, const JsonValue&, MachineConfig& c) {
       return read_enum(value, c.accent_mode, std::array{AccentMode::system, AccentMode::manual}, accent_mode_text);
     },
     [](const MachineConfig& c) { return JsonValue(std::string(accent_mode_text(c.accent_mode))); }},
    {"accent",
     [](const JsonValue* value, const JsonValue&, MachineConfig& c) {
       if (!value || !is_valid_accent(*value)) return KeyOrigin::fallback;
       c.accent = normalize_accent_text(value->as_string());
       return KeyOrigin::input;
     },
     write_field<&MachineConfig::accent>},
    {"widget_position",
     [](const JsonValue* value, const JsonValue&, MachineConfig& c) {
       return read_enum(value, c.widget_position, std::array{WidgetPosition::custom, WidgetPosition::standard},
                        widget_position_text);
     },
     [](const MachineConfig& c) { return JsonValue(std::string(widget_position_text(c.widget_position))); }},
    {"custom_position",
     [](const JsonValue* value, const JsonValue&, MachineConfig& c) {
       if (!value || !value->is_object()) return KeyOrigin::fallback;
       const auto position = read_custom_position(*value);
       c.custom_position = position.value_or(CustomPosition{});
       return taken(position.has_value());
     },
     [](const MachineConfig& c) {
       JsonValue position{JsonObject{}};
       position.set("enabled"sv, c.custom_position.enabled);
       position.set("x"sv, integer_or_null(c.custom_position.x));
       position.set("y"sv, integer_or_null(c.custom_position.y));
       return position;
     }},
    {"safe_shutdown_delay_seconds",
     [](const JsonValue* value, const JsonValue&, MachineConfig& c) {
       if (value) c.safe_shutdown_delay_seconds = normalize_safe_shutdown_delay(*value);
       return taken(value && normalize_safe_shutdown_delay(*value, 0) != 0);
     },
     write_field<&MachineConfig::safe_shutdown_delay_seconds>},
    {"start_with_windows", read_bool<&MachineConfig::start_with_windows>,
     write_field<&MachineConfig::start_with_windows>},
    {"always_on_top", read_bool<&MachineConfig::always_on_top>, write_field<&MachineConfig::always_on_top>},
};

static_assert(std::size(RECORD_KEYS) == RECORD_KEY_COUNT);

// Reads each key of `data` into `config`. Anything but an object reads as an empty one, since it
// finds no members.
std::array<KeyOrigin, RECORD_KEY_COUNT> read_record(const JsonValue& data, MachineConfig& config) {
  std::array<KeyOrigin, RECORD_KEY_COUNT> origins{};
  for (std::size_t i = 0; i < RECORD_KEY_COUNT; ++i) {
    origins[i] = RECORD_KEYS[i].read(data.find(RECORD_KEYS[i].name), data, config);
  }
  return origins;
}

}  // namespace

MachineConfig normalize_config(const JsonValue& data, std::string_view hostname) {
  MachineConfig config = detected_machine_defaults(hostname);
  read_record(data, config);
  return config;
}

std::array<KeyOrigin, RECORD_KEY_COUNT> record_key_origins(const JsonValue& data) {
  MachineConfig config;
  return read_record(data, config);
}

MachineConfig normalize_config(const MachineConfig& config, std::string_view hostname) {
  return normalize_config(config_to_json(config), hostname);
}

JsonValue config_to_json(const MachineConfig& config) {
  JsonObject object;
  for (const RecordKey& key : RECORD_KEYS) object.emplace_back(std::string(key.name), key.write(config));
  return object;
}

}  // namespace marquell
