#include "widget/ui/monitors.h"

namespace marquell::ui {
namespace {

Monitor monitor_from(HMONITOR handle) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(handle, &info);
  return {to_screen_rect(info.rcMonitor), to_screen_rect(info.rcWork)};
}

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, RECT*, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  auto& monitors = *reinterpret_cast<Monitors*>(list);
  // The primary first; the others keep the system's order.
  const bool primary = info.dwFlags & MONITORINFOF_PRIMARY;
  monitors.insert(primary ? monitors.begin() : monitors.end(),
                  {to_screen_rect(info.rcMonitor), to_screen_rect(info.rcWork)});
  return TRUE;
}

}  // namespace

Monitors read_monitors() {
  Monitors monitors;
  EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) monitors.push_back(monitor_from(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)));
  return monitors;
}

ScreenRect window_rect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return to_screen_rect(rect);
}

}  // namespace marquell::ui
