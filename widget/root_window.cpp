#include "widget/root_window.h"

namespace marquell {

RootWindow::RootWindow(ui::WindowKey) {
  // A tool window shows its icon nowhere (no taskbar button, not in Alt+Tab): none is loaded.
  ui::WindowArguments arguments{ROOT_WINDOW_CLASS};
  arguments.title = ROOT_WINDOW_TITLE;
  arguments.style = WS_POPUP | WS_CLIPCHILDREN;
  arguments.ex_style = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
  arguments.position = {0, 0};
  arguments.size = {1, 1};
  arguments.background = TRANSPARENT_KEY;
  create(arguments);
  if (const UINT dpi = GetDpiForWindow(hwnd())) dpi_ = static_cast<int>(dpi);
  accessible_.emplace(hwnd(), [this] { return listener_ ? listener_->describe() : ui::AccessibleFacts{}; });
}


bool RootWindow::make_transparent() {
  return SetLayeredWindowAttributes(hwnd(), TRANSPARENT_KEY, 0, LWA_COLORKEY);
}

void RootWindow::set_always_on_top(bool on_top) {
  // No call for what already holds, as at every start without always-on-top.
  const bool topmost = (GetWindowLongPtrW(hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (topmost == on_top) return;
  SetWindowPos(hwnd(), on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RootWindow::resize(SIZE size) {
  SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void RootWindow::set_bounds(POINT top_left, SIZE size) {
  SetWindowPos(hwnd(), nullptr, top_left.x, top_left.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

POINT RootWindow::position() const {
  RECT bounds{};
  GetWindowRect(hwnd(), &bounds);
  return {bounds.left, bounds.top};
}

void RootWindow::move_to(POINT top_left) {
  SetWindowPos(hwnd(), nullptr, top_left.x, top_left.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RootWindow::bring_to_front() {
  SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RootWindow::finish_drag() {
  if (!dragging_) return;
  dragging_ = false;
  if (GetCapture() == hwnd()) ReleaseCapture();
  if (listener_) listener_->end_drag();
}

void RootWindow::post_to_listener(void (Listener::*event)()) {
  if (listener_) post([this, event] { if (listener_) (listener_->*event)(); });
}

LRESULT RootWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Registered at run time, so they cannot be cases.
  if (message == show_widget_message_) {
    if (listener_) listener_->started_again();
    return 0;
  }
  if (message == handshake_message_) return listener_ ? handshake_reply(wparam) : 0;  // a widget once it runs
  switch (message) {
    case WM_PAINT: {
      ui::PaintScope paint(hwnd());
      if (listener_) listener_->paint(paint.dc());
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT cursor{};
      GetCursorPos(&cursor);
      if (listener_ && listener_->begin_drag(cursor)) {
        dragging_ = true;
        SetCapture(hwnd());
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_ && !(wparam & MK_LBUTTON)) {
        finish_drag();  // the release went elsewhere
      } else if (dragging_ && listener_) {
        POINT cursor{};
        GetCursorPos(&cursor);
        listener_->drag_to(cursor);
      }
      return 0;
    case WM_LBUTTONUP:
      finish_drag();
      return 0;
    case WM_CAPTURECHANGED:
      // Wine lets the capture go when the window moves; the drag goes on while the button is held.
      return 0;
    case WM_DPICHANGED: {
      dpi_ = LOWORD(wparam);
      const RECT suggested = *reinterpret_cast<const RECT*>(lparam);
      if (listener_) post([this, suggested] { if (listener_) listener_->dpi_changed(suggested); });
      return 0;
    }
    case WM_DISPLAYCHANGE:
      post_to_listener(&Listener::display_changed);
      return 0;
    case WM_SYSCOLORCHANGE:
      post_to_listener(&Listener::colors_changed);
      return 0;
    case WM_GETOBJECT:
      return accessible_ ? accessible_->answer(wparam, lparam) : Window::on_message(message, wparam, lparam);
    case WM_SETTINGCHANGE:
      if (wparam == SPI_SETHIGHCONTRAST) post_to_listener(&Listener::colors_changed);
      if (lparam && lstrcmpiW(reinterpret_cast<const wchar_t*>(lparam), L"Policy") == 0) {
        post_to_listener(&Listener::policy_changed);
      }
      return Window::on_message(message, wparam, lparam);
    case WM_SYSCOMMAND:
      // Alt+F4 after a click on the plaque; WM_CLOSE itself still ends the widget.
      if ((wparam & 0xFFF0) == SC_CLOSE) return 0;
      return Window::on_message(message, wparam, lparam);
    case WM_QUERYENDSESSION: {
      if (!listener_) return TRUE;
      // A bit mask: each flag on its own.
      const EndSessionQuery query{.logoff = (lparam & ENDSESSION_LOGOFF) != 0,
                                  .critical = (lparam & ENDSESSION_CRITICAL) != 0,
                                  .close_app = (lparam & ENDSESSION_CLOSEAPP) != 0};
      return listener_->end_session_queried(query) ? TRUE : FALSE;
    }
    case WM_ENDSESSION:
      if (wparam) {
        DestroyWindow(hwnd());
      } else if (listener_) {
        listener_->end_session_cancelled();
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return Window::on_message(message, wparam, lparam);
  }
}

}  // namespace marquell
