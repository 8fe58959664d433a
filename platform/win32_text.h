#pragma once
// Conversions between the core's UTF-8 and the wide texts of the Win32 API.

#include <string>
#include <string_view>
#include <vector>

namespace marquell {

std::wstring to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view wide);
// The same for a whole string, which a call passes by its address: on Windows x64 a view argument
// is first stored to memory at every call.
std::wstring to_wide(const std::string& utf8);

// A path for the wide file APIs. One that may reach MAX_PATH (a folder is allowed 12 less) is made
// full and given the "\\?\" prefix ("\\?\UNC\" for a share), which lifts the limit whether or not
// Windows has long paths switched on for programs that declare them; shorter ones stay as given.
std::wstring to_wide_path(std::string_view utf8);

// The user's display languages as Windows names them ("de-DE"), most preferred first; none when
// Windows gives none.
std::vector<std::string> preferred_ui_languages();

}  // namespace marquell
