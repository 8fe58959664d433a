// Stands in for the system's shutdown.exe in the end-to-end prefix: records its arguments, joined
// by spaces in shutdown.log and, as the C runtime parted them, by U+001F in shutdown.argv, and
// does nothing else. It exits with MARQUELL_STUB_EXIT when that is set, as a refusing shutdown.exe
// exits with an error code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  FILE* log = _wfopen(L"C:\\marquell-e2e\\shutdown.log", L"ab");
  if (!log) return 1;
  std::fprintf(log, "%ls\n", line.c_str());
  std::fclose(log);
  std::wstring parted;
  for (int i = 1; i < argc; ++i) parted += (i > 1 ? L"\x1f" : L"") + std::wstring(argv[i]);
  FILE* argv_log = _wfopen(L"C:\\marquell-e2e\\shutdown.argv", L"ab");
  if (!argv_log) return 1;
  // UTF-8, so a reason in any script reads back as typed.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, parted.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes > 0 ? bytes - 1 : 0, '\0');
  if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, parted.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  std::fprintf(argv_log, "%s\n", utf8.c_str());
  std::fclose(argv_log);
  const wchar_t* exit_status = _wgetenv(L"MARQUELL_STUB_EXIT");
  return exit_status ? _wtoi(exit_status) : 0;
}
