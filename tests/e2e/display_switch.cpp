// Switches a monitor off or on the way Windows' display settings do, so that every window hears
// of it (WM_DISPLAYCHANGE):
//   display_switch list                 prints each attached display: name, left, top, right, bottom
//   display_switch off NAME             detaches \\.\DISPLAYn
//   display_switch on NAME X Y W H      attaches it again at (X, Y) with a W x H mode
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

BOOL CALLBACK print_monitor(HMONITOR monitor, HDC, RECT*, LPARAM) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  std::wprintf(L"%ls %ld %ld %ld %ld%ls\n", info.szDevice, info.rcMonitor.left, info.rcMonitor.top,
               info.rcMonitor.right, info.rcMonitor.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? L" primary" : L"");
  return TRUE;
}

// Stages the mode for `device`, then applies every staged change at once.
int apply(const wchar_t* device, DEVMODEW& mode) {
  mode.dmSize = sizeof mode;
  mode.dmFields |= DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
  const LONG staged = ChangeDisplaySettingsExW(device, &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr);
  if (staged != DISP_CHANGE_SUCCESSFUL) return 10 + static_cast<int>(-staged);
  const LONG applied = ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  return applied == DISP_CHANGE_SUCCESSFUL ? 0 : 20 + static_cast<int>(-applied);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"list") == 0) {
    EnumDisplayMonitors(nullptr, nullptr, print_monitor, 0);
    std::fflush(stdout);
    return 0;
  }
  DEVMODEW mode{};
  if (argc == 3 && std::wcscmp(argv[1], L"off") == 0) return apply(argv[2], mode);
  if (argc == 7 && std::wcscmp(argv[1], L"on") == 0) {
    mode.dmPosition = {std::wcstol(argv[3], nullptr, 10), std::wcstol(argv[4], nullptr, 10)};
    mode.dmPelsWidth = static_cast<DWORD>(std::wcstol(argv[5], nullptr, 10));
    mode.dmPelsHeight = static_cast<DWORD>(std::wcstol(argv[6], nullptr, 10));
    return apply(argv[2], mode);
  }
  return 2;
}
