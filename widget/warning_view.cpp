#include "widget/warning_view.h"

#include <oleacc.h>

#include <algorithm>
#include <span>

#include "platform/win32_text.h"
#include "widget/control_ids.h"
#include "widget/wide_text.h"

namespace marquell {
namespace {

// The most lines of each text: with long texts the count and the buttons still show.
constexpr int TITLE_LINES = 2, NAME_LINES = 2, ROLE_LINES = 3, PURPOSE_LINES = 4, ACTION_LINES = 2, NOTE_LINES = 2,
              FAILURE_LINES = 3, PROMPT_LINES = 3;

}  // namespace

WarningView::WarningView(ui::Window& parent, int dpi, const Language& language, WarningViewContent content,
                         const Contrast& contrast, Callback<void()> abort, Callback<void()> confirm,
                         Callback<void()> typed)
    : parent_(parent.hwnd()), dpi_(dpi), max_height_(content.max_height), language_(language),
      colors_(warning_colors(ui::color_ref(content.accent), contrast)),
      action_(content.action),
      widest_count_(std::move(content.widest_count)), title_font_(ui::create_font(12, true, dpi)),
      name_font_(ui::create_font(15, true, dpi)), small_font_(ui::create_font(9, true, dpi)),
      action_font_(ui::create_font(10, true, dpi)), count_font_(ui::create_font(22, true, dpi)),
      button_font_(ui::create_font(8, true, dpi)),
      failure_{{}, action_font_.get(), colors_.action, FAILURE_LINES},
      prompt_{std::move(content.typed_name_prompt), small_font_.get(), colors_.action, PROMPT_LINES},
      reason_prompt_{std::move(content.reason_prompt), small_font_.get(), colors_.action, PROMPT_LINES},
      typed_(std::move(typed)) {
  add_line(wide_text(language, TextId::warning_title), title_font_.get(), colors_.title, TITLE_LINES);
  add_line(std::move(content.display_name), name_font_.get(), colors_.name, NAME_LINES);
  add_line(std::move(content.role), small_font_.get(), colors_.role, ROLE_LINES);
  if (!content.purpose.empty()) add_line(std::move(content.purpose), small_font_.get(), colors_.role, PURPOSE_LINES);
  add_line(wide_text(language, traits_of(content.action).warning_line), action_font_.get(), colors_.action,
           ACTION_LINES);
  fixed_lines_ = lines_.size();
  for (std::wstring& note : content.notes) add_line(std::move(note), small_font_.get(), colors_.role, NOTE_LINES);
  const SIZE padding{px(6), px(4)};
  const auto button = [&](int id, TextId text, const ui::ButtonLook& look, Callback<void()> on_press) {
    return std::make_unique<ui::FlatButton>(parent, ui::ButtonArguments{.id = id,
                                                                        .text = wide_text(language, text),
                                                                        .font = button_font_.get(),
                                                                        .look = look,
                                                                        .padding = padding,
                                                                        .on_press = on_press});
  };
  abort_ = button(ABORT_ID, TextId::abort, colors_.abort, abort);
  confirm_ = button(CONFIRM_ID, TextId::confirm, colors_.confirm, confirm);
  // Tab order follows the windows' order: the name's entry, the reason's, then ABORT and CONFIRM.
  const auto entry_on_top = [&](int id) {
    auto entry = std::make_unique<ui::TextEntry>(parent, id, std::wstring(), action_font_.get(),
                                                 ui::EntryLook{colors_.entry_text, colors_.entry},
                                                 ui::EntryStyle{.centered = true, .bordered = true},
                                                 [this] {
                                                   if (typed_) typed_();
                                                 });
    SetWindowPos(entry->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return entry;
  };
  if (!reason_prompt_.text.empty()) {
    reason_entry_ = entry_on_top(REASON_ID);
    // What Windows' record keeps of a comment.
    SendMessageW(reason_entry_->hwnd(), EM_SETLIMITTEXT, MAX_SHUTDOWN_COMMENT_UNITS, 0);
  }
  if (!prompt_.text.empty()) typed_name_entry_ = entry_on_top(TYPED_NAME_ID);
  lay_out();
}

void WarningView::add_line(std::wstring text, HFONT font, COLORREF color, int most_lines) {
  lines_.push_back({std::move(text), font, color, most_lines});
}

void WarningView::lay_out() {
  ui::WindowDc dc(parent_);
  const int wrap_width = px(WARNING_WRAP_WIDTH);
  for (Line& line : lines_) line.lines_allowed = line.most_lines;
  for (Line* text : {&failure_, &prompt_, &reason_prompt_}) text->lines_allowed = text->most_lines;

  WarningMeasures measures;
  measures.count = ui::to_extent(ui::measure_text(dc.get(), count_font_.get(), widest_count_));
  if (typed_name_entry_ || reason_entry_) measures.entry_text_height = ui::line_height(dc.get(), action_font_.get());
  measures.reason_after = fixed_lines_;
  measures.abort = ui::to_extent(abort_->natural_size(dc.get()));
  measures.confirm = ui::to_extent(confirm_->natural_size(dc.get()));
  while (true) {
    // The text that shows the most lines, when one shows more than one.
    Line* longest = nullptr;
    int most = 1;
    const auto fit = [&](Line& text) {
      text.shown = ui::fit_wrapped_text(dc.get(), text.font, text.text, wrap_width, text.lines_allowed);
      const Extent extent = ui::to_extent(ui::measure_wrapped_text(dc.get(), text.font, text.shown, wrap_width));
      const int shown = extent.height / std::max(1, ui::line_height(dc.get(), text.font));
      if (shown > most) {
        most = shown;
        longest = &text;
      }
      return extent;
    };
    measures.lines.clear();
    for (Line& line : lines_) measures.lines.push_back(fit(line));
    if (!failure_.text.empty()) measures.failure = fit(failure_);
    if (typed_name_entry_) measures.prompt = fit(prompt_);
    if (reason_entry_) measures.reason_prompt = fit(reason_prompt_);
    const WarningLayout layout = layout_warning(dpi_, measures);
    if (max_height_ <= 0 || layout.size.height <= max_height_ || !longest) {
      place(layout);
      return;
    }
    // Too tall for the screen: that text gives up a line, until each shows one.
    longest->lines_allowed = most - 1;
  }
}

void WarningView::place(const WarningLayout& layout) {
  for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].rect = ui::to_rect(layout.lines[i]);
  count_rect_ = ui::to_rect(layout.count);
  if (layout.failure) failure_.rect = ui::to_rect(*layout.failure);
  if (layout.prompt) prompt_.rect = ui::to_rect(*layout.prompt);
  if (layout.entry) typed_name_entry_->move(*layout.entry);
  if (layout.reason_prompt) reason_prompt_.rect = ui::to_rect(*layout.reason_prompt);
  if (layout.reason_entry) reason_entry_->move(*layout.reason_entry);
  abort_->move(layout.abort);
  confirm_->move(layout.confirm);
  size_ = {layout.size.width, layout.size.height};
  InvalidateRect(parent_, nullptr, FALSE);
}

ui::AccessibleFacts WarningView::describe() const {
  ui::AccessibleFacts facts;
  // Once the command did not go through, the reason stands where the count stood.
  const bool counting = failure_.text.empty() && !count_.empty();
  const PowerActionTraits traits = traits_of(action_);
  facts.name = wide_text(language_, counting ? traits.spoken_counting : traits.spoken,
                         {{"name", to_utf8(lines_[1].text)}, {"count", to_utf8(count_)}});
  std::wstring& description = facts.description;
  for (std::size_t i = 2; i < std::size(lines_); ++i) {
    if (!description.empty()) description += L'\n';
    description += lines_[i].text;
  }
  for (const Line* text : {&failure_, &reason_prompt_, &prompt_}) {
    if (!text->text.empty()) (description += L'\n') += text->text;
  }
  facts.value = failure_.text.empty() ? count_ : failure_.text;
  facts.role = ROLE_SYSTEM_ALERT;
  facts.state = STATE_SYSTEM_ALERT_HIGH;
  return facts;
}

void WarningView::set_count(std::wstring text) {
  count_ = std::move(text);
  InvalidateRect(parent_, &count_rect_, FALSE);
}

std::vector<std::wstring> WarningView::notes() const {
  std::vector<std::wstring> notes;
  for (std::size_t i = fixed_lines_; i < lines_.size(); ++i) notes.push_back(lines_[i].text);
  return notes;
}

bool WarningView::set_notes(const std::vector<std::wstring>& notes) {
  const auto shown = std::span(lines_).subspan(fixed_lines_);
  if (std::ranges::equal(notes, shown, {}, {}, &Line::text)) return false;
  lines_.resize(fixed_lines_);
  for (const std::wstring& note : notes) add_line(note, small_font_.get(), colors_.role, NOTE_LINES);
  lay_out();
  return true;
}

bool WarningView::show_failure(std::wstring text) {
  if (text == failure_.text) return false;
  failure_.text = std::move(text);
  // CONFIRM has nothing left to do: ABORT, and Escape, stay.
  if (GetFocus() == confirm_->hwnd()) SetFocus(abort_->hwnd());
  confirm_->set_enabled(failure_.text.empty());
  lay_out();
  return true;
}

void WarningView::paint(HDC target) const {
  ui::BufferedPaint buffer(target, size_);
  const HDC dc = buffer.dc();
  const RECT area{0, 0, size_.cx, size_.cy};
  ui::fill_rect(dc, area, colors_.panel);
  const int outline = std::max(1, px(2));
  ui::frame_rect(dc, area, outline_lit_ ? LIT_OUTLINE : colors_.outline, outline);
  RECT border = area;
  InflateRect(&border, -outline, -outline);
  ui::frame_rect(dc, border, colors_.border, std::max(1, px(1)));
  if (colors_.title_band != colors_.panel) {
    RECT band = lines_[0].rect;
    InflateRect(&band, px(14), px(3));
    ui::fill_rect(dc, band, colors_.title_band);
  }
  if (colors_.count_band != colors_.panel && failure_.text.empty()) ui::fill_rect(dc, count_rect_, colors_.count_band);
  for (const auto* entry : {&typed_name_entry_, &reason_entry_}) {
    if (colors_.entry_frame && *entry) ui::frame_child(dc, (*entry)->hwnd(), *colors_.entry_frame);
  }
  for (const DrawnText& text : drawn_texts()) {
    ui::draw_text(dc, text.font, text.text, text.box, text.color, text.format);
  }
}

std::vector<DrawnText> WarningView::drawn_texts() const {
  std::vector<DrawnText> texts;
  const auto wrapped = [&](const Line& line) {
    const RECT& band = line.rect;
    const RECT box = ui::to_rect(wrapped_text_box({band.left, band.top, band.right, band.bottom}, dpi_));
    texts.push_back({line.shown, line.font, box, line.color,
                     DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_TOP | ui::reading_order(line.shown)});
  };
  for (const Line& line : lines_) wrapped(line);
  if (failure_.text.empty()) {
    texts.push_back({count_, count_font_.get(), count_rect_, colors_.count, DT_CENTER | DT_VCENTER | DT_SINGLELINE});
  } else {
    wrapped(failure_);
  }
  if (!prompt_.text.empty()) wrapped(prompt_);
  if (!reason_prompt_.text.empty()) wrapped(reason_prompt_);
  return texts;
}

}  // namespace marquell
