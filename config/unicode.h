#pragma once
// UTF-8 helpers for the configuration texts. No locale is involved anywhere.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace marquell {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes the code point at `text[pos]` and advances `pos`. A malformed sequence (overlong,
// surrogate, beyond U+10FFFF, truncated) yields U+FFFD and advances by one byte.
char32_t next_code_point(std::string_view text, std::size_t& pos, bool* malformed = nullptr);

void append_utf8(std::string& out, char32_t code_point);
bool is_valid_utf8(std::string_view text);
// The text up to its `count`th code point, counted as next_code_point reads them.
std::string_view first_code_points(std::string_view text, std::size_t count);
// The longest start of the text, in whole code points, that takes at most `units` UTF-16 code units.
std::string_view first_utf16_units(std::string_view text, std::size_t units);
// The number of UTF-16 code units `text` becomes, its code points counted as next_code_point reads them.
std::size_t utf16_length(std::string_view text);
// UTF-16 code units, two bytes each in the given order, as UTF-8; none for an odd number of bytes
// or an unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian);

// Whether the widget shows `c` as a space: a control character (C0, DEL, C1), a line or paragraph
// separator, or a bidirectional embedding, override or isolate mark.
bool is_shown_as_space(char32_t c);
// `text` as the widget shows it: each character is_shown_as_space names becomes a space, so a tab or
// a newline cannot break a line or draw as a box, and a mark cannot reverse what follows it.
std::string text_for_display(std::string_view text);

// Case mapping for ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic: what a machine
// name can plausibly hold. Other characters stay as they are.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

}  // namespace marquell
