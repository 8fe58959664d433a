#include "widget/marquell.h"

#include <algorithm>

#include "config/maintenance_hours.h"
#include "config/settings_save.h"
#include "config/unicode.h"
#include "desktop/addresses.h"
#include "desktop/startup_launcher.h"
#include "platform/win32_text.h"
#include "widget/wide_text.h"
#include "layout/placement.h"
#include "layout/view_layout.h"

namespace marquell {
namespace {

// A text of the record as the views show it.
std::wstring shown(const std::string& text) { return to_wide(text_for_display(text)); }

// A delay of 0 or less counts as not set and gives the default, while a delay of 30 stays 30.
std::int64_t countdown_start(const MachineConfig& config) {
  return config.safe_shutdown_delay_seconds > 0 ? config.safe_shutdown_delay_seconds
                                                 : DEFAULT_SAFE_SHUTDOWN_DELAY_SECONDS;
}

// A number policy's value, or `unset` while it is not configured.
std::uint32_t policy_number(const PolicyValues& policies, Policy policy, std::uint32_t unset) {
  // A configured 0 stays 0 and is not taken for unset. The power buttons rely on this: their unset
  // value is 1, so only a configured 0 hides them.
  return policies.number(policy).value_or(unset);
}

}  // namespace

Marquell::Marquell(RootWindow& root, Platform& platform, Scheduler& scheduler, EventSink& events,
                   const Language& language)
    : root_(root), platform_(platform), scheduler_(scheduler), language_(language), audit_(platform, events),
      keeper_(platform, scheduler, *this, audit_), addresses_(platform, scheduler, language, [this] { show_new_lines(); }),
      // The entry asked to be asked first, before the window, where the policy said so.
      shutdown_guard_(platform, root.hwnd(), policy_number(keeper_.policies(), Policy::guard_windows_shutdown, 0) == 1),
      countdown_(scheduler, [this](std::int64_t seconds) { show_count(seconds); },
                 [this](PowerAction action) { run_power_command(action); }),
      power_command_(platform, scheduler, [this](PowerAction action, const PowerFailure& failure) {
        power_command_failed(action, failure);
      }) {
  contrast_ = read_contrast(platform_);
  monitors_ = ui::read_monitors();
  // The address line's row stands in the first picture; its library loads, and the line is read,
  // once that picture has been shown.
  address_row_ = policy_number(policies(), Policy::show_addresses, 0) == 1;
  follow_machine_state();
  root_.set_listener(this);
  if (keeper_.file_read()) apply_record_to_desktop();
  // Without the key the face shows on a near-black square.
  if (!root_.make_transparent()) platform_.trace("the window system refused the transparent colour key");
  build_main_view();
  position_window();
  ShowWindow(root_.hwnd(), SW_SHOWNOACTIVATE);
  UpdateWindow(root_.hwnd());
  // What does not change the picture waits until the event loop has had it shown (a timer's
  // message comes when the queue is empty, at least 10 ms on): the leftover files, and the first
  // reload with its folder watches and the look for an older version's launcher script.
  // The environment frame and the reason given to Windows come then too.
  after_first_paint_ = scheduler_.schedule(std::chrono::milliseconds(0), [this] {
    after_first_paint_.reset();
    first_paint_done_ = true;
    if (follow_addresses()) show_new_lines();
    show_frames();
    follow_shutdown_guard();
    keeper_.start();
  });
}

Marquell::~Marquell() {
  report_warning_end(WarningEnd::widget_ended);
  countdown_.stop();
  cancel_pending(scheduler_, flash_job_);
  cancel_pending(scheduler_, after_first_paint_);
  root_.set_listener(nullptr);
  tear_down_views();
  frames_.clear();
}

// The object can outlast its window, so a settings window that no longer exists counts as closed
// and gives null.
SettingsWindow* Marquell::settings_window() const {
  return settings_window_ && settings_window_->exists() ? settings_window_.get() : nullptr;
}

// At most one of the two views is set: building the plaque tears the warning down, and showing the
// warning resets the plaque. Before the first build both are null, which is why callers check the
// result.
View* Marquell::current_view() const {
  if (main_view_) return main_view_.get();
  return warning_view_.get();
}

void Marquell::tear_down_views() {
  power_command_.stop();
  settings_window_.reset();
  main_view_.reset();
  warning_view_.reset();
}

Monitor Marquell::plaque_monitor() const {
  const Monitors monitors = ui::read_monitors();
  const Extent plaque = plaque_size(root_.dpi(), int{address_row_} + int{!machine_state_line_.empty()});
  return monitors[marquell::plaque_monitor(monitors, config().custom_position, {plaque.width, plaque.height},
                                           root_.dpi())];
}

void Marquell::position_window() { place_on(plaque_monitor()); }

void Marquell::place_on(const Monitor& monitor) {
  const View* view = current_view();
  if (!view) return;
  const SIZE size = view->size();
  ScreenPoint point = place_window(monitor.area, {size.cx, size.cy}, config().custom_position, root_.dpi());
  // The warning, however long its texts, stays clear of the taskbar.
  if (warning_view_) point = keep_inside(monitor.work_area, point, {size.cx, size.cy});
  // Recorded before the window moves, because a move onto a monitor of another scale can bring
  // dpi_changed() before set_bounds() returns, and that method reads placed_on_.
  placed_on_ = monitor;
  root_.set_bounds({static_cast<LONG>(point.x), static_cast<LONG>(point.y)}, size);
}

void Marquell::reloaded(bool record_changed) {
  follow_shutdown_guard();
  if (record_changed) {
    const ui::RedrawHold hold(root_.hwnd());
    report_warning_end(keeper_.file_changed() ? WarningEnd::file_changed : WarningEnd::policy_changed);
    follow_addresses();
    follow_machine_state();
    countdown_.stop();
    tear_down_views();  // before always-on-top: a window cannot go on top while it owns one that is not
    apply_record_to_desktop();
    build_main_view();
    position_window();
  } else if (const bool addresses = follow_addresses(); follow_machine_state() || addresses) {
    show_new_lines();
  }
  if (keeper_.file_read() && !script_launcher_checked_) {
    script_launcher_checked_ = true;
    retire_script_launcher_once(platform_, config().start_with_windows);
  }
}

bool Marquell::follow_addresses() {
  if (!first_paint_done_) return false;  // the row is reserved; the line comes after the first picture
  address_row_ = policy_number(policies(), Policy::show_addresses, 0) == 1;
  return addresses_.follow(address_row_);
}

bool Marquell::follow_machine_state() {
  const bool line_shown = policy_number(policies(), Policy::show_machine_state, 0) == 1;
  const PendingRestart pending = line_shown || warning_view_ ? read_pending_restart(platform_) : PendingRestart{};
  std::wstring line;
  if (line_shown) line = to_wide(marquell::machine_state_line(language_, platform_.milliseconds_since_start(), pending));
  // Without the line, only the warning's note tells what waits.
  const bool changed = line != machine_state_line_ || (warning_view_ && pending != pending_restart_);
  machine_state_line_ = std::move(line);
  pending_restart_ = pending;
  return changed;
}

void Marquell::show_new_lines() {
  if (main_view_ && main_view_->content().address_row == address_row_ &&
      main_view_->content().machine_state == machine_state_line_) {
    main_view_->set_addresses(addresses_.line());  // in its row, which stands already
    root_.notify_accessible(EVENT_OBJECT_DESCRIPTIONCHANGE);
  } else if (main_view_) {
    const ui::RedrawHold hold(root_.hwnd());
    rebuild_view();
    position_window();
  } else if (warning_view_ && warning_view_->set_notes(warning_notes(session_facts()))) {
    position_window();
    root_.notify_accessible(EVENT_OBJECT_NAMECHANGE);
  }
}

void Marquell::policy_changed() { keeper_.reload_now(); }

void Marquell::follow_shutdown_guard() {
  if (policy_number(policies(), Policy::guard_windows_shutdown, 0) != 1) {
    shutdown_guard_.set_reason(std::nullopt);
    return;
  }
  const std::optional<std::string> text = policies().text(Policy::restart_hours);
  const std::optional<MaintenanceHours> hours = text ? parse_maintenance_hours(*text) : std::nullopt;
  shutdown_guard_.set_reason(
      windows_shutdown_reason(language_, config(),
                              hours ? maintenance_hours_text(*hours, format_text(language_, TextId::day_names)) : ""));
}

void Marquell::apply_record_to_desktop() {
  root_.set_always_on_top(config().always_on_top);
  set_start_with_windows(platform_, config().start_with_windows);
}

bool Marquell::begin_drag(POINT cursor) {
  const View* view = current_view();
  if (!view || !view->is_draggable()) return false;
  const POINT origin = root_.position();
  // Keeps where in the window the pointer took hold. With the pointer at (500, 300) and the window
  // at (450, 280) this is (50, 20), and a later pointer at (510, 300) makes drag_to() move the
  // window to (460, 280).
  drag_start_ = {cursor.x - origin.x, cursor.y - origin.y};
  return true;
}

void Marquell::drag_to(POINT cursor) { root_.move_to({cursor.x - drag_start_.x, cursor.y - drag_start_.y}); }

void Marquell::end_drag() {
  const POINT origin = root_.position();
  // Starts from the user's own record and not from config(), so that policy values laid over it
  // are not written into the user's file.
  MachineConfig dropped = user_config();
  dropped.custom_position = {true, origin.x, origin.y};
  (void)keeper_.save(dropped);  // an unwritable file must not stop the widget
}

void Marquell::rebuild_view() {
  if (warning_view_) {
    rebuild_warning_view();  // counting or fired
  } else {
    // No teardown: an open settings window keeps what the user typed.
    auto settings = std::move(settings_window_);
    build_main_view();
    settings_window_ = std::move(settings);
  }
}

void Marquell::colors_changed() {
  const Contrast contrast = read_contrast(platform_);
  if (contrast == contrast_) return;
  contrast_ = contrast;
  const ui::RedrawHold hold(root_.hwnd());
  rebuild_view();
  if (SettingsWindow* open = settings_window()) open->set_contrast(contrast_);
  // Building the plaque has already refreshed the frames, but building the warning does not, so
  // this call covers that case.
  show_frames();
}

void Marquell::display_changed() {
  // The old list is kept to tell whether the settings window's monitor has gone, and monitors_ is
  // new before show_frames() lays the frames out from it.
  const Monitors before = std::exchange(monitors_, ui::read_monitors());
  const ui::RedrawHold hold(root_.hwnd());
  rebuild_view();
  if (root_.dragging()) {
    root_.resize(current_view()->size());  // mid-drag it stays under the pointer
  } else {
    position_window();
  }
  // A settings window whose monitor went away comes back beside the plaque.
  if (SettingsWindow* open = settings_window()) {
    if (lost_its_monitor(before, monitors_, ui::window_rect(open->hwnd()))) open->place(plaque_monitor().work_area);
  }
  show_frames();
}

void Marquell::show_frames() {
  if (!first_paint_done_) return;  // the plaque's first picture comes first
  const std::uint32_t width = policy_number(policies(), Policy::frame, 0);
  if (width == 0) {
    frames_.clear();
    return;
  }
  const FrameColors colors = frame_colors(ui::color_ref(accent_), contrast_);
  std::string caption = config().display_name;
  caption += " \u00b7 ";
  caption += text_for_display(config().role);
  FrameLook look{static_cast<int>(width), colors.band, colors.text, to_wide(caption)};
  // The windows of each monitor's edges, in the monitors' order.
  constexpr std::size_t EDGES = std::size(FRAME_EDGES);
  bool same_monitors = frames_.size() == monitors_.size() * EDGES;
  for (std::size_t i = 0; same_monitors && i < frames_.size(); ++i) {
    same_monitors = frames_[i]->monitor() == monitors_[i / EDGES];
  }
  if (same_monitors) {
    for (const auto& frame : frames_) frame->set_look(look);
    return;
  }
  frames_.clear();
  for (const Monitor& monitor : monitors_) {
    for (const FrameEdge edge : FRAME_EDGES) {
      if (auto frame = ui::make_window<FrameWindow>(monitor, edge, look)) frames_.push_back(std::move(frame));
    }
  }
}

void Marquell::dpi_changed(RECT suggested) {
  const ui::RedrawHold hold(root_.hwnd());
  if (root_.dragging()) {
    // Dragged into a monitor of another scale: built for it where the system suggests, and kept
    // there, so that the new size cannot take it back over the edge.
    const Monitors monitors = ui::read_monitors();
    const std::size_t into = monitor_of(monitors, ui::window_rect(root_.hwnd()));
    rebuild_view();
    const SIZE size = current_view()->size();
    const ScreenRect settled = settle_on_monitor(monitors, into, {suggested.left, suggested.top}, {size.cx, size.cy});
    root_.set_bounds({static_cast<LONG>(settled.left), static_cast<LONG>(settled.top)}, size);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The window has been moved and resized under the pointer, so the old grip no longer fits.
    // With the pointer at (1000, 200) and the window settled at (960, 180) the new grip is (40,
    // 20), and the next drag_to() does not jump.
    drag_start_ = {cursor.x - static_cast<LONG>(settled.left), cursor.y - static_cast<LONG>(settled.top)};
    return;
  }
  rebuild_view();
  // Placed on another monitor, the window took that one's scale: it stays on it at its new size.
  if (placed_on_ && monitor_remains(ui::read_monitors(), *placed_on_)) {
    // Goes straight to the remembered monitor instead of through position_window(), which would
    // choose again with the new scale's plaque size and could pick another monitor, changing the
    // scale once more.
    place_on(*placed_on_);
  } else {
    position_window();
  }
}

ui::AccessibleFacts Marquell::describe() {
  const View* view = current_view();
  return view ? view->describe() : ui::AccessibleFacts{};
}

void Marquell::started_again() {
  root_.bring_to_front();
  // A blink still running is cancelled first, or two chains of steps would count down the same
  // number.
  cancel_pending(scheduler_, flash_job_);
  flash_steps_left_ = FLASH_STEPS;
  flash_step();
}

bool Marquell::end_session_queried(const EndSessionQuery& query) {
  const EndSessionAnswer answer = shutdown_guard_.answer(query);
  if (answer.nobody_there != SessionAbsence::none) audit_.windows_shutdown_let_through(answer.nobody_there);
  if (answer.goes_ahead) return true;
  audit_.windows_shutdown_refused();
  // The plaque shows where Windows' question came from, once the answer is given.
  root_.post([this] { started_again(); });
  return false;
}

void Marquell::end_session_cancelled() { shutdown_guard_.session_continues(); }

void Marquell::flash_step() {
  flash_job_.reset();
  // An even number of steps left lights the outline. From 6 it runs lit, dark, lit, dark, lit,
  // dark, which is three blinks, and the last step at 1 leaves the outline dark with no further
  // timer.
  if (View* view = current_view()) view->set_outline_lit(flash_steps_left_ % 2 == 0);
  InvalidateRect(root_.hwnd(), nullptr, FALSE);
  if (--flash_steps_left_ > 0) flash_job_ = scheduler_.schedule(FLASH_STEP, [this] { flash_step(); });
}

void Marquell::paint(HDC dc) {
  if (const View* view = current_view()) view->paint(dc);
}

void Marquell::build_main_view() {
  tear_down_views();
  accent_ = resolve_accent(config(), platform_);
  MainViewContent content{.display_name = to_wide(config().display_name),
                          .role = shown(config().role),
                          .accent = accent_,
                          .startup_enabled = is_startup_enabled(platform_),
                          .addresses = addresses_.line(),
                          .power_buttons = policy_number(policies(), Policy::show_power_buttons, 1) != 0,
                          .address_row = address_row_,
                          .machine_state = machine_state_line_};
  MainViewActions actions{[this](PowerAction action) { build_warning_view(action); }, [this] { toggle_startup(); },
                          [this] { open_settings(); }};
  main_view_ = std::make_unique<MainView>(root_, root_.dpi(), language_, std::move(content), actions, contrast_);
  root_.notify_accessible(EVENT_OBJECT_NAMECHANGE);
  show_frames();
}

void Marquell::toggle_startup() {
  if (!main_view_) return;
  const bool enabled = !main_view_->startup_enabled();
  MachineConfig toggled = user_config();
  // A registry that refuses the change leaves the record as it was; the toggle shows what is true.
  if (switch_start_with_windows(platform_, enabled)) {
    toggled.start_with_windows = enabled;
    (void)keeper_.save(toggled);
  }
  main_view_->set_startup_enabled(is_startup_enabled(platform_));
}

void Marquell::build_warning_view(PowerAction action) {
  const ui::RedrawHold hold(root_.hwnd());
  tear_down_views();
  countdown_.stop();
  const std::int64_t seconds = countdown_start(config());
  pending_restart_ = read_pending_restart(platform_);
  const SessionFacts facts = open_warning_view(action);
  position_window();
  audit_.warning_opened({action, seconds, demands_.typed_name, facts.other_users, facts.remote_client,
                         demands_.within_hours, platform_.milliseconds_since_start() / 1000, pending_restart_});
  if (demands_.typed_name || demands_.reason) {
    show_count(seconds);  // it counts once the name, or the reason, is typed
  } else {
    countdown_.start(action, seconds);
  }
}

void Marquell::typed_name_changed() {
  if (!warning_view_) return;
  const ui::TextEntry* name = warning_view_->typed_name_entry();
  const ui::TextEntry* reason = warning_view_->reason_entry();
  // The reason as last typed that will do, however it is edited after.
  if (reason && reason_is_given(to_utf8(reason->text()))) reason_ = to_utf8(reason->text());
  if ((!name && !reason) || countdown_.state() != Countdown::State::idle) return;
  if ((!name || typed_name_matches(to_utf8(name->text()), config().display_name)) && (!reason || !reason_.empty())) {
    countdown_.start(warning_view_->action(), countdown_start(config()));
  }
}

Marquell::SessionFacts Marquell::open_warning_view(PowerAction action) {
  // What it asks is decided once, as the session and the clock stand when the warning opens.
  const SessionFacts facts = session_facts();
  reason_.clear();
  demands_ = warning_demands(language_, policies().number(Policy::require_typed_name),
                             policies().number(Policy::require_reason), policies().text(Policy::restart_hours),
                             platform_.local_time(), facts.remote_client.has_value(), !facts.other_users.empty());
  make_warning_view(action, warning_notes(facts), {});
  return facts;
}

void Marquell::rebuild_warning_view() {
  // Built again for a new scale, the warning keeps what it showed and what was typed.
  const WarningView& old = *warning_view_;
  const auto typed = [](const ui::TextEntry* entry) { return entry ? entry->text() : std::wstring(); };
  make_warning_view(old.action(), old.notes(),
                    {.count = old.count(), .failure = old.failure(), .typed_name = typed(old.typed_name_entry()),
                     .reason = typed(old.reason_entry())});
}

void Marquell::make_warning_view(PowerAction action, std::vector<std::wstring> notes, const WarningTexts& texts) {
  main_view_.reset();
  const ScreenRect work_area = plaque_monitor().work_area;
  WarningViewContent content{
      .display_name = to_wide(config().display_name),
      .role = shown(config().role),
      .purpose = config().purpose == DEFAULT_PURPOSE ? std::wstring() : shown(config().purpose),
      .action = action,
      .accent = accent_,
      .widest_count = to_wide(countdown_text(language_, countdown_start(config()))),
      .notes = std::move(notes),
      .typed_name_prompt =
          demands_.typed_name ? to_wide(typed_name_prompt(language_, config().display_name)) : std::wstring(),
      .max_height = static_cast<int>(work_area.bottom - work_area.top),
      .reason_prompt = demands_.reason ? wide_text(language_, traits_of(action).reason_prompt) : std::wstring()};
  warning_view_ = std::make_unique<WarningView>(root_, root_.dpi(), language_, std::move(content), contrast_,
                                                [this] { end_warning(WarningEnd::abort_button); },
                                                [this] { run_pending_action(); }, [this] { typed_name_changed(); });
  warning_view_->set_count(texts.count);
  warning_view_->show_failure(texts.failure);
  if (ui::TextEntry* entry = warning_view_->reason_entry()) {
    entry->set_text(texts.reason);
    SetFocus(entry->hwnd());
  }
  if (ui::TextEntry* entry = warning_view_->typed_name_entry()) {
    entry->set_text(texts.typed_name);
    SetFocus(entry->hwnd());
  } else if (!warning_view_->reason_entry()) {
    SetFocus(warning_view_->abort_button().hwnd());
  }
  root_.notify_accessible(EVENT_OBJECT_NAMECHANGE);
}

void Marquell::show_count(std::int64_t seconds) {
  // A count may arrive with no warning on show, and there is then nothing to update.
  if (!warning_view_) return;
  // Someone may have signed in since the last step.
  if (warning_view_->set_notes(warning_notes(session_facts()))) position_window();
  warning_view_->set_count(to_wide(countdown_text(language_, seconds)));
  root_.notify_accessible(EVENT_OBJECT_NAMECHANGE);
  if (is_announced_count(seconds, countdown_start(config()))) root_.announce();
}

Marquell::SessionFacts Marquell::session_facts() const {
  return {platform_.other_session_users(), platform_.remote_client_name()};
}

std::vector<std::wstring> Marquell::warning_notes(const SessionFacts& facts) const {
  std::vector<std::wstring> notes;
  if (!demands_.hours_note.empty()) notes.push_back(to_wide(demands_.hours_note));
  if (const std::string others = other_users_line(language_, facts.other_users); !others.empty()) {
    notes.push_back(to_wide(others));
    notes.push_back(to_wide(others_closed_line(language_)));
  }
  if (facts.remote_client) notes.push_back(to_wide(remote_session_line(language_, *facts.remote_client)));
  if (const std::string restart = restart_pending_note(language_, pending_restart_); !restart.empty()) {
    notes.push_back(to_wide(restart));
  }
  if (!addresses_.line().empty()) notes.push_back(addresses_.line());
  return notes;
}

void Marquell::abort_action() { end_warning(WarningEnd::escape_key); }

void Marquell::end_warning(WarningEnd how) {
  const ui::RedrawHold hold(root_.hwnd());
  // Back at the plaque after the command started: its shutdown did not come, or is not wanted now.
  if (countdown_.state() == Countdown::State::fired) shutdown_guard_.own_command_over();
  report_warning_end(how);
  countdown_.stop();
  build_main_view();
  position_window();
}

void Marquell::report_warning_end(WarningEnd how) {
  // After the countdown has fired the warning has acted, and its end is not logged as an abort or
  // a change.
  if (!warning_view_ || countdown_.state() == Countdown::State::fired) return;
  // With the typed-name guard the count may not have started yet.
  const std::int64_t left =
      countdown_.state() == Countdown::State::counting ? countdown_.shown() : countdown_start(config());
  audit_.warning_ended(warning_view_->action(), how, left);
}

void Marquell::run_pending_action() { countdown_.fire_now(); }

void Marquell::run_power_command(PowerAction action) {
  shutdown_guard_.stand_aside();  // the shutdown that follows is the one the user confirmed
  // The warning named the others at every second of its count, and says their programs will close.
  const bool others = !platform_.other_session_users().empty();
  const std::optional<std::string> reason = demands_.reason ? std::optional(reason_) : std::nullopt;
  if (power_command_.start(action, others, reason)) {
    audit_.command_started(action, countdown_.shown(), power_command_line(action, others, platform_, reason),
                           reason ? shutdown_comment(*reason) : std::string());
  }
}

void Marquell::power_command_failed(PowerAction action, const PowerFailure& failure) {
  shutdown_guard_.own_command_over();
  const std::optional<std::string> text = platform_.error_text(failure.code);
  if (failure.exited) {
    audit_.command_failed(action, failure.code, text);
  } else {
    audit_.command_not_started(action, failure.code, text);
  }
  if (!warning_view_) return;
  const std::string line = power_failure_line(language_, action, failure, text);
  if (!warning_view_->show_failure(to_wide(line))) return;
  position_window();
  root_.notify_accessible(EVENT_OBJECT_NAMECHANGE);
  root_.announce();
}

void Marquell::open_settings() {
  if (SettingsWindow* open = settings_window()) {
    open->raise();
    return;
  }
  const ManagedFields managed = managed_settings_fields(policies());
  SettingsValues values{.display_name = to_wide(config().display_name),
                        .hostname = to_wide(config().hostname),
                        .role = shown(config().role),
                        .purpose = shown(config().purpose),
                        .countdown = to_wide(std::to_string(config().safe_shutdown_delay_seconds)),
                        .start_with_windows = config().start_with_windows,
                        .always_on_top = config().always_on_top,
                        .managed = managed};
  settings_window_ = ui::make_window<SettingsWindow>(root_.hwnd(), plaque_monitor().work_area, root_.dpi(), language_,
                                                     values, contrast_,
                                                     [this] { settings_window_.reset(); },
                                                     [this] { save_settings(); });
}

void Marquell::save_settings() {
  const SettingsWindow* window = settings_window();
  if (!window) return;
  const SettingsValues values = window->values();
  // An entry left as it was shown keeps the user's own text, with whatever it shows as spaces.
  const MachineConfig& own = user_config();
  const auto edited_or_kept = [](const std::wstring& entry, const std::string& own_text) {
    return entry == shown(own_text) ? own_text : to_utf8(entry);
  };
  const SettingsInput input{.role = edited_or_kept(values.role, own.role),
                            .purpose = edited_or_kept(values.purpose, own.purpose),
                            .countdown = to_utf8(values.countdown),
                            .start_with_windows = values.start_with_windows,
                            .always_on_top = values.always_on_top};
  const bool saved = keeper_.save(record_after_settings_save(own, input, policies()));
  follow_shutdown_guard();  // the reason names the role and the purpose
  if (!saved) {
    // The change holds in memory; the window stays open with what the user typed and says why.
    apply_record_to_desktop();
    rebuild_view();
    position_window();
    settings_window_->show_write_failure();
    return;
  }
  const ui::RedrawHold hold(root_.hwnd());
  settings_window_.reset();  // first: a window cannot go on top while it owns one that is not
  apply_record_to_desktop();
  build_main_view();
  position_window();
}

}  // namespace marquell
