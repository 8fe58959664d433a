#include "config/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "config/unicode.h"

namespace marquell {

using namespace std::string_view_literals;

namespace {

// Number conversions of our own: the C library's pull in its whole printf and strtod machinery.
// Products and quotients are formed in long double (64 significant bits) and rounded once to double.

// 10^exponent for exponent >= 0, by squaring; exact up to 10^27.
long double power_of_ten(long long exponent) {
  long double result = 1, square = 10;
  for (; exponent > 0; exponent >>= 1) {
    if (exponent & 1) result *= square;
    square *= square;
  }
  return result;
}

// The double of a valid number literal: exact with at most 15 significant digits and a power of
// ten within 22, otherwise within one unit in the last place. Beyond the double range, an infinity.
double decimal_to_double(std::string_view literal) {
  const bool negative = literal.front() == '-';
  std::uint64_t digits = 0;  // the first 19 significant digits
  int significant = 0;
  long long exponent = 0;
  bool fraction = false;
  std::size_t pos = negative ? 1 : 0;
  for (; pos < literal.size() && literal[pos] != 'e' && literal[pos] != 'E'; ++pos) {
    const char c = literal[pos];
    if (c == '.') {
      fraction = true;
    } else if (significant < 19) {
      if (c != '0' || significant > 0) {
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        ++significant;
      }
      if (fraction) --exponent;
    } else if (!fraction) {
      ++exponent;
    }
  }
  if (pos < literal.size()) {
    const bool negative_exponent = literal[++pos] == '-';
    if (literal[pos] == '-' || literal[pos] == '+') ++pos;
    long long written = 0;
    for (; pos < literal.size(); ++pos) written = std::min(written * 10 + (literal[pos] - '0'), 100'000LL);
    exponent += negative_exponent ? -written : written;
  }
  const long long magnitude = exponent < 0 ? -exponent : exponent;
  double value = 0;
  if (digits < (1ULL << 53) && magnitude <= 22) {
    const auto scale = static_cast<double>(power_of_ten(magnitude));
    value = exponent < 0 ? static_cast<double>(digits) / scale : static_cast<double>(digits) * scale;
  } else if (digits != 0) {
    const long double scale = power_of_ten(magnitude);
    value = static_cast<double>(exponent < 0 ? digits / scale : digits * scale);
  }
  return negative ? -value : value;
}

// `value` (finite, not zero) with `precision` significant digits, as the shortest of plain or
// exponent notation would give it.
std::string double_to_decimal(double value, int precision) {
  const long double magnitude = std::fabs(static_cast<long double>(value));
  const auto digits_at = [&](int exponent) {  // the digits when the first stands at 10^exponent
    const int shift = precision - 1 - exponent;
    const long double scaled = shift >= 0 ? magnitude * power_of_ten(shift) : magnitude / power_of_ten(-shift);
    return static_cast<std::uint64_t>(scaled + 0.5L);
  };
  const auto limit = static_cast<std::uint64_t>(power_of_ten(precision));
  int exponent = static_cast<int>(std::log10(std::fabs(value)));  // one too high or low is corrected below
  std::uint64_t digits = digits_at(exponent);
  if (digits >= limit) digits = digits_at(++exponent);
  if (digits < limit / 10) digits = digits_at(--exponent);
  std::string text = std::to_string(digits);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  const std::string_view shown = text;
  std::string out;
  if (value < 0) out += '-';
  if (exponent < -5 || exponent >= precision) {
    out += shown.front();
    if (shown.size() > 1) (out += '.') += shown.substr(1);
    out += exponent < 0 ? "e-"sv : "e+"sv;
    out += std::to_string(static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent));
  } else if (exponent < 0) {
    out += "0."sv;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += shown;
  } else {
    const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
    out += shown.substr(0, integer_digits);
    if (shown.size() < integer_digits) out.append(integer_digits - shown.size(), '0');
    if (shown.size() > integer_digits) (out += '.') += shown.substr(integer_digits);
  }
  return out;
}

// The character that a backslash and `letter` stand for in a string; 0 when that is no escape.
char unescaped(char letter) {
  switch (letter) {
    case '"':
    case '\\':
    case '/': return letter;
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> parse_document() {
    JsonValue value;
    if (!parse_value(value, 0)) return std::nullopt;
    skip_space();
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  bool consume(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  bool consume(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Each parse_ function reads what stands at the position into `out` and tells whether it is valid.
  bool parse_value(JsonValue& out, std::size_t depth) {
    skip_space();
    switch (peek()) {
      case '{': return depth < MAX_JSON_DEPTH && parse_object(out, depth + 1);
      case '[': return depth < MAX_JSON_DEPTH && parse_array(out, depth + 1);
      case '"': {
        std::string text;
        if (!parse_string(text)) return false;
        out = JsonValue(std::move(text));
        return true;
      }
      case 't': return parse_literal("true"sv, true, out);
      case 'f': return parse_literal("false"sv, false, out);
      case 'n': return parse_literal("null"sv, nullptr, out);
      case 'N': return parse_literal("NaN"sv, std::numeric_limits<double>::quiet_NaN(), out);
      case 'I': return parse_literal("Infinity"sv, std::numeric_limits<double>::infinity(), out);
      default: return parse_number(out);
    }
  }

  bool parse_literal(std::string_view word, JsonValue value, JsonValue& out) {
    if (!consume(word)) return false;
    out = std::move(value);
    return true;
  }

  bool parse_object(JsonValue& out, std::size_t depth) {
    ++pos_;
    out = JsonValue(JsonObject{});
    skip_space();
    if (peek() != '}') {
      do {
        skip_space();
        std::string key;
        JsonValue value;
        if (peek() != '"' || !parse_string(key)) return false;
        skip_space();
        if (!consume(':') || !parse_value(value, depth)) return false;
        out.set(key, std::move(value));
        skip_space();
      } while (consume(','));
    }
    return consume('}');
  }

  bool parse_array(JsonValue& out, std::size_t depth) {
    ++pos_;
    JsonArray elements;
    skip_space();
    if (peek() != ']') {
      do {
        JsonValue element;
        if (!parse_value(element, depth)) return false;
        elements.push_back(std::move(element));
        skip_space();
      } while (consume(','));
    }
    out = JsonValue(std::move(elements));
    return consume(']');
  }

  std::optional<unsigned> parse_hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= c - '0';
      else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
      else return std::nullopt;
    }
    return value;
  }

  bool parse_string(std::string& out) {
    ++pos_;
    while (true) {
      if (at_end()) return false;
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return false;
      const char escape = text_[pos_++];
      if (escape != 'u') {
        const char character = unescaped(escape);
        if (character == 0) return false;
        out += character;
        continue;
      }
      auto unit = parse_hex4();
      if (!unit) return false;
      char32_t code_point = *unit;
      if (*unit >= 0xD800 && *unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u"sv) {
        const std::size_t after_high = pos_;
        pos_ += 2;
        auto low = parse_hex4();
        if (!low) return false;
        if (*low >= 0xDC00 && *low <= 0xDFFF) {
          code_point = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
        } else {
          pos_ = after_high;  // the next escape stands on its own
        }
      }
      if (code_point >= 0xD800 && code_point <= 0xDFFF) code_point = REPLACEMENT_CHARACTER;
      append_utf8(out, code_point);
    }
  }

  bool parse_number(JsonValue& out) {
    const std::size_t start = pos_;
    if (consume('-') && consume("Infinity"sv)) {
      out = JsonValue(-std::numeric_limits<double>::infinity());
      return true;
    }
    const auto digits = [&] {
      const std::size_t first = pos_;
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
      return pos_ - first;
    };
    const std::size_t integer_start = pos_;
    const std::size_t integer_digits = digits();
    if (integer_digits == 0) return false;
    if (integer_digits > 1 && text_[integer_start] == '0') return false;
    bool is_integer = true;
    if (consume('.')) {
      if (digits() == 0) return false;
      is_integer = false;
    }
    if (consume('e') || consume('E')) {
      if (peek() == '+' || peek() == '-') ++pos_;
      if (digits() == 0) return false;
      is_integer = false;
    }
    const std::string_view literal = text_.substr(start, pos_ - start);
    std::int64_t value = 0;
    if (is_integer && std::from_chars(literal.data(), literal.data() + literal.size(), value).ec == std::errc{}) {
      out = JsonValue(value);
    } else {
      out = JsonValue(decimal_to_double(literal));
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The letter that follows a backslash for `c` in a string written; 0 when it is written otherwise.
char escape_letter(char32_t c) {
  switch (c) {
    case '"':
    case '\\': return static_cast<char>(c);
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\b': return 'b';
    case '\f': return 'f';
    default: return 0;
  }
}

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  const auto append_unit = [&](unsigned unit) {
    out += "\\u"sv;
    for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(unit >> shift) & 0xF];
  };
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = next_code_point(text, pos);
    if (const char letter = escape_letter(cp)) {
      out += '\\';
      out += letter;
    } else if (cp >= 0x20 && cp < 0x7F) {
      out += static_cast<char>(cp);
    } else if (cp > 0xFFFF) {
      append_unit(0xD800 + ((cp - 0x10000) >> 10));
      append_unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      append_unit(cp);
    }
  }
  out += '"';
}

void append_double(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN"sv;
  } else if (std::isinf(value)) {
    out += value > 0 ? "Infinity"sv : "-Infinity"sv;
  } else if (value == 0) {
    out += std::signbit(value) ? "-0.0"sv : "0.0"sv;
  } else {
    // Fifteen significant digits, or up to seventeen where fewer do not read back as the same double.
    std::string text;
    for (int precision = 15; precision <= 17; ++precision) {
      text = double_to_decimal(value, precision);
      if (decimal_to_double(text) == value) break;
    }
    out += text;
    if (text.find_first_of(".eE") == std::string::npos) out += ".0"sv;
  }
}

void append_value(std::string& out, const JsonValue& value, std::string_view newline, int depth) {
  const auto indent = [&](int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); };
  if (value.is_null()) {
    out += "null"sv;
  } else if (value.is_bool()) {
    out += value.as_bool() ? "true"sv : "false"sv;
  } else if (value.is_integer()) {
    out += std::to_string(value.as_integer());
  } else if (value.is_double()) {
    append_double(out, value.as_double());
  } else if (value.is_string()) {
    append_escaped(out, value.as_string());
  } else {
    // An array or an object: one element or member a line, and nothing between the brackets of an
    // empty one.
    const bool is_array = value.is_array();
    const std::size_t count = is_array ? value.as_array().size() : value.as_object().size();
    out += is_array ? '[' : '{';
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += ',';
      out += newline;
      indent(depth + 1);
      if (is_array) {
        append_value(out, value.as_array()[i], newline, depth + 1);
      } else {
        const auto& [key, member] = value.as_object()[i];
        append_escaped(out, key);
        out += ": "sv;
        append_value(out, member, newline, depth + 1);
      }
    }
    if (count) {
      out += newline;
      indent(depth);
    }
    out += is_array ? ']' : '}';
  }
}

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
  if (text.size() > MAX_JSON_INPUT_BYTES) return std::nullopt;
  if (text.starts_with("\xEF\xBB\xBF"sv)) text.remove_prefix(3);
  if (!is_valid_utf8(text)) return std::nullopt;
  return Parser(text).parse_document();
}

std::string format_json(const JsonValue& value, std::string_view newline) {
  std::string out;
  append_value(out, value, newline, 0);
  out += newline;
  return out;
}

}  // namespace marquell
