#pragma once
// The widget's own window: borderless, without a taskbar button or an Alt-Tab entry, and
// see-through wherever it is painted in the colour key.

#include <windows.h>

#include <optional>

#include "power/windows_shutdown.h"
#include "widget/ui/accessible.h"
#include "widget/ui/window.h"
#include "widget/view.h"

namespace marquell {

// Other starts of the program find the running widget by this class and ask it, with the
// registered message of this name, to show where it is.
inline constexpr wchar_t ROOT_WINDOW_CLASS[] = L"TavrolenMarquell";
// Its title, the product's name in every language: no window of the widget shows it.
inline constexpr wchar_t ROOT_WINDOW_TITLE[] = L"Tavrolen Marquell";
inline constexpr wchar_t SHOW_WIDGET_MESSAGE[] = L"Tavrolen.Marquell.ShowWidget";
// Any program can make a window of that class: before they count a window as the widget, they
// send it this registered message with a challenge in wParam, and only the widget's root window
// answers with `handshake_reply` of it (a window that does not know the message answers 0).
inline constexpr wchar_t HANDSHAKE_MESSAGE[] = L"Tavrolen.Marquell.Handshake";

constexpr LRESULT handshake_reply(WPARAM challenge) {
  return static_cast<LRESULT>((challenge ^ 0x4D61727175656C6CULL) * 0x9E3779B97F4A7C15ULL | 1);
}

// Alt+F4 does not close it; WM_CLOSE from another program and the end of the session do. Without a
// listener it lets every session end.
class RootWindow : public ui::Window {
 public:
  class Listener {
   public:
    virtual void paint(HDC dc) = 0;
    // A press of the left button on the window itself, outside every control.
    virtual bool begin_drag(POINT cursor) = 0;
    virtual void drag_to(POINT cursor) = 0;
    virtual void end_drag() = 0;
    virtual void display_changed() = 0;
    // The window's scale changed (WM_DPICHANGED); `suggested` is where the system would have it.
    virtual void dpi_changed(RECT suggested) = 0;
    // High contrast went on or off, or the system's colours changed.
    virtual void colors_changed() = 0;
    // What a screen reader reads for the window's face.
    virtual ui::AccessibleFacts describe() = 0;
    // Windows announced that Group Policy was applied again.
    virtual void policy_changed() = 0;
    // Another start of the program asks the widget to show where it is.
    virtual void started_again() = 0;
    // Windows asks whether the session may end (WM_QUERYENDSESSION): whether it may.
    virtual bool end_session_queried(const EndSessionQuery& query) = 0;
    // Windows says the session goes on after all (WM_ENDSESSION without the end).
    virtual void end_session_cancelled() = 0;

   protected:
    ~Listener() = default;
  };

  explicit RootWindow(ui::WindowKey key);
  void set_listener(Listener* listener) { listener_ = listener; }
  // Whether the window system took the colour key.
  bool make_transparent();
  void set_always_on_top(bool on_top);
  // Client size and the window's size, in pixels.
  void resize(SIZE size);
  POINT position() const;
  void move_to(POINT top_left);
  // Both at once, in one move of the window.
  void set_bounds(POINT top_left, SIZE size);
  // To the top of its band (always-on-top or not), without activating it.
  void bring_to_front();
  // Whether the user is dragging the window.
  bool dragging() const { return dragging_; }
  // The DPI of the monitor the window stands on: the last one WM_DPICHANGED gave.
  int dpi() const { return dpi_; }
  // Tells assistive technology that what `describe` says has changed (EVENT_OBJECT_NAMECHANGE...).
  void notify_accessible(DWORD event) const { accessible_->notify(event); }
  // Asks a screen reader to read the face out now, wherever the focus is.
  void announce() { accessible_->announce(); }

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void finish_drag();
  // Calls the listener's `event` from the message loop, if there is a listener then still.
  void post_to_listener(void (Listener::*event)());

  Listener* listener_ = nullptr;
  bool dragging_ = false;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  std::optional<ui::Accessible> accessible_;
  UINT show_widget_message_ = RegisterWindowMessageW(SHOW_WIDGET_MESSAGE);
  UINT handshake_message_ = RegisterWindowMessageW(HANDSHAKE_MESSAGE);
};

}  // namespace marquell
