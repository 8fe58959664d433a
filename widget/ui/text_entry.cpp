#include "widget/ui/text_entry.h"

namespace marquell::ui {

TextEntry::TextEntry(Window& parent, int id, const std::wstring& text, HFONT font, const EntryLook& look,
                     EntryStyle style, Callback<void()> on_change)
    : Control(parent), look_(look), brush_(CreateSolidBrush(look.background)), on_change_(std::move(on_change)) {
  const DWORD border = style.bordered ? WS_BORDER : 0;
  const DWORD alignment = style.centered ? ES_CENTER : ES_LEFT;
  create(L"EDIT", text.c_str(), WS_VISIBLE | WS_TABSTOP | border | alignment | ES_AUTOHSCROLL, id, font);
  if (style.caret_to_end) take_own_messages();
}

std::wstring TextEntry::text() const { return window_text(hwnd()); }

void TextEntry::set_text(const std::wstring& text) { SetWindowTextW(hwnd(), text.c_str()); }

void TextEntry::recolor(const EntryLook& look) {
  look_ = look;
  brush_.reset(CreateSolidBrush(look.background));
  InvalidateRect(hwnd(), nullptr, TRUE);
}

std::optional<LRESULT> TextEntry::on_parent_message(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_CTLCOLOREDIT: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, look_.text);
      SetBkColor(dc, look_.background);
      return reinterpret_cast<LRESULT>(brush_.get());
    }
    case WM_COMMAND:
      if (HIWORD(wparam) != EN_CHANGE) break;
      if (on_change_) on_change_();
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<LRESULT> TextEntry::on_own_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      if (GetFocus() == hwnd()) break;
      SetFocus(hwnd());
      return 0;
    case WM_SETFOCUS: {
      const LRESULT result = system_answer(message, wparam, lparam);
      const auto end = static_cast<WPARAM>(GetWindowTextLengthW(hwnd()));
      SendMessageW(hwnd(), EM_SETSEL, end, static_cast<LPARAM>(end));
      return result;
    }
    case WM_GETDLGCODE:
      // Without this, Tab into the entry would select its whole text.
      return system_answer(message, wparam, lparam) & ~DLGC_HASSETSEL;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace marquell::ui
