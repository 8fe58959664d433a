#pragma once
// A text of the language's table as the Win32 API takes it.

#include <string>

#include "text/texts.h"

namespace marquell {

std::wstring wide_text(const Language& language, TextId id, std::initializer_list<TextArgument> arguments);
// Without arguments: the text as it stands.
std::wstring wide_text(const Language& language, TextId id);

}  // namespace marquell
