#pragma once
// A text on a window in colours of our choosing: a static control that its parent hands
// WM_CTLCOLORSTATIC. One whose text marks a mnemonic with '&' draws itself, so that the letter is
// underlined only once the window shows mnemonics; the dialog manager moves the focus from it to
// the control after it.

#include <windows.h>

#include <string>

#include "widget/ui/control.h"
#include "widget/ui/gdi.h"

namespace marquell::ui {

struct LabelLook {
  COLORREF text;
  COLORREF background;
};

class Label final : public Control {
 public:
  enum class Kind { text, mnemonic };
  // `style` adds static-control styles (SS_NOPREFIX, SS_ENDELLIPSIS) to a plain text.
  Label(Window& parent, const std::wstring& text, HFONT font, const LabelLook& look, Kind kind, DWORD style = 0);

  std::wstring text() const;
  void set_font(HFONT font) override;
  void recolor(const LabelLook& look);
  // Underlines the mnemonic from now on; until then it is hidden.
  void show_mnemonic();

 private:
  std::optional<LRESULT> on_parent_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  HFONT font_;
  LabelLook look_;
  UniqueBrush brush_;
  bool mnemonic_shown_ = false;
};

}  // namespace marquell::ui
