#pragma once
// Conversions between the core's UTF-8 and the wide texts of the Win32 API.

#include <string>
#include <string_view>

namespace marquell {

std::wstring to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view wide);

}  // namespace marquell
