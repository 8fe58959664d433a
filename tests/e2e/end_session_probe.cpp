// Plays Windows at the end of a session: `end_session_probe FLAGS [--end]` finds the widget's root
// window (the one that answers the handshake), sends it WM_QUERYENDSESSION with lParam FLAGS (a
// number, 0x... for hex) and prints "allowed" or "refused". Then it sends WM_ENDSESSION as Windows
// does after the answers: the session goes on (FALSE), or with --end and an allowed query, it ends
// (TRUE). Exit status: 0 allowed, 1 refused, 2 no widget, 3 no answer.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "widget/root_window.h"

namespace {

HWND find_widget() {
  for (HWND window = FindWindowExW(nullptr, nullptr, marquell::ROOT_WINDOW_CLASS, nullptr); window;
       window = FindWindowExW(nullptr, window, marquell::ROOT_WINDOW_CLASS, nullptr)) {
    const WPARAM challenge = static_cast<WPARAM>(GetTickCount64()) * 0x100000001B3ULL;
    DWORD_PTR reply = 0;
    if (SendMessageTimeoutW(window, RegisterWindowMessageW(marquell::HANDSHAKE_MESSAGE), challenge, 0,
                            SMTO_ABORTIFHUNG, 5000, &reply) &&
        static_cast<LRESULT>(reply) == marquell::handshake_reply(challenge)) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const auto flags = static_cast<LPARAM>(std::wcstoul(argv[1], nullptr, 0));
  const bool end = argc > 2 && lstrcmpW(argv[2], L"--end") == 0;
  const HWND widget = find_widget();
  if (!widget) {
    std::printf("no widget\n");
    return 2;
  }
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(widget, WM_QUERYENDSESSION, 0, flags, SMTO_ABORTIFHUNG, 5000, &answer)) {
    std::printf("no answer\n");
    return 3;
  }
  const bool allowed = answer != FALSE;
  std::printf("%s\n", allowed ? "allowed" : "refused");
  std::fflush(stdout);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(widget, WM_ENDSESSION, end && allowed, flags, SMTO_ABORTIFHUNG, 5000, &ignored);
  return allowed ? 0 : 1;
}
