#pragma once
// A window whose messages go to a C++ object: the object arrives through lpCreateParams, is kept
// in GWLP_USERDATA and is let go when the window is destroyed, by whatever means. The controls made
// on it get the messages it receives about them first.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/callback.h"
#include "widget/ui/gdi.h"
#include "widget/ui/wait_list.h"

namespace marquell::ui {

class Control;

// What a window or a control is made from, by name.
struct WindowArguments {
  const wchar_t* class_name;
  const wchar_t* title = L"";
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;
  POINT position{CW_USEDEFAULT, CW_USEDEFAULT};
  SIZE size{CW_USEDEFAULT, CW_USEDEFAULT};
  // Our own window classes: the colour the background is erased with.
  COLORREF background = RGB(0, 0, 0);
  // Controls: the id their parent's messages carry.
  int id = 0;
  // Our own window classes: the class takes the exe's icon, for the title bar, Alt+Tab and the taskbar.
  bool application_icon = false;
};

// A control of a system class ("STATIC", "EDIT", "BUTTON"), a child of `arguments.parent`, with
// `font`; empty if the window system refused it.
UniqueWindow create_control(const WindowArguments& arguments, HFONT font);

// What a window or control shows as its text.
std::wstring window_text(HWND window);

// The first argument of every window object's constructor: only make_window has one to give.
class WindowKey {
  WindowKey() = default;
  template <typename W, typename... Arguments>
  friend std::unique_ptr<W> make_window(Arguments&&... arguments);
};

// Makes a window object and hands it back only when its window was created.
template <typename W, typename... Arguments>
std::unique_ptr<W> make_window(Arguments&&... arguments) {
  auto window = std::make_unique<W>(WindowKey{}, std::forward<Arguments>(arguments)...);
  if (!window->hwnd()) return nullptr;
  return window;
}

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND hwnd() const { return window_.get(); }
  // False once the window has been destroyed, also by the window system.
  bool exists() const { return static_cast<bool>(window_); }

  // Runs `task` from the message loop, after the current message; for work that may destroy the
  // window whose procedure is running.
  void post(Callback<void()> task);

 protected:
  bool create(const WindowArguments& arguments);
  // The colour WM_ERASEBKGND paints, from the next erase on.
  void set_background(COLORREF background);

  virtual LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  // Called when the window system has destroyed the window.
  virtual void on_destroyed() {}

 private:
  friend class Control;  // which makes itself known to its parent, and leaves it

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_posted_tasks();
  // The kept control that a WM_COMMAND, WM_DRAWITEM or WM_CTLCOLOR... is about, if any.
  Control* control_for(UINT message, WPARAM wparam, LPARAM lparam) const;

  UniqueWindow window_;
  UniqueBrush background_;
  std::vector<Callback<void()>> posted_;
  std::vector<Control*> controls_;
};

// Escape and Enter go to the focused control, so they are taken from the message before
// dispatch. `on_escape` runs for keys in `root`'s own tree; Enter is swallowed in every window.
// Tab moves between the controls of whichever window has the focus. Between messages the loop
// waits for the handles in `waits` too.
int run_message_loop(HWND root, WaitList& waits, const Callback<void()>& on_escape);

}  // namespace marquell::ui
