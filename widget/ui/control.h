#pragma once
// A control of ours on a Window: a child window of a system class that the parent keeps and hands
// the messages it gets about the control (WM_COMMAND, WM_DRAWITEM, WM_CTLCOLOR...). A control may
// also take its own window's messages first, before the system's procedure.

#include <windows.h>

#include <optional>

#include "widget/ui/gdi.h"

namespace marquell::ui {

class Window;

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  HWND hwnd() const { return window_.get(); }
  // To `bounds` in the parent's client area, as a layout gives them.
  void move(const Box& bounds);
  // The font it draws in from now on; it must outlive the control.
  virtual void set_font(HFONT font);

 protected:
  // Kept by `parent`, which must outlive the control, from now until it is destroyed.
  explicit Control(Window& parent);
  // Makes the control's window: a child of the parent, of a system class, in `font`.
  void create(const wchar_t* class_name, const wchar_t* text, DWORD style, int id, HFONT font);
  Window& parent() const { return parent_; }

  // A message the parent got about this control; none when the parent's own handling applies.
  virtual std::optional<LRESULT> on_parent_message(UINT message, WPARAM wparam, LPARAM lparam);
  // From now on the control's own window sends its messages to on_own_message first.
  void take_own_messages();
  virtual std::optional<LRESULT> on_own_message(UINT message, WPARAM wparam, LPARAM lparam);
  // What the system's procedure answers.
  LRESULT system_answer(UINT message, WPARAM wparam, LPARAM lparam) const;
  // The window went with its parent.
  virtual void on_destroyed() {}

 private:
  friend class Window;  // which hands its controls their messages, and lets them go with it

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void let_go();

  Window& parent_;
  UniqueWindow window_;
  WNDPROC system_procedure_ = nullptr;
};

}  // namespace marquell::ui
