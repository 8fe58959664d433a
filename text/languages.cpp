/*
 * Picks a listed Language for the user's ordered tags: each tag is shortened from the right until
 * the list knows it, before the next preference gets its turn, and ENGLISH is the last resort.
 */
#include "text/languages.h"

#include <algorithm>

#include "text/language_list.h"

namespace marquell {
namespace {

bool same_tag(std::string_view a, std::string_view b) {
  // Folds ASCII letters only, so the result does not depend on the process's locale.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

const Language* listed(std::string_view tag) {
  for (const ListedLanguage& language : LANGUAGE_TAGS) {
    if (same_tag(language.tag, tag)) return language.language;
  }
  return nullptr;
}

}  // namespace

std::span<const ListedLanguage> listed_languages() { return LANGUAGE_TAGS; }

const Language& choose_language(std::span<const std::string> preferred) {
  for (std::string_view tag : preferred) {
    // Windows writes "de-DE"; POSIX-style names ("de_DE") are read the same.
    std::string dashed(tag);
    std::ranges::replace(dashed, '_', '-');
    for (std::string_view candidate = dashed; !candidate.empty();) {
      if (const Language* language = listed(candidate)) return *language;
      // "zh-Hans-CN" becomes "zh-Hans", then "zh"; with no dash left, length 0 empties the view
      // and ends the loop.
      const std::size_t dash = candidate.rfind('-');
      candidate = candidate.substr(0, dash == std::string_view::npos ? 0 : dash);
    }
  }
  return ENGLISH;
}

}  // namespace marquell
