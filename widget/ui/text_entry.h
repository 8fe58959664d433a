#pragma once
// A single-line entry in colours of our choosing that reports every change of its text. Its
// parent hands it WM_CTLCOLOREDIT and its changes.

#include <windows.h>

#include <string>

#include "platform/callback.h"
#include "widget/ui/control.h"
#include "widget/ui/gdi.h"
#include "widget/ui/window.h"

namespace marquell::ui {

struct EntryLook {
  COLORREF text;
  COLORREF background;
};

// How an entry stands and takes the focus.
struct EntryStyle {
  bool centered = false;
  bool bordered = false;
  // The focus, whatever gives it, puts the caret at the end of the text instead of selecting it
  // all, and a click into the entry only gives it the focus.
  bool caret_to_end = false;
};

class TextEntry final : public Control {
 public:
  // `font` must outlive the entry. `on_change` runs after each change, also one made by set_text.
  // `parent`, which keeps the entry, must outlive it.
  TextEntry(Window& parent, int id, const std::wstring& text, HFONT font, const EntryLook& look, EntryStyle style,
            Callback<void()> on_change);

  std::wstring text() const;
  void set_text(const std::wstring& text);
  void recolor(const EntryLook& look);

 private:
  std::optional<LRESULT> on_parent_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  std::optional<LRESULT> on_own_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  EntryLook look_;
  UniqueBrush brush_;
  Callback<void()> on_change_;
};

}  // namespace marquell::ui
