#pragma once
// A language made at run time from a text for each id, packed as the tables are: the
// pseudo-language and the tests' altered copies of a table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/texts.h"

namespace marquell::testing {

using Texts = std::array<std::string, TEXT_COUNT>;

inline Texts texts_of(const Language& language) {
  Texts texts;
  for (std::size_t i = 0; i < TEXT_COUNT; ++i) texts[i] = std::string(language.texts[i]);
  return texts;
}

class BuiltLanguage {
 public:
  BuiltLanguage(const Texts& texts, std::size_t (*plural_form)(std::uint64_t)) {
    for (std::size_t i = 0; i < TEXT_COUNT; ++i) {
      starts_[i] = static_cast<std::uint16_t>(chars_.size());
      chars_ += texts[i];
    }
    starts_[TEXT_COUNT] = static_cast<std::uint16_t>(chars_.size());
    if (chars_.size() > 0xFFFF) std::abort();  // as a packed table, no more than 65,535 bytes of text
    language_ = {{chars_.data(), starts_.data()}, plural_form};
  }
  BuiltLanguage(const BuiltLanguage&) = delete;
  BuiltLanguage& operator=(const BuiltLanguage&) = delete;
  const Language& language() const { return language_; }

 private:
  std::string chars_;
  std::array<std::uint16_t, TEXT_COUNT + 1> starts_{};
  Language language_{};
};

}  // namespace marquell::testing
