#include "config/unicode.h"

namespace marquell {

char32_t next_code_point(std::string_view text, std::size_t& pos, bool* malformed) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  }
  bool ok = length != 0 && pos + length <= text.size();
  for (std::size_t i = 1; ok && i < length; ++i) {
    const unsigned char continuation = byte(pos + i);
    ok = (continuation & 0xC0) == 0x80;
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  ok = ok && code_point >= minimum && code_point <= 0x10FFFF &&
       !(code_point >= 0xD800 && code_point <= 0xDFFF);
  if (malformed) *malformed = !ok;
  if (!ok) {
    ++pos;
    return REPLACEMENT_CHARACTER;
  }
  pos += length;
  return code_point;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    bool malformed = false;
    next_code_point(text, pos, &malformed);
    if (malformed) return false;
  }
  return true;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) next_code_point(text, pos);
  return text.substr(0, pos);
}

std::string_view first_utf16_units(std::string_view text, std::size_t units) {
  std::size_t pos = 0, taken = 0;
  for (std::size_t next = 0; next < text.size(); pos = next) {
    taken += next_code_point(text, next) > 0xFFFF ? 2 : 1;
    if (taken > units) break;
  }
  return text.substr(0, pos);
}

std::size_t utf16_length(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size();) length += next_code_point(text, pos) > 0xFFFF ? 2 : 1;
  return length;
}

std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 4 > bytes.size()) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    append_utf8(out, cp);
  }
  return out;
}

namespace {

// Letters that have a letter of the other case: a range of small letters and where the range of
// their capitals begins.
struct CaseRange {
  char16_t small_first, small_last, capital_first;
  bool alternate;  // every second code point, from the first, is a letter of the range
};

constexpr CaseRange CASE_RANGES[] = {
    {u'a', u'z', u'A', false},
    {0xE0, 0xF6, 0xC0, false},  // Latin-1, around the multiplication and division signs
    {0xF8, 0xFE, 0xD8, false},
    {0xFF, 0xFF, 0x178, false},
    {0x101, 0x12F, 0x100, true},  // Latin Extended-A, each capital before its small letter
    {0x133, 0x137, 0x132, true},  // (none for the dotless i and the dotted capital I)
    {0x13A, 0x148, 0x139, true},
    {0x14B, 0x177, 0x14A, true},
    {0x17A, 0x17E, 0x179, true},
    {0x3B1, 0x3C1, 0x391, false},  // Greek
    {0x3C3, 0x3C9, 0x3A3, false},
    {0x3C2, 0x3C2, 0x3A3, false},  // the final sigma: after sigma, whose small letter the capital keeps
    {0x430, 0x44F, 0x410, false},  // Cyrillic
    {0x450, 0x45F, 0x400, false},
};

// The letter of the other case: the capital of a small letter when `to_capital`, else the small
// letter of a capital; 0 when there is none.
char32_t other_case(char32_t cp, bool to_capital) {
  for (const CaseRange& range : CASE_RANGES) {
    const char32_t from = to_capital ? range.small_first : range.capital_first;
    const char32_t to = to_capital ? range.capital_first : range.small_first;
    if (cp < from || cp - from > static_cast<char32_t>(range.small_last - range.small_first)) continue;
    const char32_t offset = cp - from;
    if (!range.alternate || offset % 2 == 0) return to + offset;
  }
  return 0;
}

std::string map_case(std::string_view text, bool to_capital) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    bool malformed = false;
    const char32_t cp = next_code_point(text, pos, &malformed);
    const char32_t mapped = malformed ? 0 : other_case(cp, to_capital);
    if (mapped) {
      append_utf8(out, mapped);
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace

std::string to_upper(std::string_view text) { return map_case(text, true); }
std::string to_lower(std::string_view text) { return map_case(text, false); }

bool is_shown_as_space(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string text_for_display(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = next_code_point(text, pos);
    if (is_shown_as_space(c)) {
      shown += ' ';
    } else {
      shown.append(text.substr(start, pos - start));
    }
  }
  return shown;
}

}  // namespace marquell
