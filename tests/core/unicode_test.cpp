#include <gtest/gtest.h>

#include "config/unicode.h"

namespace marquell {
namespace {

TEST(TextForDisplay, ControlCharactersAndDirectionMarksBecomeSpaces) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Build server", "Build server"},
      {"Build\tserver", "Build server"},
      {"Build\nserver\r\n", "Build server  "},
      {std::string_view("a\0b", 3), "a b"},
      {"a\x1f" "b\x7f" "c", "a b c"},
      {"a\u0085b\u009fc", "a b c"},                          // C1, NEL among them
      {"a\u2028b\u2029c", "a b c"},                          // line and paragraph separators
      {"Build \u202Erevres\u202C ok", "Build  revres  ok"},  // a right-to-left override
      {"\u202A\u202B\u202D x \u2066\u2067\u2068\u2069", "    x     "},
      // What stays: other formatting (marks of direction, joiners), combining marks, every script.
      {"\u200E\u200F\u061C\u200D\uFE0F", "\u200E\u200F\u061C\u200D\uFE0F"},
      {"Cafe\u0301 \u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u6784\u5efa \u2615\U0001F4BB",
       "Cafe\u0301 \u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u6784\u5efa \u2615\U0001F4BB"},
      {"\u00a0\u2000", "\u00a0\u2000"},  // spaces that are not controls
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(text_for_display(text), shown) << text;
}

TEST(Unicode, TheStartWithinSomeUtf16UnitsNeverSplitsACodePoint) {
  const struct {
    const char* text;
    std::size_t units;
    const char* start;
  } cases[] = {
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"a\U0001F525b", 2, "a"},  // the emoji takes two units, which do not fit beside "a"
      {"a\U0001F525b", 3, "a\U0001F525"},
      {"\u00E9\u00E9", 1, "\u00E9"},  // two bytes in UTF-8, one unit
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(first_utf16_units(c.text, c.units), c.start) << c.text << " " << c.units;
}

}  // namespace
}  // namespace marquell
