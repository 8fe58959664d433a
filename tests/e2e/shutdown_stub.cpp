// Stands in for the system's shutdown.exe in the end-to-end prefix: records its arguments and
// does nothing else.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  FILE* log = _wfopen(L"C:\\marquell-e2e\\shutdown.log", L"ab");
  if (!log) return 1;
  std::fprintf(log, "%ls\n", line.c_str());
  std::fclose(log);
  return 0;
}
