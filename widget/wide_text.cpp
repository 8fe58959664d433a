#include "widget/wide_text.h"

#include "platform/win32_text.h"

namespace marquell {

std::wstring wide_text(const Language& language, TextId id, std::initializer_list<TextArgument> arguments) {
  return to_wide(format_text(language, id, arguments));
}

std::wstring wide_text(const Language& language, TextId id) {
  return to_wide(language.texts[static_cast<std::size_t>(id)]);
}

}  // namespace marquell
