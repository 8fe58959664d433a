#pragma once
// The languages the widget speaks, and the one it speaks to this user.

#include <span>
#include <string>
#include <string_view>

#include "text/texts.h"

namespace marquell {

struct ListedLanguage {
  // An IETF language tag as Windows names its display languages: a language ("de"), with a script
  // ("zh-Hans") or with a region ("zh-CN"), in any case.
  std::string_view tag;
  const Language* language;
};

// Every language with texts, English first.
std::span<const ListedLanguage> listed_languages();

// The language for the user's display languages, most preferred first: the first one listed, by
// its whole tag or by the tag with its last parts taken off ("de-AT" as "de", "zh-Hans-CN" as
// "zh-Hans"); English when none is.
const Language& choose_language(std::span<const std::string> preferred);

}  // namespace marquell
