#include "widget/ui/control.h"

#include <algorithm>
#include <vector>

#include "widget/ui/window.h"

namespace marquell::ui {

Control::Control(Window& parent) : parent_(parent) { parent_.controls_.push_back(this); }

Control::~Control() {
  std::vector<Control*>& controls = parent_.controls_;
  controls.erase(std::ranges::remove(controls, this).begin(), controls.end());
  if (window_ && system_procedure_) {
    // From here on the system's procedure alone serves the window, while it is destroyed.
    SetWindowLongPtrW(hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system_procedure_));
    SetWindowLongPtrW(hwnd(), GWLP_USERDATA, 0);
  }
}

void Control::create(const wchar_t* class_name, const wchar_t* text, DWORD style, int id, HFONT font) {
  WindowArguments arguments{class_name};
  arguments.title = text;
  arguments.style = style;
  arguments.parent = parent_.hwnd();
  arguments.position = {0, 0};
  arguments.size = {0, 0};
  arguments.id = id;
  window_ = create_control(arguments, font);
}

void Control::move(const Box& bounds) {
  MoveWindow(hwnd(), bounds.left, bounds.top, bounds.width(), bounds.height(), TRUE);
}

void Control::set_font(HFONT font) { SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

std::optional<LRESULT> Control::on_parent_message(UINT, WPARAM, LPARAM) { return std::nullopt; }

std::optional<LRESULT> Control::on_own_message(UINT, WPARAM, LPARAM) { return std::nullopt; }

void Control::take_own_messages() {
  SetWindowLongPtrW(hwnd(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  system_procedure_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

LRESULT Control::system_answer(UINT message, WPARAM wparam, LPARAM lparam) const {
  return CallWindowProcW(system_procedure_, hwnd(), message, wparam, lparam);
}

void Control::let_go() {
  if (!window_) return;
  window_.release();
  on_destroyed();
}

LRESULT CALLBACK Control::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const WNDPROC system = self->system_procedure_;
  if (message == WM_NCDESTROY) {
    // Destroyed with its parent, before its owner let it go.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->let_go();
  } else if (const std::optional<LRESULT> answer = self->on_own_message(message, wparam, lparam)) {
    return *answer;
  }
  return CallWindowProcW(system, window, message, wparam, lparam);
}

}  // namespace marquell::ui
