// Another program that takes the name of the widget's mutex first: `name_squatter mutex|event`
// makes an object of that kind under the name, prints "held" and keeps it until its standard input
// ends or gives a line.
#include <windows.h>

#include <cstdio>

#include "widget/single_instance.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const bool mutex = lstrcmpW(argv[1], L"mutex") == 0;
  const HANDLE object = mutex ? CreateMutexW(nullptr, TRUE, marquell::INSTANCE_MUTEX_NAME)
                              : CreateEventW(nullptr, TRUE, FALSE, marquell::INSTANCE_MUTEX_NAME);
  if (!object || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  char line[16];
  DWORD read = 0;
  ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &read, nullptr);
  CloseHandle(object);
  return 0;
}
