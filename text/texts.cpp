#include "text/texts.h"

namespace marquell {
namespace {

// Only the pattern is read for placeholders: a value that holds braces is taken as it is.
std::string fill_in(std::string_view pattern, std::initializer_list<TextArgument> arguments, TextArgument count = {}) {
  std::string filled;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) break;
    filled += pattern.substr(at, open - at);
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    std::string_view value = pattern.substr(open, close - open + 1);
    if (!count.name.empty() && name == count.name) value = count.value;
    for (const TextArgument& argument : arguments) {
      if (argument.name == name) value = argument.value;
    }
    filled += value;
    at = close + 1;
  }
  filled += pattern.substr(at);
  return filled;
}

// The `index`th of the forms separated by '|', or the last one.
std::string_view form(std::string_view forms, std::size_t index) {
  for (; index > 0; --index) {
    const std::size_t separator = forms.find('|');
    if (separator == std::string_view::npos) break;
    forms.remove_prefix(separator + 1);
  }
  return forms.substr(0, forms.find('|'));
}

}  // namespace

std::string format_text(const Language& language, TextId id, std::initializer_list<TextArgument> arguments) {
  return fill_in(language.texts[static_cast<std::size_t>(id)], arguments);
}

std::string format_text(const Language& language, TextId id) {
  return std::string(language.texts[static_cast<std::size_t>(id)]);
}

std::string format_counted_text(const Language& language, TextId id, std::int64_t count,
                                std::initializer_list<TextArgument> arguments) {
  const auto magnitude = count < 0 ? static_cast<std::uint64_t>(-(count + 1)) + 1 : static_cast<std::uint64_t>(count);
  const std::string digits = std::to_string(count);
  return fill_in(form(language.texts[static_cast<std::size_t>(id)], language.plural_form(magnitude)), arguments,
                 {"count", digits});
}

}  // namespace marquell
