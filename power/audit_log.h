#pragma once
// The steps of a power warning, and Windows' own shutdown refused or let through, as events.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/event_reporter.h"
#include "desktop/machine_state.h"
#include "power/power_action.h"

namespace marquell {

// What ended a warning before it acted.
enum class WarningEnd { abort_button, escape_key, file_changed, policy_changed, widget_ended };

// What the warning knew when it opened.
struct WarningFacts {
  PowerAction action = PowerAction::shutdown;
  std::int64_t seconds = 0;
  bool typed_name_guard = false;
  std::vector<std::string> other_users;
  // The client's name in a remote session (empty when the system gives none); none at the console.
  std::optional<std::string> remote_client;
  // Whether it opened within the maintenance hours; none without them.
  std::optional<bool> within_hours = std::nullopt;
  // How long the machine had been up, and what waited for a restart.
  std::uint64_t uptime_seconds = 0;
  PendingRestart pending_restart;
};

// The events of one widget's power warnings, each named for its step.
class AuditLog : public EventReporter {
 public:
  using EventReporter::EventReporter;

  void warning_opened(const WarningFacts& facts);
  void warning_ended(PowerAction action, WarningEnd how, std::int64_t seconds_left);
  // By CONFIRM with seconds left, or with none at the end of the count; the reason given, empty for none.
  void command_started(PowerAction action, std::int64_t seconds_left, std::string_view command_line,
                       std::string_view reason = {});
  // The system's error code when it could not start; its text, when the system has one.
  void command_not_started(PowerAction action, std::uint32_t error, const std::optional<std::string>& text);
  void command_failed(PowerAction action, std::uint32_t exit_status, const std::optional<std::string>& text);
  // Windows asked whether it may shut down or restart (it does not say which), and the widget said no.
  void windows_shutdown_refused();
  // Windows asked the same, and the widget let it go ahead since nobody at its session could answer.
  void windows_shutdown_let_through(SessionAbsence why);

 private:
  // A command that did not start and one that failed tell the same: the action, the code, its text.
  void command_failure(EventId id, PowerAction action, std::uint32_t code, const std::optional<std::string>& text);
};

}  // namespace marquell
