#pragma once
// The widget's controller: owns the root window's content, the current configuration record and
// every piece of interface state. Everything runs on the event loop's thread.

#include <memory>
#include <optional>
#include <string>

#include "config/policy.h"
#include "config/record_keeper.h"
#include "desktop/machine_state.h"
#include "platform/scheduler.h"
#include "power/audit_log.h"
#include "power/countdown.h"
#include "power/warning_lines.h"
#include "widget/frame_window.h"
#include "widget/address_watch.h"
#include "widget/main_view.h"
#include "widget/power_command.h"
#include "widget/root_window.h"
#include "widget/settings_window.h"
#include "widget/shutdown_guard.h"
#include "widget/ui/monitors.h"
#include "widget/warning_view.h"

namespace marquell {

// Another start of the program makes the outline blink three times.
inline constexpr std::chrono::milliseconds FLASH_STEP{250};
inline constexpr int FLASH_STEPS = 6;
class Marquell final : private RootWindow::Listener, private RecordKeeper::Listener {
 public:
  // Loads the record, applies it and shows the plaque, then runs the first reload at once. While
  // the file cannot be read, or does not parse and may still be being written, the plaque shows the
  // defaults and nothing outside the widget changes.
  // Every text it shows is in `language`; each step of a power warning and each trouble with the
  // settings file goes to `events`.
  Marquell(RootWindow& root, Platform& platform, Scheduler& scheduler, EventSink& events,
           const Language& language = ENGLISH);
  ~Marquell();
  Marquell(const Marquell&) = delete;
  Marquell& operator=(const Marquell&) = delete;

  // ABORT and Escape, whatever view shows.
  void abort_action();

  // The record the widget runs on: the file's with the policy values over it.
  const MachineConfig& config() const { return keeper_.record(); }
  // The user's own record, as the file holds it.
  const MachineConfig& user_config() const { return keeper_.user_record(); }
  const PolicyValues& policies() const { return keeper_.policies(); }
  const ShutdownGuard& shutdown_guard() const { return shutdown_guard_; }
  // What shows: the plaque or the warning, and the settings window when open.
  MainView* main_view() const { return main_view_.get(); }
  WarningView* warning_view() const { return warning_view_.get(); }
  const std::wstring& address_line() const { return addresses_.line(); }
  const std::wstring& machine_state_line() const { return machine_state_line_; }
  SettingsWindow* settings_window() const;
  // The environment frame's windows, one a monitor; none without the policy.
  const std::vector<std::unique_ptr<FrameWindow>>& frames() const { return frames_; }

 private:
  void paint(HDC dc) override;
  bool begin_drag(POINT cursor) override;
  void drag_to(POINT cursor) override;
  void end_drag() override;
  void display_changed() override;
  void dpi_changed(RECT suggested) override;
  void colors_changed() override;
  ui::AccessibleFacts describe() override;
  void policy_changed() override;
  void started_again() override;
  // After every reload; with a new record, the view is built again from it, ending a countdown.
  void reloaded(bool record_changed) override;
  bool end_session_queried(const EndSessionQuery& query) override;
  void end_session_cancelled() override;
  // The reason Windows' own shutdown is held with, as the policy and the record say now.
  void follow_shutdown_guard();
  void flash_step();
  // The frame as the policy, the monitors, the accent and the record say now.
  void show_frames();
  // The machine's addresses as the policy says (AddressWatch::follow), once the first picture shows:
  // whether the line changed.
  bool follow_addresses();
  // Reads how long the machine is up and what waits for a restart, while the policy shows the line
  // or the warning its note: whether the line or the note changed.
  bool follow_machine_state();
  // The new lines on the plaque, or among the warning's notes.
  void show_new_lines();

  View* current_view() const;
  // The view shown again for the display or the colours, as it stood.
  void rebuild_view();
  // The plaque or the warning goes, with the watch on the power command whose failure it would show,
  // and so does the settings window.
  void tear_down_views();
  // The monitor the plaque belongs on, by the rule every placement follows.
  Monitor plaque_monitor() const;
  void position_window();
  void place_on(const Monitor& monitor);
  void build_main_view();
  void toggle_startup();
  void build_warning_view(PowerAction action);
  void run_pending_action();
  void open_settings();
  void save_settings();
  // Back to the plaque from the warning or the plaque itself.
  void end_warning(WarningEnd how);
  // A warning that has not acted ends, for the log.
  void report_warning_end(WarningEnd how);
  // With the typed-name guard or a reason asked: the count starts once the entries hold the
  // machine's name and a reason.
  void typed_name_changed();
  // One count of the countdown, on the warning and to a screen reader, with the notes counted again.
  void show_count(std::int64_t seconds);
  // Who else is signed in and whether this is a remote session, as lines for the warning.
  struct SessionFacts {
    std::vector<std::string> other_users;
    std::optional<std::string> remote_client;
  };
  SessionFacts session_facts() const;
  std::vector<std::wstring> warning_notes(const SessionFacts& facts) const;
  // A warning that opens: what it asks and what it found of the session.
  SessionFacts open_warning_view(PowerAction action);
  // The warning built again for the display or the colours, as it stood.
  void rebuild_warning_view();
  // What a warning shows beyond its content: the count, the failure and what was typed.
  struct WarningTexts {
    std::wstring count, failure, typed_name, reason;
  };
  void make_warning_view(PowerAction action, std::vector<std::wstring> notes, const WarningTexts& texts);
  // Starts the power command; the warning tells if it could not start or exited with a failure.
  void run_power_command(PowerAction action);
  void power_command_failed(PowerAction action, const PowerFailure& failure);
  // The launcher and always-on-top as the record says.
  void apply_record_to_desktop();

  RootWindow& root_;
  Platform& platform_;
  Scheduler& scheduler_;
  const Language& language_;
  AuditLog audit_;
  RecordKeeper keeper_;
  Rgb accent_;
  Contrast contrast_;
  std::unique_ptr<MainView> main_view_;
  std::unique_ptr<WarningView> warning_view_;
  std::unique_ptr<SettingsWindow> settings_window_;
  std::vector<std::unique_ptr<FrameWindow>> frames_;
  // "10.0.2.15", "No network"; empty without the policy.
  AddressWatch addresses_;
  // Whether the plaque has the address line's row: with ShowAddresses, also while the line is read.
  bool address_row_ = false;
  // "Up 5 hours · restart pending: Windows Update"; empty without the policy.
  std::wstring machine_state_line_;
  // As last read: when the warning opened, and at each reload while the line or the warning shows.
  PendingRestart pending_restart_;
  ShutdownGuard shutdown_guard_;
  Countdown countdown_;
  // What the warning that shows asks, and the reason typed for it.
  WarningDemands demands_;
  std::string reason_;
  PowerCommand power_command_;
  std::optional<Scheduler::TimerId> flash_job_;
  std::optional<Scheduler::TimerId> after_first_paint_;
  int flash_steps_left_ = 0;
  POINT drag_start_{0, 0};
  // The monitors at the last display change, and the one the window was last placed on.
  Monitors monitors_;
  std::optional<Monitor> placed_on_;
  // Whether this process has looked for an older version's launcher script: once, at the first
  // reload that reads the file (the shell's known folder costs loading shell32).
  bool script_launcher_checked_ = false;
  // Until the plaque's first picture has been shown, nothing else is drawn or given to Windows.
  bool first_paint_done_ = false;
};

}  // namespace marquell
