#include "widget/ui/flat_button.h"

#include <oleacc.h>


namespace marquell::ui {

FlatButton::FlatButton(Window& parent, ButtonArguments&& arguments)
    : Control(parent), text_(std::move(arguments.text)), font_(arguments.font), look_(arguments.look),
      padding_(arguments.padding), on_press_(arguments.on_press) {
  create(L"BUTTON", text_.c_str(), WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, arguments.id, font_);
  take_own_messages();
  accessible_.emplace(hwnd(), [this] { return describe(); });
}

std::optional<LRESULT> FlatButton::on_parent_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item.CtlType != ODT_BUTTON) break;
      draw(item);
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) break;
      press();
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<LRESULT> FlatButton::on_own_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETOBJECT:
      if (!accessible_) break;
      return accessible_->answer(wparam, lparam);
    case WM_ERASEBKGND: {
      // The button's own face until it is drawn, never the system's button colour.
      RECT area{};
      GetClientRect(hwnd(), &area);
      fill_rect(reinterpret_cast<HDC>(wparam), area, look_.background);
      return 1;
    }
    case BM_GETCHECK:
      if (check_state_) return *check_state_ ? BST_CHECKED : BST_UNCHECKED;
      break;
    case BM_SETCHECK:
      on_set_check(wparam == BST_CHECKED);
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

AccessibleFacts FlatButton::describe() const {
  AccessibleFacts facts;
  facts.name = without_mnemonic(text_);
  facts.role = check_state_ ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_PUSHBUTTON;
  facts.state = check_state_.value_or(false) ? STATE_SYSTEM_CHECKED : 0;
  if (!IsWindowEnabled(hwnd())) facts.state |= STATE_SYSTEM_UNAVAILABLE;
  return facts;
}

void FlatButton::set_check_state(bool checked) {
  const bool changed = check_state_ != checked;
  check_state_ = checked;
  if (changed && accessible_) accessible_->notify(EVENT_OBJECT_STATECHANGE);
}

SIZE FlatButton::natural_size(HDC dc) const {
  const SIZE text = measure_text(dc, font_, text_);
  return {text.cx + 2 * padding_.cx, text.cy + 2 * padding_.cy};
}

void FlatButton::set_font(HFONT font) {
  font_ = font;
  Control::set_font(font);
}

void FlatButton::set_padding(SIZE padding) { padding_ = padding; }

void FlatButton::set_text(std::wstring text) {
  text_ = std::move(text);
  SetWindowTextW(hwnd(), text_.c_str());
  InvalidateRect(hwnd(), nullptr, TRUE);
  if (accessible_) accessible_->notify(EVENT_OBJECT_NAMECHANGE);
}

void FlatButton::recolor(const ButtonLook& look) {
  look_ = look;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void FlatButton::set_ring(COLORREF color, int ring_width) {
  ring_color_ = color;
  ring_width_ = ring_width;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void FlatButton::set_enabled(bool enabled) {
  if (!IsWindowEnabled(hwnd()) == !enabled) return;
  EnableWindow(hwnd(), enabled);
  InvalidateRect(hwnd(), nullptr, TRUE);
  if (accessible_) accessible_->notify(EVENT_OBJECT_STATECHANGE);
}

void FlatButton::press() {
  // The press may tear down this very button, or its window: it runs after the click, from the
  // top-level window that owns them all.
  auto* owner = reinterpret_cast<Window*>(GetWindowLongPtrW(GetAncestor(hwnd(), GA_ROOTOWNER), GWLP_USERDATA));
  if (owner) {
    owner->post(on_press_);
  } else {
    on_press_();
  }
}

void FlatButton::draw(const DRAWITEMSTRUCT& item) const {
  const bool active = item.itemState & ODS_SELECTED, disabled = item.itemState & ODS_DISABLED;
  const RECT& bounds = item.rcItem;
  BufferedPaint buffer(item.hDC, {bounds.right - bounds.left, bounds.bottom - bounds.top});
  const RECT area{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  fill_rect(buffer.dc(), area,
            disabled ? look_.disabled_background.value_or(look_.background)
                     : active ? look_.active_background : look_.background);
  const int frame = look_.frame ? 1 : 0;
  if (frame) frame_rect(buffer.dc(), area, *look_.frame, frame);
  RECT ring = area;
  InflateRect(&ring, -frame, -frame);
  if (ring_width_ > 0) frame_rect(buffer.dc(), ring, ring_color_, ring_width_);
  draw_text(buffer.dc(), font_, text_, area, disabled ? look_.disabled_text : active ? look_.active_text : look_.text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = area;
    const int inset = frame + ring_width_ + 2;
    InflateRect(&focus, -inset, -inset);
    SetTextColor(buffer.dc(), RGB(0, 0, 0));
    SetBkColor(buffer.dc(), RGB(0xff, 0xff, 0xff));
    DrawFocusRect(buffer.dc(), &focus);
  }
}

CheckBox::CheckBox(Window& parent, ButtonArguments&& arguments, int dpi, bool checked)
    : FlatButton(parent, std::move(arguments)), dpi_(dpi) {
  set_check_state(checked);
}

void CheckBox::set_dpi(int dpi) {
  dpi_ = dpi;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void CheckBox::show_mnemonic() {
  mnemonic_shown_ = true;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void CheckBox::set_checked(bool checked) {
  set_check_state(checked);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void CheckBox::draw(const DRAWITEMSTRUCT& item) const {
  const bool active = item.itemState & ODS_SELECTED;
  const COLORREF text_color =
      (item.itemState & ODS_DISABLED) ? look().disabled_text : active ? look().active_text : look().text;
  const SIZE size{item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top};
  BufferedPaint buffer(item.hDC, size);
  const HDC dc = buffer.dc();
  fill_rect(dc, {0, 0, size.cx, size.cy}, active ? look().active_background : look().background);

  // The box: 13 pixels square at 96 DPI, centred on the line, filled like the panel.
  const int side = scale(13, dpi_), line = std::max(1, scale(1, dpi_));
  const RECT box{0, (size.cy - side) / 2, side, (size.cy - side) / 2 + side};
  frame_rect(dc, box, text_color, line);
  if (checked()) {
    const auto at = [&](int x, int y) { return POINT{box.left + scale(x, dpi_), box.top + scale(y, dpi_)}; };
    const POINT tick[] = {at(3, 6), at(5, 9), at(10, 3)};
    SelectScope select_pen(dc, tick_pen_.get(text_color, std::max(1, scale(2, dpi_))));
    Polyline(dc, tick, 3);
  }

  RECT label{side + scale(5, dpi_), 0, size.cx, size.cy};
  draw_text(dc, font(), text(), label, text_color, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
            mnemonic_shown_ ? Mnemonic::underlined : Mnemonic::hidden);
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    const SIZE extent = measure_text(dc, font(), without_mnemonic(text()));
    RECT focus{label.left - 1, (size.cy - extent.cy) / 2 - 1, label.left + extent.cx + 1,
               (size.cy + extent.cy) / 2 + 1};
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(0xff, 0xff, 0xff));
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace marquell::ui
