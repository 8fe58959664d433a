#pragma once
// A colour as the widget uses it: red, green and blue, parsed once from the record's text.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace marquell {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// C strings: string_views would make the table half as large again in the exe.
inline constexpr std::array<std::pair<const char*, Rgb>, 9> COLOR_NAMES = {{
    {"cyan", {0x00, 0xff, 0xff}},
    {"blue", {0x3b, 0x82, 0xf6}},
    {"green", {0x22, 0xc5, 0x5e}},
    {"red", {0xef, 0x44, 0x44}},
    {"amber", {0xf5, 0x9e, 0x0b}},
    {"purple", {0xa8, 0x55, 0xf7}},
    {"white", {0xff, 0xff, 0xff}},
    {"grey", {0x9c, 0xa3, 0xaf}},
    {"gray", {0x9c, 0xa3, 0xaf}},
}};

// A colour name or six hex digits, with or without '#', in any case, between the record's spaces.
std::optional<Rgb> parse_color(std::string_view text);

}  // namespace marquell
