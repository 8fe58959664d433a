#include "platform/win32_process.h"

#include <windows.h>

#include <cstdlib>

#include "platform/win32_handle.h"
#include "platform/win32_text.h"

namespace marquell {
namespace {

bool is_usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

void write_to(HANDLE handle, std::string_view utf8) {
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = to_wide(utf8);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    DWORD written = 0;
    WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  }
}

}  // namespace

std::vector<std::string> command_line_arguments() {
  // The C runtime split the command line before wWinMain, by the rules CommandLineToArgvW follows.
  std::vector<std::string> arguments;
  for (int i = 1; __wargv && i < __argc; ++i) arguments.push_back(to_utf8(__wargv[i]));
  return arguments;
}

void write_to_console(ConsoleStream stream, std::string_view utf8) {
  const HANDLE inherited = GetStdHandle(stream == ConsoleStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (is_usable(inherited)) {
    write_to(inherited, utf8);
    return;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;  // denied: attached already
  const UniqueFile console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
  if (console) write_to(console.get(), utf8);
}

}  // namespace marquell
