#include "widget/single_instance.h"

#include <chrono>

#include "widget/root_window.h"

namespace marquell {
namespace {

using namespace std::chrono_literals;

// A widget that has just made the mutex may not have its window yet.
constexpr auto WINDOW_WAIT = 10s;
constexpr auto POLL_STEP = 50ms;
constexpr auto END_WAIT = 30s;

bool widget_runs() {
  const UniqueKernelHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, INSTANCE_MUTEX_NAME));
  return mutex || GetLastError() == ERROR_ACCESS_DENIED;
}

// The running widget's root window; none when no widget runs or its window does not come.
HWND find_widget_window() {
  const ULONGLONG deadline = GetTickCount64() + std::chrono::milliseconds(WINDOW_WAIT).count();
  while (widget_runs()) {
    if (const HWND window = FindWindowW(ROOT_WINDOW_CLASS, nullptr)) return window;
    if (GetTickCount64() > deadline) break;
    Sleep(static_cast<DWORD>(POLL_STEP.count()));
  }
  return nullptr;
}

}  // namespace

std::optional<InstanceGuard> InstanceGuard::claim() {
  SetLastError(ERROR_SUCCESS);
  UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX_NAME));
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) return std::nullopt;
  return InstanceGuard(std::move(mutex));
}

bool show_running_widget() {
  const HWND window = find_widget_window();
  return window && PostMessageW(window, RegisterWindowMessageW(SHOW_WIDGET_MESSAGE), 0, 0);
}

QuitResult quit_running_widget() {
  if (!widget_runs()) return QuitResult::none_running;
  const HWND window = find_widget_window();
  if (!window) return widget_runs() ? QuitResult::still_running : QuitResult::none_running;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
  if (!process || !PostMessageW(window, WM_CLOSE, 0, 0)) return QuitResult::still_running;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(END_WAIT);
  return WaitForSingleObject(process.get(), static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0
             ? QuitResult::ended
             : QuitResult::still_running;
}

}  // namespace marquell
