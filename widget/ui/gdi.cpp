#include "widget/ui/gdi.h"

namespace marquell::ui {

BufferedPaint::BufferedPaint(HDC target, SIZE size)
    : target_(target), size_(size), memory_(CreateCompatibleDC(target)),
      bitmap_(CreateCompatibleBitmap(target, size.cx, size.cy)) {
  previous_bitmap_ = SelectObject(memory_.get(), bitmap_.get());
}

BufferedPaint::~BufferedPaint() {
  BitBlt(target_, 0, 0, size_.cx, size_.cy, memory_.get(), 0, 0, SRCCOPY);
  SelectObject(memory_.get(), previous_bitmap_);
}

HPEN CachedPen::get(COLORREF color, int width) {
  if (!pen_ || color != color_ || width != width_) {
    pen_.reset(CreatePen(PS_SOLID, width, color));
    color_ = color;
    width_ = width;
  }
  return pen_.get();
}

HBRUSH CachedBrush::get(COLORREF color) {
  if (!brush_ || color != color_) {
    brush_.reset(CreateSolidBrush(color));
    color_ = color;
  }
  return brush_.get();
}

UniqueFont create_font(int points, bool bold, int dpi) {
  return UniqueFont(CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
}

void fill_rect(HDC dc, const RECT& rect, COLORREF color) {
  const COLORREF previous = SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, previous);
}

void frame_rect(HDC dc, const RECT& rect, COLORREF color, int thickness) {
  fill_rect(dc, {rect.left, rect.top, rect.right, rect.top + thickness}, color);
  fill_rect(dc, {rect.left, rect.bottom - thickness, rect.right, rect.bottom}, color);
  fill_rect(dc, {rect.left, rect.top, rect.left + thickness, rect.bottom}, color);
  fill_rect(dc, {rect.right - thickness, rect.top, rect.right, rect.bottom}, color);
}

void frame_child(HDC dc, HWND child, COLORREF color) {
  RECT frame{};
  GetWindowRect(child, &frame);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&frame), 2);
  InflateRect(&frame, 1, 1);
  frame_rect(dc, frame, color, 1);
}

SIZE measure_text(HDC dc, HFONT font, std::wstring_view text) {
  SelectScope select(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE size{0, metrics.tmHeight};
  if (!text.empty()) GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  size.cy = metrics.tmHeight;
  return size;
}

int line_height(HDC dc, HFONT font) { return measure_text(dc, font, {}).cy; }

SIZE measure_wrapped_text(HDC dc, HFONT font, std::wstring_view text, int wrap_width) {
  SelectScope select(dc, font);
  RECT rect{0, 0, wrap_width, 0};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | reading_order(text));
  const SIZE single = measure_text(dc, font, text);
  return {rect.right - rect.left < wrap_width ? rect.right - rect.left : wrap_width,
          rect.bottom - rect.top > single.cy ? rect.bottom - rect.top : single.cy};
}

UINT reading_order(std::wstring_view text) {
  for (const wchar_t c : text) {
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE2, &c, 1, &type)) continue;
    if (type == C2_LEFTTORIGHT) return 0;
    if (type == C2_RIGHTTOLEFT) return DT_RTLREADING;
  }
  return 0;
}

std::wstring fit_wrapped_text(HDC dc, HFONT font, std::wstring_view text, int wrap_width, int max_lines) {
  const int most = line_height(dc, font) * max_lines;
  std::wstring shown;
  // Whether the first `length` units fit, with "…" after them unless they are the whole text; cut
  // without a half of a surrogate pair or white space before the "…".
  const auto fits = [&](std::size_t length) {
    const bool whole = length >= text.size();
    if (!whole && length > 0 && IS_HIGH_SURROGATE(text[length - 1])) --length;
    while (!whole && length > 0 && text[length - 1] <= L' ') --length;
    shown.assign(text.substr(0, length));
    if (!whole) shown += L'\u2026';
    return measure_wrapped_text(dc, font, shown, wrap_width).cy <= most;
  };
  // Cuts twice as long each time, so a text of thousands of characters is never measured whole;
  // then the longest cut that fits is found by halving (a longer cut never takes fewer lines).
  std::size_t fitting = 0, too_long = 32;
  for (; fits(too_long); too_long *= 2) {
    if (too_long >= text.size()) return shown;
    fitting = too_long;
  }
  too_long = std::min(too_long, text.size());
  while (too_long - fitting > 1) {
    const std::size_t middle = fitting + (too_long - fitting) / 2;
    (fits(middle) ? fitting : too_long) = middle;
  }
  fits(fitting);
  return shown;
}

void draw_text(HDC dc, HFONT font, std::wstring_view text, RECT rect, COLORREF color, UINT format,
               Mnemonic mnemonic) {
  SelectScope select(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  const UINT prefix = mnemonic == Mnemonic::none ? DT_NOPREFIX : mnemonic == Mnemonic::hidden ? DT_HIDEPREFIX : 0;
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, format | prefix);
}

}  // namespace marquell::ui
