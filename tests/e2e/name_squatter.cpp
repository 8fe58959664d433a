// Another program that takes a name of the widget's first: `name_squatter KIND` makes an object under
// the name, prints "held" and keeps it until its standard input ends; a line on it first sets an
// event that it made unset.
//   mutex, event: the widget's mutex's name, as a mutex or an event (unset).
//   end-set, end-unset, end-mutex, end-denied: the machine-wide name of an older version's package
//   end signal, as an event that everyone may set (set at once, or at the line), as a mutex, and as
//   an event that denies everyone everything.
#include <windows.h>

#include <sddl.h>

#include <cstdio>

#include "widget/single_instance.h"

namespace {

constexpr wchar_t PACKAGE_END_NAME[] = L"Global\\Tavrolen.Marquell.PackageEnd";

HANDLE event_with(const wchar_t* security, bool set) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(security, SDDL_REVISION_1, &descriptor, nullptr)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const HANDLE event = CreateEventW(&attributes, TRUE, set, PACKAGE_END_NAME);
  LocalFree(descriptor);
  return event;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::wstring kind = argv[1];
  HANDLE object = nullptr;
  if (kind == L"mutex") object = CreateMutexW(nullptr, TRUE, marquell::INSTANCE_MUTEX_NAME);
  else if (kind == L"event") object = CreateEventW(nullptr, TRUE, FALSE, marquell::INSTANCE_MUTEX_NAME);
  else if (kind == L"end-set") object = event_with(L"D:(A;;GA;;;WD)", true);
  else if (kind == L"end-unset") object = event_with(L"D:(A;;GA;;;WD)", false);
  else if (kind == L"end-mutex") object = CreateMutexW(nullptr, FALSE, PACKAGE_END_NAME);
  else if (kind == L"end-denied") object = event_with(L"D:P", false);
  if (!object || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  char line[16];
  DWORD read = 0;
  if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &read, nullptr) && read > 0) {
    SetEvent(object);
    ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &read, nullptr);
  }
  CloseHandle(object);
  return 0;
}
