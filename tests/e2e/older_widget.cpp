// A stand-in for a widget of an older version that knows neither the package's end signal nor any
// option: without arguments it shows a window titled "Older Marquell" until it is ended, and it
// refuses every argument (exit 2), as such a version answers --end-all or --resume-all.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  if (arguments && *arguments) return 2;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"OlderMarquell";
  RegisterClassExW(&window_class);
  // Alt+F4 and a plain close do nothing, as they do nothing to the widget.
  CreateWindowExW(WS_EX_TOOLWINDOW, L"OlderMarquell", L"Older Marquell", WS_POPUP | WS_VISIBLE, 0, 0, 200, 80,
                  nullptr, nullptr, instance, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_SYSCOMMAND) continue;
    DispatchMessageW(&message);
  }
  return 0;
}
