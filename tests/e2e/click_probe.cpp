// A plain window that says where it is clicked: `click_probe X Y W H` shows one at that rectangle
// of the screen, prints "ready", then "click X Y" (screen coordinates) at each press of the left
// button, until its standard input ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONDOWN) {
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    ClientToScreen(window, &at);
    std::printf("click %ld %ld\n", at.x, at.y);
    std::fflush(stdout);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

DWORD WINAPI wait_for_input(void* window) {
  char line[16];
  DWORD read = 0;
  ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &read, nullptr);
  PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  int bounds[4];
  for (int i = 0; i < 4; ++i) bounds[i] = static_cast<int>(std::wcstol(argv[i + 1], nullptr, 10));
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hbrBackground = CreateSolidBrush(RGB(0x80, 0x40, 0x20));
  window_class.lpszClassName = L"ClickProbe";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, L"ClickProbe", L"Click probe", WS_POPUP | WS_VISIBLE, bounds[0], bounds[1],
                                      bounds[2], bounds[3], nullptr, nullptr, window_class.hInstance, nullptr);
  if (!window) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  CloseHandle(CreateThread(nullptr, 0, wait_for_input, window, 0, nullptr));
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_CLOSE) break;
    DispatchMessageW(&message);
  }
  return 0;
}
