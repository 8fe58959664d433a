#include "power/audit_log.h"

namespace marquell {
namespace {

std::string_view end_name(WarningEnd how) {
  switch (how) {
    case WarningEnd::abort_button:
      return "ABORT";
    case WarningEnd::escape_key:
      return "Escape";
    case WarningEnd::file_changed:
      return "a change of the settings file";
    case WarningEnd::policy_changed:
      return "a change of policy";
    case WarningEnd::widget_ended:
      return "the end of the widget";
  }
  return "";
}

std::string_view absence_name(SessionAbsence why) {
  switch (why) {
    case SessionAbsence::disconnected:
      return "disconnected";
    case SessionAbsence::locked:
      return "locked";
    case SessionAbsence::no_user:
      return "no user";
    case SessionAbsence::none:
      break;
  }
  return "";
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

// The text, or an empty one for none.
std::string_view text_or_empty(const std::optional<std::string>& text) { return text ? *text : std::string_view(); }

}  // namespace

void AuditLog::warning_opened(const WarningFacts& facts) {
  report(EventId::warning_opened, EventType::information,
         {traits_of(facts.action).event_name, std::to_string(facts.seconds), facts.typed_name_guard ? "yes" : "no",
          std::to_string(static_cast<std::uint32_t>(facts.other_users.size())), joined(facts.other_users),
          facts.remote_client ? "remote" : "local", text_or_empty(facts.remote_client),
          !facts.within_hours ? "not set" : *facts.within_hours ? "inside" : "outside",
          std::to_string(facts.uptime_seconds),
          facts.pending_restart.any() ? restart_source_words(facts.pending_restart) : "none"});
}

void AuditLog::warning_ended(PowerAction action, WarningEnd how, std::int64_t seconds_left) {
  report(EventId::warning_ended, EventType::information,
         {traits_of(action).event_name, end_name(how), std::to_string(seconds_left)});
}

void AuditLog::command_started(PowerAction action, std::int64_t seconds_left, std::string_view command_line,
                               std::string_view reason) {
  report(EventId::command_started, EventType::information,
         {traits_of(action).event_name, seconds_left > 0 ? "CONFIRM" : "the end of the countdown",
          std::to_string(seconds_left), command_line, reason});
}

void AuditLog::command_not_started(PowerAction action, std::uint32_t error, const std::optional<std::string>& text) {
  command_failure(EventId::command_not_started, action, error, text);
}

void AuditLog::command_failed(PowerAction action, std::uint32_t exit_status, const std::optional<std::string>& text) {
  command_failure(EventId::command_failed, action, exit_status, text);
}

void AuditLog::command_failure(EventId id, PowerAction action, std::uint32_t code,
                               const std::optional<std::string>& text) {
  report(id, EventType::error, {traits_of(action).event_name, std::to_string(code), text_or_empty(text)});
}

void AuditLog::windows_shutdown_refused() { report(EventId::windows_shutdown_refused, EventType::warning, {}); }

void AuditLog::windows_shutdown_let_through(SessionAbsence why) {
  report(EventId::windows_shutdown_let_through, EventType::warning, {absence_name(why)});
}

}  // namespace marquell
