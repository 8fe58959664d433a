// Another program with a window of the widget's root class and title, hidden:
// `impostor_window LOG [--answer]` writes "ready" to the file LOG once the window is there, then a
// line for each request of a start that reaches it ("shown", "closed"). With --answer it answers the
// handshake as the widget does.
#include <windows.h>

#include "widget/root_window.h"

namespace {

HANDLE log_file = INVALID_HANDLE_VALUE;
bool answers = false;

void log(const char* line) {
  DWORD written = 0;
  WriteFile(log_file, line, lstrlenA(line), &written, nullptr);
  WriteFile(log_file, "\n", 1, &written, nullptr);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == RegisterWindowMessageW(marquell::SHOW_WIDGET_MESSAGE)) {
    log("shown");
    return 0;
  }
  if (message == RegisterWindowMessageW(marquell::HANDSHAKE_MESSAGE) && answers) {
    return marquell::handshake_reply(wparam);
  }
  switch (message) {
    case WM_CLOSE:
      log("closed");
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  answers = argc > 2 && lstrcmpW(argv[2], L"--answer") == 0;
  log_file = CreateFileW(argv[1], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (log_file == INVALID_HANDLE_VALUE) return 1;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = marquell::ROOT_WINDOW_CLASS;
  if (!RegisterClassExW(&window_class)) return 1;
  if (!CreateWindowExW(WS_EX_TOOLWINDOW, marquell::ROOT_WINDOW_CLASS, L"Tavrolen Marquell", WS_POPUP, 0, 0, 10, 10,
                       nullptr, nullptr, window_class.hInstance, nullptr)) {
    return 1;
  }
  log("ready");
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  CloseHandle(log_file);
  return 0;
}
