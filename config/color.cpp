#include "config/color.h"

#include "config/machine_config.h"
#include "config/unicode.h"

namespace marquell {
namespace {

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<Rgb> parse_color(std::string_view text) {
  const std::string lower = to_lower(trim_config_space(text));
  for (const auto& [name, color] : COLOR_NAMES) {
    if (lower == name) return color;
  }
  std::string_view digits = lower;
  if (digits.size() == 7 && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6) return std::nullopt;
  std::uint32_t rgb = 0;
  for (const char c : digits) {
    const auto digit = hex_digit(c);
    if (!digit) return std::nullopt;
    rgb = rgb * 16 + static_cast<std::uint32_t>(*digit);
  }
  return Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

}  // namespace marquell
