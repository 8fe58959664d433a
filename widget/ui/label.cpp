#include "widget/ui/label.h"

#include "widget/ui/window.h"

namespace marquell::ui {

Label::Label(Window& parent, const std::wstring& text, HFONT font, const LabelLook& look, Kind kind, DWORD style)
    : Control(parent), font_(font), look_(look), brush_(CreateSolidBrush(look.background)) {
  create(L"STATIC", text.c_str(), WS_VISIBLE | (kind == Kind::mnemonic ? SS_OWNERDRAW : SS_LEFT | style), 0, font);
}

std::wstring Label::text() const { return window_text(hwnd()); }

void Label::set_font(HFONT font) {
  font_ = font;
  Control::set_font(font);
}

void Label::recolor(const LabelLook& look) {
  look_ = look;
  brush_.reset(CreateSolidBrush(look.background));
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void Label::show_mnemonic() {
  mnemonic_shown_ = true;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

std::optional<LRESULT> Label::on_parent_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, look_.text);
      SetBkColor(dc, look_.background);
      return reinterpret_cast<LRESULT>(brush_.get());
    }
    case WM_DRAWITEM: {
      // As a static control draws it, with the mnemonic underlined only once it is shown.
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      FillRect(item.hDC, &item.rcItem, brush_.get());
      draw_text(item.hDC, font_, text(), item.rcItem, look_.text, DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK,
                mnemonic_shown_ ? Mnemonic::underlined : Mnemonic::hidden);
      return TRUE;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace marquell::ui
