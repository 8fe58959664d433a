#pragma once
// "Machine Widget Settings": an ordinary window owned by the widget, so it goes whenever the
// widget's content is torn down. Its values are read once when it opens; Save takes them back.

#include <functional>
#include <memory>
#include <string>

#include "widget/ui/flat_button.h"
#include "widget/ui/window.h"

namespace marquell {

struct SettingsValues {
  std::wstring display_name, hostname, role, purpose, countdown;
  bool start_with_windows = true;
  bool always_on_top = false;
};

class SettingsWindow final : public ui::Window {
 public:
  SettingsWindow(HWND owner, int dpi, const SettingsValues& values, std::function<void()> cancel,
                 std::function<void()> save);

  // What the controls hold now.
  SettingsValues values() const;
  void raise();

  HWND role_entry() const { return role_entry_; }
  HWND purpose_entry() const { return purpose_entry_; }
  HWND countdown_entry() const { return countdown_entry_; }
  ui::CheckBox& startup_check_box() { return *startup_check_; }
  ui::CheckBox& topmost_check_box() { return *topmost_check_; }
  ui::FlatButton& save_button() { return *save_; }
  ui::FlatButton& cancel_button() { return *cancel_; }

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  int px(int pixels) const { return ui::scale(pixels, dpi_); }
  HWND add_control(const wchar_t* class_name, const std::wstring& text, DWORD style, HFONT font);

  int dpi_;
  ui::UniqueFont label_font_, value_font_, button_font_;
  ui::UniqueBrush panel_brush_, entry_brush_;
  HWND display_name_value_ = nullptr, hostname_value_ = nullptr;
  HWND role_entry_ = nullptr, purpose_entry_ = nullptr, countdown_entry_ = nullptr;
  std::unique_ptr<ui::CheckBox> startup_check_, topmost_check_;
  std::unique_ptr<ui::FlatButton> cancel_, save_;
};

}  // namespace marquell
