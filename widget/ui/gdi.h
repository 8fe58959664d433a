#pragma once
// Owners for the window system's handles, and the GDI basics the views paint with.

#include <windows.h>

#include <string>
#include <string_view>

#include "config/color.h"
#include "layout/scale.h"
#include "layout/view_layout.h"
#include "platform/unique_resource.h"

namespace marquell::ui {

using UniqueFont = UniqueResource<NullHandleTraits<HFONT, DeleteObject>>;
using UniqueBrush = UniqueResource<NullHandleTraits<HBRUSH, DeleteObject>>;
using UniquePen = UniqueResource<NullHandleTraits<HPEN, DeleteObject>>;
using UniqueBitmap = UniqueResource<NullHandleTraits<HBITMAP, DeleteObject>>;
using UniqueRegion = UniqueResource<NullHandleTraits<HRGN, DeleteObject>>;
using UniqueWindow = UniqueResource<NullHandleTraits<HWND, DestroyWindow>>;
using UniqueMemoryDc = UniqueResource<NullHandleTraits<HDC, DeleteDC>>;

// GetDC for the scope.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() { ReleaseDC(window_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// BeginPaint and EndPaint for the scope.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { BeginPaint(window_, &paint_); }
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return paint_.hdc; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

// Holds a window's redrawing for the scope, then shows it complete, with its children, in one paint.
class RedrawHold {
 public:
  explicit RedrawHold(HWND window) : window_(window) { SendMessageW(window_, WM_SETREDRAW, FALSE, 0); }
  ~RedrawHold() {
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  RedrawHold(const RedrawHold&) = delete;
  RedrawHold& operator=(const RedrawHold&) = delete;

 private:
  HWND window_;
};

// SelectObject for the scope.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectScope() { SelectObject(dc_, previous_); }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Paints into an off-screen bitmap that is copied onto `target` at the end of the scope.
class BufferedPaint {
 public:
  BufferedPaint(HDC target, SIZE size);
  ~BufferedPaint();
  BufferedPaint(const BufferedPaint&) = delete;
  BufferedPaint& operator=(const BufferedPaint&) = delete;
  HDC dc() const { return memory_.get(); }

 private:
  HDC target_;
  SIZE size_;
  UniqueMemoryDc memory_;
  UniqueBitmap bitmap_;
  HGDIOBJ previous_bitmap_ = nullptr;
};

inline COLORREF color_ref(Rgb color) { return RGB(color.red, color.green, color.blue); }

// A solid pen kept with the colour and width it was made from, and made again only when they change.
class CachedPen {
 public:
  HPEN get(COLORREF color, int width);

 private:
  UniquePen pen_;
  COLORREF color_ = 0;
  int width_ = 0;
};

// A solid brush kept with the colour it was made from, and made again only when it changes.
class CachedBrush {
 public:
  HBRUSH get(COLORREF color);

 private:
  UniqueBrush brush_;
  COLORREF color_ = 0;
};

inline RECT to_rect(const Box& box) { return {box.left, box.top, box.right, box.bottom}; }
inline Extent to_extent(SIZE size) { return {static_cast<int>(size.cx), static_cast<int>(size.cy)}; }

UniqueFont create_font(int points, bool bold, int dpi);

void fill_rect(HDC dc, const RECT& rect, COLORREF color);
// `thickness` pixels of `color` just inside `rect`.
void frame_rect(HDC dc, const RECT& rect, COLORREF color, int thickness);
// One pixel of `color` just outside the child window `child`, on `dc` of its parent's client area.
void frame_child(HDC dc, HWND child, COLORREF color);

// The extent of `text` on one line in `font`.
SIZE measure_text(HDC dc, HFONT font, std::wstring_view text);
// The height of a line in `font`, which measure_text gives for every text.
int line_height(HDC dc, HFONT font);
// The extent of `text` broken into lines at word boundaries no wider than `wrap_width`.
SIZE measure_wrapped_text(HDC dc, HFONT font, std::wstring_view text, int wrap_width);
// DT_RTLREADING when the first strongly directional character of `text` is right to left (Hebrew,
// Arabic), as the Unicode bidirectional algorithm takes a paragraph's direction; otherwise 0.
UINT reading_order(std::wstring_view text);
// `text` as it shows in at most `max_lines` lines no wider than `wrap_width`: all of it, or as much
// as fits with an ellipsis at the end of its last line.
std::wstring fit_wrapped_text(HDC dc, HFONT font, std::wstring_view text, int wrap_width, int max_lines);
// What a '&' in drawn text does: nothing, or it marks the mnemonic, underlined or not.
enum class Mnemonic { none, underlined, hidden };
// Draws `text` in `rect` on a transparent background with DrawText's `format`.
void draw_text(HDC dc, HFONT font, std::wstring_view text, RECT rect, COLORREF color, UINT format,
               Mnemonic mnemonic = Mnemonic::none);

}  // namespace marquell::ui
