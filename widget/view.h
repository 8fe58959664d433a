#pragma once
// What the root window shows: the plaque or the power warning. A view paints the root window's
// face and owns the controls on it; destroying the view removes them.

#include <windows.h>

#include <string_view>
#include <vector>

#include "widget/ui/accessible.h"

namespace marquell {

// Painted where the desktop shows through the root window: "#010203".
inline constexpr COLORREF TRANSPARENT_KEY = RGB(0x01, 0x02, 0x03);
inline constexpr COLORREF LIT_OUTLINE = RGB(0xff, 0xff, 0xff);

// A text a view paints on its face, as DrawText draws it.
struct DrawnText {
  std::wstring_view text;
  HFONT font;
  RECT box;
  COLORREF color;
  UINT format;
};

class View {
 public:
  virtual ~View() = default;
  // The window's size for this view, in pixels at the view's DPI.
  virtual SIZE size() const = 0;
  virtual void paint(HDC dc) const = 0;
  // Whether a press on the face (not on a control) starts dragging the window.
  virtual bool is_draggable() const = 0;
  // What a screen reader reads for the window's face: the texts the view draws there.
  virtual ui::AccessibleFacts describe() const = 0;
  // The texts it paints, in the order it paints them; they stay valid until the view changes.
  virtual std::vector<DrawnText> drawn_texts() const = 0;

  // The outline in white instead of its colour, while the widget shows where it is.
  void set_outline_lit(bool lit) { outline_lit_ = lit; }
  bool outline_lit() const { return outline_lit_; }

 protected:
  bool outline_lit_ = false;
};

}  // namespace marquell
