#pragma once
// Reader and writer for the configuration file's JSON dialect.
//
// Reading: standard JSON plus the literals NaN, Infinity and -Infinity. A leading UTF-8
// byte-order mark is skipped. A number with a fraction or an exponent is a double (beyond the
// double range, an infinity); any other number is an integer when it fits in 64 signed bits and a
// double otherwise. A key that occurs twice takes its last value. The escape of a lone surrogate
// reads as U+FFFD. Invalid UTF-8, nesting deeper than MAX_JSON_DEPTH and input longer than
// MAX_JSON_INPUT_BYTES are invalid input.
//
// Writing: two-space indentation, ", " never, pure ASCII with lower-case \u escapes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "config/json_value.h"

namespace marquell {

inline constexpr std::size_t MAX_JSON_DEPTH = 64;
inline constexpr std::size_t MAX_JSON_INPUT_BYTES = 1024 * 1024;

std::optional<JsonValue> parse_json(std::string_view text);

// The value laid out one member or element per line, each line ended by `newline`, the last one
// included.
std::string format_json(const JsonValue& value, std::string_view newline);

}  // namespace marquell
