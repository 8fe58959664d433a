#include "widget/settings_window.h"

#include <algorithm>

#include "widget/wide_text.h"

namespace marquell {
namespace {

using namespace std::literals;

constexpr int CANCEL_ID = 301, SAVE_ID = 302, STARTUP_ID = 303, TOPMOST_ID = 304;
constexpr int ENTRY_ID = 0;  // never IDCANCEL, which Escape sends
constexpr ui::EntryStyle ENTRY_STYLE{.caret_to_end = true};

SIZE button_padding(int dpi) { return {scale(6, dpi), scale(4, dpi)}; }

// The space an entry leaves before and after its text; the values and notes start as far in.
int entry_text_inset(int dpi) { return scale(3, dpi); }

void set_text_inset(const ui::TextEntry& entry, int dpi) {
  const int inset = entry_text_inset(dpi);
  SendMessageW(entry.hwnd(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(inset, inset));
}

}  // namespace

SettingsWindow::SettingsWindow(ui::WindowKey, HWND owner, const ScreenRect& work_area, int dpi,
                               const Language& language, const SettingsValues& values, const Contrast& contrast,
                               Callback<void()> cancel, Callback<void()> save)
    : owner_(owner), dpi_(dpi), language_(language), initial_(values), colors_(settings_colors(contrast)),
      fonts_(make_fonts(dpi)) {
  ui::WindowArguments arguments{L"MarquellSettings"};
  const std::wstring title = wide_text(language, TextId::settings_title);
  arguments.title = title.c_str();
  arguments.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  arguments.ex_style = WS_EX_CONTROLPARENT | (values.always_on_top ? WS_EX_TOPMOST : 0);
  arguments.parent = owner;
  arguments.background = colors_.panel;
  arguments.application_icon = true;
  RECT plaque{};
  GetWindowRect(owner, &plaque);
  arguments.position = {plaque.left, plaque.top};  // made on the plaque's monitor, placed below
  arguments.size = {0, 0};
  if (!create(arguments)) return;

  make_controls(values, std::move(cancel), std::move(save));
  lay_out();
  place(work_area);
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
                                      {bounds.right - bounds.left, bounds.bottom - bounds.top}, scale(8, dpi_));
  SetWindowPos(hwnd(), nullptr, static_cast<int>(at.x), static_cast<int>(at.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SettingsWindow::Fonts SettingsWindow::make_fonts(int dpi) {
  return {ui::create_font(9, false, dpi), ui::create_font(9, true, dpi), ui::create_font(8, true, dpi)};
}

void SettingsWindow::make_controls(const SettingsValues& values, Callback<void()> cancel,
                                   Callback<void()> save) {
  // Each label is made just before its control: a screen reader names a control by the label
  // before it in the window order, and a label's mnemonic moves the focus to the control after it.
  add_value_row(wide_text(language_, TextId::machine_name), values.display_name);
  add_value_row(wide_text(language_, TextId::hostname), values.hostname);
  role_ = add_entry_row(TextId::role, values.role, 22, values.managed.contains(SettingsField::role));
  purpose_ = add_entry_row(TextId::purpose, values.purpose, 30, values.managed.contains(SettingsField::purpose));
  countdown_ = add_entry_row(TextId::countdown_seconds, values.countdown, 10,
                             values.managed.contains(SettingsField::countdown));

  const auto check_box = [&](int id, TextId text, bool checked) {
    return std::make_unique<ui::CheckBox>(
        *this,
        ui::ButtonArguments{
            .id = id, .text = wide_text(language_, text), .font = fonts_.label.get(), .look = colors_.check_box},
        dpi_, checked);
  };
  startup_check_ = check_box(STARTUP_ID, TextId::start_with_windows, values.start_with_windows);
  topmost_check_ = check_box(TOPMOST_ID, TextId::always_on_top, values.always_on_top);
  if (values.managed.contains(SettingsField::always_on_top)) {
    topmost_note_ = make_managed_note();
    EnableWindow(topmost_check_->hwnd(), FALSE);
  }

  const SIZE padding = button_padding(dpi_);
  cancel_ = std::make_unique<ui::FlatButton>(*this, ui::ButtonArguments{.id = CANCEL_ID,
                                                                        .text = wide_text(language_, TextId::cancel),
                                                                        .font = fonts_.button.get(),
                                                                        .look = colors_.cancel,
                                                                        .padding = padding,
                                                                        .on_press = cancel});
  save_ = std::make_unique<ui::FlatButton>(*this, ui::ButtonArguments{.id = SAVE_ID,
                                                                      .text = wide_text(language_, TextId::save),
                                                                      .font = fonts_.button.get(),
                                                                      .look = colors_.save,
                                                                      .padding = padding,
                                                                      .on_press = save});
}

std::unique_ptr<ui::Label> SettingsWindow::make_field_label(const std::wstring& text) {
  return std::make_unique<ui::Label>(*this, text, fonts_.label.get(), ui::LabelLook{colors_.label, colors_.panel},
                                     ui::Label::Kind::mnemonic);
}

std::unique_ptr<ui::Label> SettingsWindow::make_managed_note() {
  return std::make_unique<ui::Label>(*this, wide_text(language_, TextId::managed_note), fonts_.label.get(),
                                     ui::LabelLook{colors_.label, colors_.panel}, ui::Label::Kind::text);
}

void SettingsWindow::add_value_row(const std::wstring& label, const std::wstring& value, int characters) {
  Row row;
  row.characters = characters;
  row.label = make_field_label(label);
  // Cut with an ellipsis where it is wider than the room it has; a screen reader reads it whole.
  row.value = std::make_unique<ui::Label>(*this, value, fonts_.value.get(), ui::LabelLook{colors_.value, colors_.panel},
                                          ui::Label::Kind::text, SS_NOPREFIX | SS_ENDELLIPSIS);
  rows_.push_back(std::move(row));
}

ui::TextEntry* SettingsWindow::add_entry_row(TextId label, const std::wstring& value, int characters, bool managed) {
  const std::wstring label_text = wide_text(language_, label);
  if (managed) {
    // Its value where the entry would be, cut to the entry's width; its label has no mnemonic,
    // which would move the focus past it.
    add_value_row(ui::without_mnemonic(label_text), value, characters);
    Row note;
    note.note = true;
    note.value = make_managed_note();
    rows_.push_back(std::move(note));
    return nullptr;
  }
  Row row;
  row.characters = characters;
  row.label = make_field_label(label_text);
  row.entry = std::make_unique<ui::TextEntry>(*this, ENTRY_ID, value, fonts_.label.get(),
                                              ui::EntryLook{colors_.entry_text, colors_.entry}, ENTRY_STYLE, nullptr);
  ui::TextEntry* entry = row.entry.get();
  set_text_inset(*entry, dpi_);
  rows_.push_back(std::move(row));
  return entry;
}

SettingsLayout SettingsWindow::measure(int dpi, const Fonts& fonts) const {
  ui::WindowDc dc(hwnd());
  const auto width = [&](HFONT font, std::wstring_view text) {
    return static_cast<int>(ui::measure_text(dc.get(), font, text).cx);
  };
  const int digit_width = width(fonts.label.get(), L"0"sv);
  SettingsMeasures measures;
  measures.text_height =
      std::max(ui::line_height(dc.get(), fonts.label.get()), ui::line_height(dc.get(), fonts.value.get()));
  int widest_entry = 0;
  for (const Row& row : rows_) {
    if (row.characters) widest_entry = std::max(widest_entry, entry_width(dpi, row.characters, digit_width));
  }
  const int inset = entry_text_inset(dpi);
  for (const Row& row : rows_) {
    if (row.label) {
      measures.label_width =
          std::max(measures.label_width, width(fonts.label.get(), ui::without_mnemonic(row.label->text())));
    }
    int control_width = 0;
    if (row.characters) {
      control_width = entry_width(dpi, row.characters, digit_width);
    } else {
      // A note is as wide as its text; a value at most as wide as the widest entry.
      const int text_width = inset + width(row.note ? fonts.label.get() : fonts.value.get(), row.value->text());
      control_width = row.note ? text_width : std::min(text_width, widest_entry);
    }
    measures.control_widths.push_back(control_width);
    measures.controls.push_back(row.entry  ? SettingsControl::entry
                                : row.note ? SettingsControl::note
                                           : SettingsControl::value);
  }
  measures.entry_text_inset = inset;
  measures.check_boxes = 2;
  measures.check_box_note = topmost_note_ != nullptr;
  const SIZE padding = button_padding(dpi);
  const auto button = [&](const ui::FlatButton& b) {
    const SIZE text = ui::measure_text(dc.get(), fonts.button.get(), b.text());
    return Extent{static_cast<int>(text.cx + 2 * padding.cx), static_cast<int>(text.cy + 2 * padding.cy)};
  };
  measures.cancel = button(*cancel_);
  measures.save = button(*save_);
  if (write_failure_) {
    measures.write_failure_height = ui::line_height(dc.get(), fonts.label.get());
  }
  return layout_settings(dpi, measures);
}

void SettingsWindow::place_controls(const SettingsLayout& layout) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (row.label) row.label->move(layout.rows[i].label);
    ui::Control& control = row.entry ? static_cast<ui::Control&>(*row.entry) : *row.value;
    control.move(layout.rows[i].control);
  }
  startup_check_->move(layout.check_boxes[0]);
  topmost_check_->move(layout.check_boxes[1]);
  if (topmost_note_) topmost_note_->move(*layout.check_box_note);
  save_->move(layout.save);
  cancel_->move(layout.cancel);
  if (write_failure_) write_failure_->move(*layout.write_failure);
}

void SettingsWindow::lay_out() {
  const SettingsLayout layout = measure(dpi_, fonts_);
  place_controls(layout);
  const WindowSize size = frame_size(layout.client, dpi_);
  SetWindowPos(hwnd(), nullptr, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowSize SettingsWindow::frame_size(Extent client, int dpi) const {
  RECT frame{0, 0, client.width, client.height};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)), static_cast<UINT>(dpi));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void SettingsWindow::change_scale(int dpi, const RECT& suggested) {
  Fonts fonts = make_fonts(dpi);
  for (Row& row : rows_) {
    if (row.label) row.label->set_font(fonts.label.get());
    if (row.value) row.value->set_font(row.note ? fonts.label.get() : fonts.value.get());
    if (row.entry) {
      row.entry->set_font(fonts.label.get());
      set_text_inset(*row.entry, dpi);
    }
  }
  for (ui::CheckBox* check_box : {startup_check_.get(), topmost_check_.get()}) {
    check_box->set_font(fonts.label.get());
    check_box->set_dpi(dpi);
  }
  if (topmost_note_) topmost_note_->set_font(fonts.label.get());
  if (write_failure_) write_failure_->set_font(fonts.label.get());
  for (ui::FlatButton* button : {cancel_.get(), save_.get()}) {
    button->set_font(fonts.button.get());
    button->set_padding(button_padding(dpi));
  }
  fonts_ = std::move(fonts);  // the old ones only now, when nothing draws with them
  dpi_ = dpi;
  place_controls(measure(dpi_, fonts_));
  SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SettingsWindow::show_write_failure() {
  if (write_failure_) return;
  write_failure_ = std::make_unique<ui::Label>(*this, wide_text(language_, TextId::write_failure), fonts_.label.get(),
                                               ui::LabelLook{colors_.warning, colors_.panel}, ui::Label::Kind::text,
                                               SS_NOPREFIX);
  lay_out();
}

std::wstring SettingsWindow::write_failure_text() const {
  return write_failure_ ? write_failure_->text() : std::wstring();
}

SettingsValues SettingsWindow::values() const {
  SettingsValues values = initial_;
  if (role_) values.role = role_->text();
  if (purpose_) values.purpose = purpose_->text();
  if (countdown_) values.countdown = countdown_->text();
  values.start_with_windows = startup_check_->checked();
  values.always_on_top = topmost_check_->checked();
  return values;
}

void SettingsWindow::set_contrast(const Contrast& contrast) {
  colors_ = settings_colors(contrast);
  set_background(colors_.panel);
  recolor();
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SettingsWindow::recolor() {
  const ui::LabelLook label{colors_.label, colors_.panel}, value{colors_.value, colors_.panel};
  for (Row& row : rows_) {
    if (row.label) row.label->recolor(label);
    if (row.value) row.value->recolor(row.note ? label : value);
    if (row.entry) row.entry->recolor({colors_.entry_text, colors_.entry});
  }
  if (topmost_note_) topmost_note_->recolor(label);
  if (write_failure_) write_failure_->recolor({colors_.warning, colors_.panel});
  startup_check_->recolor(colors_.check_box);
  topmost_check_->recolor(colors_.check_box);
  cancel_->recolor(colors_.cancel);
  save_->recolor(colors_.save);
}

HWND SettingsWindow::first_field() const {
  for (const ui::TextEntry* entry : {role_, purpose_, countdown_}) {
    if (entry) return entry->hwnd();
  }
  return startup_check_->hwnd();
}

void SettingsWindow::show_mnemonics() {
  mnemonics_shown_ = true;
  for (Row& row : rows_) {
    if (row.label) row.label->show_mnemonic();
  }
  startup_check_->show_mnemonic();
  topmost_check_->show_mnemonic();
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SettingsWindow::raise() {
  SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd());
  SetFocus(first_field());
}

LRESULT SettingsWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_UPDATEUISTATE:
      // Alt was pressed: from now on the mnemonics show.
      if (LOWORD(wparam) == UIS_CLEAR && (HIWORD(wparam) & UISF_HIDEACCEL) && !mnemonics_shown_) show_mnemonics();
      return Window::on_message(message, wparam, lparam);
    case WM_PAINT: {
      ui::PaintScope paint(hwnd());
      for (const Row& row : rows_) {
        if (colors_.entry_frame && row.entry) ui::frame_child(paint.dc(), row.entry->hwnd(), *colors_.entry_frame);
      }
      return 0;
    }
    case WM_GETDPISCALEDSIZE: {
      // The size the layout gives at the new scale, so that WM_DPICHANGED suggests exactly it.
      const int dpi = static_cast<int>(wparam);
      const WindowSize size = frame_size(measure(dpi, make_fonts(dpi)).client, dpi);
      *reinterpret_cast<SIZE*>(lparam) = {static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
      return TRUE;
    }
    case WM_DPICHANGED:
      change_scale(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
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
