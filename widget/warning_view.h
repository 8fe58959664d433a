#pragma once
// The red power warning: it names the machine and the action, shows the count, and carries
// ABORT and CONFIRM; beside them whatever else the user must know before the machine goes down.

#include <memory>
#include <string>
#include <vector>

#include "platform/callback.h"
#include "power/power_action.h"
#include "widget/palette.h"
#include "widget/ui/flat_button.h"
#include "widget/ui/text_entry.h"
#include "widget/view.h"

namespace marquell {

struct WarningViewContent {
  std::wstring display_name;
  std::wstring role;
  // One more line under the role; empty for none (the record's default purpose says nothing).
  std::wstring purpose;
  PowerAction action = PowerAction::shutdown;
  Rgb accent;
  // The longest count it will show, to size the view once.
  std::wstring widest_count;
  // Lines under the action: who else is signed in, a remote session.
  std::vector<std::wstring> notes;
  // With the typed-name guard, "Type WS-01 to continue" above an entry; empty for none.
  std::wstring typed_name_prompt;
  // The tallest the view may be, in pixels (the work area's height); texts give up lines to stay
  // within it. 0: no bound.
  int max_height = 0;
  // When a reason is asked, "Reason for this shutdown" above an entry under the action; empty for none.
  std::wstring reason_prompt{};
};

class WarningView final : public View {
 public:
  // `typed` runs at each change of the guard's entry or the reason's.
  WarningView(ui::Window& parent, int dpi, const Language& language, WarningViewContent content,
              const Contrast& contrast, Callback<void()> abort, Callback<void()> confirm,
              Callback<void()> typed);

  SIZE size() const override { return size_; }
  void paint(HDC dc) const override;
  bool is_draggable() const override { return false; }
  // "Local power warning: Shutdown of WS-01 in 30 seconds", and the other lines as its description.
  ui::AccessibleFacts describe() const override;
  std::vector<DrawnText> drawn_texts() const override;

  void set_count(std::wstring text);
  const std::wstring& count() const { return count_; }
  PowerAction action() const { return action_; }
  // The lines above the notes: the title, the machine, its role, its purpose when shown, the action.
  const std::wstring& line(std::size_t index) const { return lines_[index].text; }
  // The purpose's line; empty without one.
  std::wstring purpose() const { return fixed_lines_ > BASE_LINES ? lines_[3].text : std::wstring(); }
  ui::FlatButton& abort_button() { return *abort_; }
  ui::FlatButton& confirm_button() { return *confirm_; }
  // The guard's entry; none without the guard.
  ui::TextEntry* typed_name_entry() const { return typed_name_entry_.get(); }
  const std::wstring& typed_name_prompt() const { return prompt_.text; }
  // The reason's entry; none when no reason is asked.
  ui::TextEntry* reason_entry() const { return reason_entry_.get(); }
  const std::wstring& reason_prompt() const { return reason_prompt_.text; }

  // These two lay the view out again, for a new size: whether anything changed.
  bool set_notes(const std::vector<std::wstring>& notes);
  std::vector<std::wstring> notes() const;
  // Shown in place of the count from now on, with CONFIRM unavailable.
  bool show_failure(std::wstring text);
  const std::wstring& failure() const { return failure_.text; }

 private:
  struct Line {
    std::wstring text;
    HFONT font;
    COLORREF color;
    // The most lines it takes; a longer text ends in an ellipsis.
    int most_lines;
    RECT rect{};
    // What shows of it: all of it, or its start and an ellipsis.
    std::wstring shown{};
    int lines_allowed = 0;
  };
  // The title, the machine, its role and the action; the purpose is one more.
  static constexpr std::size_t BASE_LINES = 4;
  int px(int pixels) const { return scale(pixels, dpi_); }
  void add_line(std::wstring text, HFONT font, COLORREF color, int most_lines);
  void lay_out();
  // Puts the texts, the entry and the buttons where `layout` says, and takes its size.
  void place(const WarningLayout& layout);

  HWND parent_;
  int dpi_;
  int max_height_;
  const Language& language_;
  WarningColors colors_;
  PowerAction action_;
  std::wstring widest_count_;
  ui::UniqueFont title_font_, name_font_, small_font_, action_font_, count_font_, button_font_;
  // The fixed lines, then the notes.
  std::vector<Line> lines_;
  std::size_t fixed_lines_ = BASE_LINES;
  Line failure_, prompt_, reason_prompt_;
  Callback<void()> typed_;
  std::wstring count_;
  RECT count_rect_{};
  std::unique_ptr<ui::FlatButton> abort_, confirm_;
  std::unique_ptr<ui::TextEntry> typed_name_entry_, reason_entry_;
  SIZE size_{};
};

}  // namespace marquell
