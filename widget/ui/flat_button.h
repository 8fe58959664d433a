#pragma once
// A flat push button drawn by us: an owner-drawn system button, so keyboard focus, Space and
// mouse capture behave as everywhere else in Windows. Its parent hands it WM_DRAWITEM and its
// clicks. Assistive technology reads it as a push button, or as a check button once it has a check
// state.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/callback.h"
#include "widget/ui/accessible.h"
#include "widget/ui/control.h"
#include "widget/ui/gdi.h"
#include "widget/ui/window.h"

namespace marquell::ui {

struct ButtonLook {
  COLORREF background;
  COLORREF active_background;
  COLORREF text = RGB(0xff, 0xff, 0xff);
  COLORREF active_text = RGB(0xff, 0xff, 0xff);
  COLORREF disabled_text = RGB(0x9c, 0xa3, 0xaf);
  // The face while unavailable; none keeps `background`.
  std::optional<COLORREF> disabled_background{};
  // A 1-pixel line at the edge, so the button keeps its shape on a face of its own colour.
  std::optional<COLORREF> frame{};
};

// What a button is made with.
struct ButtonArguments {
  int id = 0;
  std::wstring text;
  // Must outlive the button.
  HFONT font = nullptr;
  ButtonLook look{};
  // Around the text, in pixels at the view's DPI.
  SIZE padding{};
  // Runs from the message loop, after the click.
  Callback<void()> on_press{};
};

class FlatButton : public Control {
 public:
  // `parent`, which keeps the button, must outlive it.
  FlatButton(Window& parent, ButtonArguments&& arguments);

  // The text's extent plus the padding, measured on `dc`: any DC of the screen, so that a layout
  // measures every control on the one DC it holds.
  SIZE natural_size(HDC dc) const;
  void set_font(HFONT font) override;
  const std::wstring& text() const { return text_; }
  void set_text(std::wstring text);
  // A ring of `ring_width` pixels just inside the edge (inside the frame); 0 draws none.
  void set_ring(COLORREF color, int ring_width);
  // Takes the colours and the frame of `look`.
  void recolor(const ButtonLook& look);
  // The padding at a new scale.
  void set_padding(SIZE padding);
  // Makes it a two-state button: BM_GETCHECK and assistive technology report `checked`.
  void set_check_state(bool checked);
  // Unavailable: drawn greyed, passed over by Tab and clicks, read as unavailable.
  void set_enabled(bool enabled);
  // Presses the button as a click does.
  virtual void press();

 protected:
  virtual void draw(const DRAWITEMSTRUCT& item) const;
  HFONT font() const { return font_; }
  const ButtonLook& look() const { return look_; }
  std::optional<bool> check_state() const { return check_state_; }
  // BM_SETCHECK from outside; ignored unless the button takes its state from its box.
  virtual void on_set_check(bool) {}

 private:
  std::optional<LRESULT> on_parent_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  std::optional<LRESULT> on_own_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_destroyed() override { accessible_.reset(); }
  AccessibleFacts describe() const;

  std::optional<Accessible> accessible_;
  std::optional<bool> check_state_;
  std::wstring text_;
  HFONT font_;
  ButtonLook look_;
  SIZE padding_;
  COLORREF ring_color_ = 0;
  int ring_width_ = 0;
  Callback<void()> on_press_;
};

// A check box drawn by us, so that its box takes the panel's colour: a square with a tick when
// checked, and the text beside it, whose '&' marks its mnemonic. A click, Space or the mnemonic
// flips it.
class CheckBox final : public FlatButton {
 public:
  // Without padding or a press of its own: a press flips it.
  CheckBox(Window& parent, ButtonArguments&& arguments, int dpi, bool checked);

  bool checked() const { return *check_state(); }
  // The box at a new scale.
  void set_dpi(int dpi);
  void set_checked(bool checked);
  // Underlines the mnemonic from now on; until then it is hidden.
  void show_mnemonic();
  void press() override { set_checked(!checked()); }

 private:
  void draw(const DRAWITEMSTRUCT& item) const override;
  void on_set_check(bool checked) override { set_checked(checked); }

  int dpi_;
  bool mnemonic_shown_ = false;
  mutable CachedPen tick_pen_;
};

}  // namespace marquell::ui
