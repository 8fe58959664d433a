#pragma once
// The configuration record: what the widget shows about the machine and the user's preferences,
// with its detected defaults and the normalization that turns any parsed value into a valid record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/json_value.h"

namespace marquell {

inline constexpr std::int64_t DEFAULT_SAFE_SHUTDOWN_DELAY_SECONDS = 30;
inline constexpr std::string_view DEFAULT_ROLE = "Computer";
inline constexpr std::string_view DEFAULT_PURPOSE = "Local machine";
inline constexpr std::string_view DEFAULT_ACCENT = "cyan";
inline constexpr std::string_view UNKNOWN_MACHINE = "UNKNOWN MACHINE";
// The longest text a record holds, in code points; longer ones are cut. Written with \u escapes
// (at most 12 bytes a code point), the five texts then stay below the reader's input limit.
inline constexpr std::size_t MAX_CONFIG_TEXT_LENGTH = 16384;

struct CustomPosition {
  bool enabled = false;
  // Both set or both empty.
  std::optional<std::int64_t> x;
  std::optional<std::int64_t> y;

  friend bool operator==(const CustomPosition&, const CustomPosition&) = default;
};

// "system" takes the desktop's accent colour, "manual" the record's.
enum class AccentMode { system, manual };
// Kept in the record, not used for placement: "custom" or "default" in the file.
enum class WidgetPosition { custom, standard };

struct MachineConfig {
  std::string machine_id;
  std::string display_name;
  std::string role{DEFAULT_ROLE};
  std::string purpose{DEFAULT_PURPOSE};
  std::string hostname;
  AccentMode accent_mode = AccentMode::system;
  std::string accent{DEFAULT_ACCENT};
  WidgetPosition widget_position = WidgetPosition::custom;
  CustomPosition custom_position;
  std::int64_t safe_shutdown_delay_seconds = DEFAULT_SAFE_SHUTDOWN_DELAY_SECONDS;
  bool start_with_windows = true;
  bool always_on_top = false;

  friend bool operator==(const MachineConfig&, const MachineConfig&) = default;
};

// The white space of the record's texts: the six ASCII spaces and the separators U+001C..U+001F.
bool is_config_space(char c);
std::string_view trim_config_space(std::string_view text);

// The integer a value converts to, or none: integers stay, booleans give 1 and 0, finite doubles
// truncate toward zero (none beyond 64 bits), strings of an optional sign and decimal digits convert
// (single underscores between digits allowed), everything else fails.
std::optional<std::int64_t> convert_to_integer(const JsonValue& value);
bool is_truthy(const JsonValue& value);

// `computername` is COMPUTERNAME when set, `network_name` the host's network name.
std::string get_environment_machine_name(const std::optional<std::string>& computername,
                                         const std::string& network_name);
std::string slugify_hostname(std::string_view hostname);
MachineConfig detected_machine_defaults(std::string_view hostname);

// A string that parse_color reads.
bool is_valid_accent(const JsonValue& value);
std::string normalize_accent_value(const JsonValue& value, std::string_view fallback = DEFAULT_ACCENT);
// normalize_accent_value for a string.
std::string normalize_accent_text(std::string_view text, std::string_view fallback = DEFAULT_ACCENT);
CustomPosition normalize_custom_position(const JsonValue& value, const CustomPosition& fallback);
std::int64_t normalize_safe_shutdown_delay(
    const JsonValue& value, std::int64_t fallback = DEFAULT_SAFE_SHUTDOWN_DELAY_SECONDS);

// Any parsed value to a valid record for the machine called `hostname` (already detected).
MachineConfig normalize_config(const JsonValue& data, std::string_view hostname);
MachineConfig normalize_config(const MachineConfig& config, std::string_view hostname);

// Where a key of the record takes its value from: detected from the machine, the input's value, or
// its default (the input has none, or one that normalization does not take).
enum class KeyOrigin { detected, input, fallback };
inline constexpr std::size_t RECORD_KEY_COUNT = 12;
// For each key of the record that normalize_config makes of `data`, in file order.
std::array<KeyOrigin, RECORD_KEY_COUNT> record_key_origins(const JsonValue& data);

// The record as a JSON object with its keys in file order.
JsonValue config_to_json(const MachineConfig& config);

// The text of each enum value in the file.
std::string_view accent_mode_text(AccentMode mode);
std::string_view widget_position_text(WidgetPosition position);

}  // namespace marquell
