#pragma once
// A language for tests only, made from English: letters accented (those that have an accented
// form in Latin-1 or Latin Extended-A, which every font has), and each line about 40 % longer,
// padded with wide letters inside brackets ("[Šĥûţðöŵñ ŴŴ]"), so that a layout that holds only
// for English lengths shows, and so does a text that does not come from the table. Placeholders,
// mnemonics, forms and line breaks stay.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "support/built_language.h"
#include "text/texts.h"

namespace marquell::testing {

// What each line of a text grows by, in code points, brackets included.
inline std::size_t pseudo_growth(std::size_t code_points) {
  return std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(code_points * 0.4)));
}

inline std::string pseudo_line(std::string_view line) {
  static constexpr std::string_view LOWER[26] = {"å", "b", "ç", "ð", "é", "ƒ", "ĝ", "ĥ", "î", "ĵ", "ķ", "ļ", "m",
                                                 "ñ", "ö", "þ", "q", "ŕ", "š", "ţ", "û", "v", "ŵ", "x", "ý", "ž"};
  static constexpr std::string_view UPPER[26] = {"Å", "B", "Ç", "Ð", "É", "F", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ļ", "M",
                                                 "Ñ", "Ö", "Þ", "Q", "Ŕ", "Š", "Ţ", "Û", "V", "Ŵ", "X", "Ý", "Ž"};
  std::string out = "[";
  std::size_t shown = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '{') {  // a placeholder, as it is
      const std::size_t close = line.find('}', i);
      out += line.substr(i, close - i + 1);
      i = close;
    } else if (c >= 'a' && c <= 'z') {
      out += LOWER[c - 'a'];
      ++shown;
    } else if (c >= 'A' && c <= 'Z') {
      out += UPPER[c - 'A'];
      ++shown;
    } else {
      out += c;
      shown += c != '&';
    }
  }
  // A space, the wide letters and the brackets: at least one of each.
  out += ' ';
  const std::size_t growth = pseudo_growth(shown);
  const std::size_t wide_letters = growth > 4 ? growth - 3 : 1;
  for (std::size_t pad = 0; pad < wide_letters; ++pad) out += "Ŵ";
  return out + "]";
}

// Each form and each line of `text` made longer.
inline std::string pseudo_text(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '|' || text[i] == '\n') {
      out += pseudo_line(text.substr(start, i - start));
      if (i < text.size()) out += text[i];
      start = i + 1;
    }
  }
  return out;
}

class PseudoLanguage {
 public:
  PseudoLanguage() : built_(pseudo_texts(), ENGLISH.plural_form) {}
  PseudoLanguage(const PseudoLanguage&) = delete;
  PseudoLanguage& operator=(const PseudoLanguage&) = delete;
  const Language& language() const { return built_.language(); }

 private:
  static Texts pseudo_texts() {
    Texts texts;
    for (std::size_t i = 0; i < TEXT_COUNT; ++i) texts[i] = pseudo_text(ENGLISH.texts[i]);
    return texts;
  }
  BuiltLanguage built_;
};

}  // namespace marquell::testing
