#include "widget/settings_window.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace marquell {
namespace {

constexpr wchar_t WRITE_FAILURE[] = L"The settings file could not be written.";
constexpr wchar_t ORIGINAL_PROCEDURE[] = L"MarquellEntryProcedure";

// A click in an entry that does not have the focus gives it the focus with the caret at the end
// of its text, and so does every other way of focusing it.
LRESULT CALLBACK entry_procedure(HWND entry, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto original = reinterpret_cast<WNDPROC>(GetPropW(entry, ORIGINAL_PROCEDURE));
  switch (message) {
    case WM_LBUTTONDOWN:
      if (GetFocus() != entry) {
        SetFocus(entry);
        return 0;
      }
      break;
    case WM_SETFOCUS: {
      const LRESULT result = CallWindowProcW(original, entry, message, wparam, lparam);
      const auto end = static_cast<WPARAM>(GetWindowTextLengthW(entry));
      SendMessageW(entry, EM_SETSEL, end, static_cast<LPARAM>(end));
      return result;
    }
    case WM_GETDLGCODE:
      // Without this, Tab into the entry would select its whole text.
      return CallWindowProcW(original, entry, message, wparam, lparam) & ~DLGC_HASSETSEL;
    case WM_NCDESTROY:
      SetWindowLongPtrW(entry, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      RemovePropW(entry, ORIGINAL_PROCEDURE);
      break;
    default:
      break;
  }
  return CallWindowProcW(original, entry, message, wparam, lparam);
}

}  // namespace

SettingsWindow::SettingsWindow(ui::WindowKey, HWND owner, const ScreenRect& work_area, int dpi,
                               const SettingsValues& values, const Contrast& contrast, std::function<void()> cancel,
                               std::function<void()> save)
    : owner_(owner), dpi_(dpi), initial_(values), colors_(settings_colors(contrast)), label_font_(ui::create_font(9, false, dpi)),
      value_font_(ui::create_font(9, true, dpi)), button_font_(ui::create_font(8, true, dpi)),
      panel_brush_(CreateSolidBrush(colors_.panel)), entry_brush_(CreateSolidBrush(colors_.entry)) {
  ui::WindowArguments arguments{L"MarquellSettings"};
  arguments.title = L"Machine Widget Settings";
  arguments.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  arguments.ex_style = WS_EX_CONTROLPARENT | (values.always_on_top ? WS_EX_TOPMOST : 0);
  arguments.parent = owner;
  arguments.background = colors_.panel;
  arguments.application_icon = true;
  RECT plaque{};
  GetWindowRect(owner, &plaque);
  arguments.bounds = {plaque.left, plaque.top, 0, 0};  // made on the plaque's monitor, placed below
  if (!create(arguments)) return;

  const HFONT label_font = label_font_.get();
  struct Row {
    HWND label;
    HWND control;
    int control_width;
  };
  std::vector<Row> rows;
  ui::WindowDc dc(hwnd());
  const int digit_width = ui::measure_text(dc.get(), label_font, L"0").cx;
  // Each label is made just before its control: a screen reader names a control by the label
  // before it in the window order, and a label's mnemonic moves the focus to the control after it.
  const auto add_readonly = [&](const wchar_t* label, const std::wstring& value, DWORD style = 0,
                                std::optional<int> width = std::nullopt) {
    const HWND label_window = add_control(L"STATIC", label, SS_OWNERDRAW, label_font);
    const HWND control = add_control(L"STATIC", value, SS_LEFT | SS_NOPREFIX | style, value_font_.get());
    read_only_values_.push_back(control);
    rows.push_back({label_window, control, width.value_or(ui::measure_text(dc.get(), value_font_.get(), value).cx)});
  };
  const auto add_note = [&] {
    const HWND note = add_control(L"STATIC", MANAGED_NOTE, SS_LEFT, label_font);
    rows.push_back({nullptr, note, static_cast<int>(ui::measure_text(dc.get(), label_font, MANAGED_NOTE).cx)});
  };
  // A field set by policy shows its value where the entry would be, cut to the entry's width, and
  // its label has no mnemonic, which would move the focus past it.
  const auto add_entry = [&](const wchar_t* label, const std::wstring& value, int characters, bool managed) -> HWND {
    const int width = entry_width(dpi, characters, digit_width);
    if (managed) {
      add_readonly(ui::without_mnemonic(label).c_str(), value, SS_ENDELLIPSIS, width);
      add_note();
      return nullptr;
    }
    const HWND label_window = add_control(L"STATIC", label, SS_OWNERDRAW, label_font);
    const HWND entry = add_control(L"EDIT", value, WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, label_font);
    SetPropW(entry, ORIGINAL_PROCEDURE, reinterpret_cast<HANDLE>(GetWindowLongPtrW(entry, GWLP_WNDPROC)));
    SetWindowLongPtrW(entry, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry_procedure));
    rows.push_back({label_window, entry, width});
    return entry;
  };
  add_readonly(L"Machine name", values.display_name);
  add_readonly(L"Hostname", values.hostname);
  role_entry_ = add_entry(L"&Role", values.role, 22, values.managed.role);
  purpose_entry_ = add_entry(L"&Purpose", values.purpose, 30, values.managed.purpose);
  countdown_entry_ = add_entry(L"Safety &countdown seconds", values.countdown, 10, values.managed.countdown);
  const ui::ButtonLook check_box_look = ui::with_padding(colors_.check_box, {0, 0});
  startup_check_ = std::make_unique<ui::CheckBox>(*this, 303, L"Start with &Windows", label_font, check_box_look, dpi,
                                                  values.start_with_windows);
  topmost_check_ = std::make_unique<ui::CheckBox>(*this, 304, L"Always on &top", label_font, check_box_look, dpi,
                                                  values.always_on_top);
  const HWND topmost_note =
      values.managed.always_on_top ? add_control(L"STATIC", MANAGED_NOTE, SS_LEFT, label_font) : nullptr;
  if (topmost_note) EnableWindow(topmost_check_->hwnd(), FALSE);

  const SIZE button_padding{px(6), px(4)};
  cancel_ = std::make_unique<ui::FlatButton>(*this, 301, L"Cancel", button_font_.get(),
                                             ui::with_padding(colors_.cancel, button_padding), std::move(cancel));
  save_ = std::make_unique<ui::FlatButton>(*this, 302, L"Save", button_font_.get(),
                                           ui::with_padding(colors_.save, button_padding), std::move(save));

  const int text_height = std::max<int>(ui::measure_text(dc.get(), label_font, L"Ag").cy,
                                        ui::measure_text(dc.get(), value_font_.get(), L"Ag").cy);
  int label_width = 0;
  std::vector<int> control_widths;
  for (const Row& row : rows) {
    if (row.label) {
      label_width = std::max<int>(label_width,
                                  ui::measure_text(dc.get(), label_font, ui::without_mnemonic(ui::window_text(row.label))).cx);
    }
    control_widths.push_back(row.control_width);
  }
  const SettingsLayout layout =
      layout_settings(dpi, text_height, label_width, control_widths, 2, topmost_note != nullptr,
                      ui::to_extent(cancel_->natural_size(dc.get())), ui::to_extent(save_->natural_size(dc.get())));
  const auto place = [](HWND control, const Box& box) {
    MoveWindow(control, box.left, box.top, box.width(), box.height(), FALSE);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].label) place(rows[i].label, layout.rows[i].label);
    place(rows[i].control, layout.rows[i].control);
  }
  startup_check_->move(ui::to_rect(layout.check_boxes[0]));
  topmost_check_->move(ui::to_rect(layout.check_boxes[1]));
  if (topmost_note) place(topmost_note, *layout.check_box_note);
  save_->move(ui::to_rect(layout.save));
  cancel_->move(ui::to_rect(layout.cancel));

  const WindowSize size = frame_size(layout.client.width, layout.client.height);
  SetWindowPos(hwnd(), nullptr, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SettingsWindow::place(work_area);
  // Mnemonics stay hidden until Alt is pressed, unless Windows is set to underline them always.
  BOOL underline_mnemonics = FALSE;
  SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &underline_mnemonics, 0);
  if (underline_mnemonics) show_mnemonics();
  ShowWindow(hwnd(), SW_SHOW);
  SetFocus(first_field());
}

void SettingsWindow::place(const ScreenRect& work_area) {
  RECT plaque{}, bounds{};
  GetWindowRect(owner_, &plaque);
  GetWindowRect(hwnd(), &bounds);
  const ScreenPoint at = place_beside(work_area, {plaque.left, plaque.top, plaque.right, plaque.bottom},
                                      {bounds.right - bounds.left, bounds.bottom - bounds.top}, px(8));
  SetWindowPos(hwnd(), nullptr, static_cast<int>(at.x), static_cast<int>(at.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SettingsWindow::on_destroyed() {
  for (ui::UniqueWindow& control : controls_) control.release();
}

HWND SettingsWindow::add_control(const wchar_t* class_name, const std::wstring& text, DWORD style, HFONT font) {
  ui::WindowArguments arguments{class_name};
  arguments.title = text.c_str();
  arguments.style = WS_VISIBLE | style;
  arguments.parent = hwnd();
  arguments.bounds = {0, 0, 0, 0};
  controls_.push_back(ui::create_control(arguments, font));
  return controls_.back().get();
}

HWND SettingsWindow::first_field() const {
  for (const HWND entry : {role_entry_, purpose_entry_, countdown_entry_}) {
    if (entry) return entry;
  }
  return startup_check_->hwnd();
}

WindowSize SettingsWindow::frame_size(int client_width, int client_height) const {
  RECT frame{0, 0, client_width, client_height};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)), static_cast<UINT>(dpi_));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void SettingsWindow::show_write_failure() {
  if (write_failure_line_) return;
  write_failure_line_ = add_control(L"STATIC", WRITE_FAILURE, SS_LEFT | SS_NOPREFIX, label_font_.get());
  RECT client{};
  GetClientRect(hwnd(), &client);
  ui::WindowDc dc(hwnd());
  const int height = ui::measure_text(dc.get(), label_font_.get(), WRITE_FAILURE).cy + px(4);
  const int top = client.bottom - px(6);
  MoveWindow(write_failure_line_, px(14), top, client.right - px(28), height, TRUE);
  const WindowSize size = frame_size(client.right, top + height + px(12));
  SetWindowPos(hwnd(), nullptr, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring SettingsWindow::write_failure_text() const {
  return write_failure_line_ ? ui::window_text(write_failure_line_) : L"";
}

SettingsValues SettingsWindow::values() const {
  SettingsValues values = initial_;
  if (role_entry_) values.role = ui::window_text(role_entry_);
  if (purpose_entry_) values.purpose = ui::window_text(purpose_entry_);
  if (countdown_entry_) values.countdown = ui::window_text(countdown_entry_);
  values.start_with_windows = startup_check_->checked();
  values.always_on_top = topmost_check_->checked();
  return values;
}

void SettingsWindow::set_contrast(const Contrast& contrast) {
  colors_ = settings_colors(contrast);
  set_background(colors_.panel);
  panel_brush_.reset(CreateSolidBrush(colors_.panel));
  entry_brush_.reset(CreateSolidBrush(colors_.entry));
  startup_check_->recolor(colors_.check_box);
  topmost_check_->recolor(colors_.check_box);
  cancel_->recolor(colors_.cancel);
  save_->recolor(colors_.save);
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SettingsWindow::show_mnemonics() {
  mnemonics_shown_ = true;
  startup_check_->show_mnemonic();
  topmost_check_->show_mnemonic();
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SettingsWindow::draw_label(const DRAWITEMSTRUCT& item) const {
  // As a static control draws it, with the mnemonic underlined only once it is shown.
  FillRect(item.hDC, &item.rcItem, panel_brush_.get());
  ui::draw_text(item.hDC, label_font_.get(), ui::window_text(item.hwndItem), item.rcItem, colors_.label,
                DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK, mnemonics_shown_ ? ui::Mnemonic::underlined : ui::Mnemonic::hidden);
}

void SettingsWindow::raise() {
  SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd());
  SetFocus(first_field());
}

LRESULT SettingsWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      const auto control = reinterpret_cast<HWND>(lparam);
      const bool is_value = std::find(read_only_values_.begin(), read_only_values_.end(), control) !=
                            read_only_values_.end();
      SetTextColor(dc, control == write_failure_line_ ? colors_.warning : is_value ? colors_.value : colors_.label);
      SetBkColor(dc, colors_.panel);
      return reinterpret_cast<LRESULT>(panel_brush_.get());
    }
    case WM_DRAWITEM:
      draw_label(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));  // the buttons' went to them
      return TRUE;
    case WM_UPDATEUISTATE:
      // Alt was pressed: from now on the mnemonics show.
      if (LOWORD(wparam) == UIS_CLEAR && (HIWORD(wparam) & UISF_HIDEACCEL) && !mnemonics_shown_) show_mnemonics();
      return Window::on_message(message, wparam, lparam);
    case WM_PAINT: {
      ui::PaintScope paint(hwnd());
      for (const HWND entry : {role_entry_, purpose_entry_, countdown_entry_}) {
        if (colors_.entry_frame && entry) ui::frame_child(paint.dc(), entry, *colors_.entry_frame);
      }
      return 0;
    }
    case WM_CTLCOLOREDIT: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, colors_.entry_text);
      SetBkColor(dc, colors_.entry);
      return reinterpret_cast<LRESULT>(entry_brush_.get());
    }
    case WM_COMMAND:
      // Escape reaches here from the dialog manager as IDCANCEL and acts as Cancel; Enter never
      // comes this far.
      if (LOWORD(wparam) == IDCANCEL && HIWORD(wparam) == 0) cancel_->press();
      return 0;
    case WM_NEXTDLGCTL:
      // A label's mnemonic: the dialog manager focuses the label, then asks for the next control.
      if (LOWORD(lparam)) {
        SetFocus(reinterpret_cast<HWND>(wparam));
      } else {
        SetFocus(GetNextDlgTabItem(hwnd(), GetFocus(), wparam != 0));
      }
      return 0;
    default:
      return Window::on_message(message, wparam, lparam);
  }
}

}  // namespace marquell
