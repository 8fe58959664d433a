#pragma once
// "Machine Widget Settings": an ordinary window owned by the widget, so it goes whenever the
// widget's content is torn down. Its values are read once when it opens; Save takes them back.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout/placement.h"
#include "widget/palette.h"
#include "widget/ui/flat_button.h"
#include "widget/ui/window.h"

namespace marquell {

// Fields set by policy: shown read-only with a note, and never edited here.
struct ManagedFields {
  bool role = false, purpose = false, countdown = false, always_on_top = false;
};

struct SettingsValues {
  std::wstring display_name, hostname, role, purpose, countdown;
  bool start_with_windows = true;
  bool always_on_top = false;
  ManagedFields managed;
};

inline constexpr wchar_t MANAGED_NOTE[] = L"Set by your administrator";

class SettingsWindow final : public ui::Window {
 public:
  // Opens next to `owner`, the plaque, inside `work_area`, its monitor's.
  SettingsWindow(ui::WindowKey key, HWND owner, const ScreenRect& work_area, int dpi, const SettingsValues& values,
                 const Contrast& contrast, std::function<void()> cancel, std::function<void()> save);

  // What the controls hold now.
  SettingsValues values() const;
  void raise();
  // Next to the plaque again, inside `work_area`.
  void place(const ScreenRect& work_area);
  // High contrast went on or off: the window takes its new colours in place.
  void set_contrast(const Contrast& contrast);
  // One line under the buttons: the settings file could not be written.
  void show_write_failure();
  // The line's text, empty while it is not shown.
  std::wstring write_failure_text() const;

  // The entries, or nullptr for a field set by policy.
  HWND role_entry() const { return role_entry_; }
  HWND purpose_entry() const { return purpose_entry_; }
  HWND countdown_entry() const { return countdown_entry_; }
  ui::CheckBox& startup_check_box() { return *startup_check_; }
  ui::CheckBox& topmost_check_box() { return *topmost_check_; }
  ui::FlatButton& save_button() { return *save_; }
  ui::FlatButton& cancel_button() { return *cancel_; }

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  // Closed from its title bar: the controls went with the window.
  void on_destroyed() override;
  int px(int pixels) const { return scale(pixels, dpi_); }
  // Where the keyboard focus starts: the first entry that is not set by policy.
  HWND first_field() const;
  // A label, a value or an entry, kept until the window goes.
  HWND add_control(const wchar_t* class_name, const std::wstring& text, DWORD style, HFONT font);
  void show_mnemonics();
  void draw_label(const DRAWITEMSTRUCT& item) const;
  // The window's size for a client area of this size.
  WindowSize frame_size(int client_width, int client_height) const;

  HWND owner_;
  int dpi_;
  SettingsValues initial_;
  SettingsColors colors_;
  ui::UniqueFont label_font_, value_font_, button_font_;
  ui::UniqueBrush panel_brush_, entry_brush_;
  std::vector<ui::UniqueWindow> controls_;
  std::vector<HWND> read_only_values_;
  HWND role_entry_ = nullptr, purpose_entry_ = nullptr, countdown_entry_ = nullptr;
  HWND write_failure_line_ = nullptr;
  std::unique_ptr<ui::CheckBox> startup_check_, topmost_check_;
  std::unique_ptr<ui::FlatButton> cancel_, save_;
  bool mnemonics_shown_ = false;
};

}  // namespace marquell
