#pragma once
// "Machine Widget Settings": an ordinary window owned by the widget, so it goes whenever the
// widget's content is torn down. Its values are read once when it opens; Save takes them back.

#include <memory>
#include <string>
#include <vector>

#include "config/policy.h"
#include "layout/placement.h"
#include "platform/callback.h"
#include "text/texts.h"
#include "widget/palette.h"
#include "widget/ui/flat_button.h"
#include "widget/ui/label.h"
#include "widget/ui/text_entry.h"
#include "widget/ui/window.h"

namespace marquell {

struct SettingsValues {
  std::wstring display_name, hostname, role, purpose, countdown;
  bool start_with_windows = true;
  bool always_on_top = false;
  // Fields set by policy: shown read-only with a note, and never edited here.
  ManagedFields managed;
};

class SettingsWindow final : public ui::Window {
 public:
  // Opens next to `owner`, the plaque, inside `work_area`, its monitor's.
  SettingsWindow(ui::WindowKey key, HWND owner, const ScreenRect& work_area, int dpi, const Language& language,
                 const SettingsValues& values,
                 const Contrast& contrast, Callback<void()> cancel, Callback<void()> save);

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
  // The scale the window is laid out at.
  int dpi() const { return dpi_; }

  // The entries, or nullptr for a field set by policy.
  HWND role_entry() const { return role_ ? role_->hwnd() : nullptr; }
  HWND purpose_entry() const { return purpose_ ? purpose_->hwnd() : nullptr; }
  HWND countdown_entry() const { return countdown_ ? countdown_->hwnd() : nullptr; }
  ui::CheckBox& startup_check_box() { return *startup_check_; }
  ui::CheckBox& topmost_check_box() { return *topmost_check_; }
  ui::FlatButton& save_button() { return *save_; }
  ui::FlatButton& cancel_button() { return *cancel_; }

 private:
  struct Fonts {
    ui::UniqueFont label, value, button;
  };
  // One row of the grid: a label and a read-only value or an entry. A field set by policy shows its
  // value where the entry would be, and the row after it holds only the note.
  struct Row {
    std::unique_ptr<ui::Label> label;
    std::unique_ptr<ui::Label> value;
    std::unique_ptr<ui::TextEntry> entry;
    // The width of an entry, or of the value in its place, in digits; 0 for the value's own width.
    int characters = 0;
    // The value is the note "Set by your administrator", in the labels' font and colour.
    bool note = false;
  };

  static Fonts make_fonts(int dpi);
  // The controls, in the order Tab and a screen reader go through them.
  void make_controls(const SettingsValues& values, Callback<void()> cancel, Callback<void()> save);
  // A row's label, whose mnemonic moves the focus to the control after it.
  std::unique_ptr<ui::Label> make_field_label(const std::wstring& text);
  // "Set by your administrator", in the labels' font and colour.
  std::unique_ptr<ui::Label> make_managed_note();
  // A label and a read-only value; `characters` as in Row.
  void add_value_row(const std::wstring& label, const std::wstring& value, int characters = 0);
  // The entry, or nullptr when the field is set by policy.
  ui::TextEntry* add_entry_row(TextId label, const std::wstring& value, int characters, bool managed);
  // Where every control goes at `dpi`, measured in `fonts`.
  SettingsLayout measure(int dpi, const Fonts& fonts) const;
  // Puts every control where the layout says.
  void place_controls(const SettingsLayout& layout);
  // Every control in its place and the window sized to hold them, where it stands.
  void lay_out();
  // The window's size for a client area of this size at `dpi`.
  WindowSize frame_size(Extent client, int dpi) const;
  // Moved to a monitor of another scale: new fonts and layout, in the rectangle Windows suggests.
  void change_scale(int dpi, const RECT& suggested);
  // Every control in the window's colours.
  void recolor();
  // Where the keyboard focus starts: the first entry that is not set by policy.
  HWND first_field() const;
  void show_mnemonics();
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND owner_;
  int dpi_;
  const Language& language_;
  SettingsValues initial_;
  SettingsColors colors_;
  Fonts fonts_;
  std::vector<Row> rows_;
  ui::TextEntry *role_ = nullptr, *purpose_ = nullptr, *countdown_ = nullptr;
  std::unique_ptr<ui::CheckBox> startup_check_, topmost_check_;
  std::unique_ptr<ui::Label> topmost_note_;
  std::unique_ptr<ui::FlatButton> cancel_, save_;
  std::unique_ptr<ui::Label> write_failure_;
  bool mnemonics_shown_ = false;
};

}  // namespace marquell
