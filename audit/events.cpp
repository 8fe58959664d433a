#include "audit/events.h"

namespace marquell {
namespace {

std::string_view action_name(PowerAction action) {
  switch (action) {
    case PowerAction::shutdown:
      return "shutdown";
    case PowerAction::restart:
      return "restart";
  }
  return "";
}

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

std::string insertion_string(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    safe += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') safe += "\u2060";
  }
  return safe;
}

void AuditLog::report(EventId id, EventType type, std::initializer_list<std::string_view> strings) {
  if (!origin_) {
    std::vector<std::string>& origin = origin_.emplace();
    // The machine as Windows names it (its DNS host name, whole where NetBIOS cuts it at 15
    // characters), in capitals as the plaque shows names: not COMPUTERNAME, which whoever starts the
    // widget can set.
    const std::string machine = get_environment_machine_name(std::nullopt, platform_.network_host_name());
    origin.push_back(std::move(detected_machine_defaults(machine).display_name));
    origin.push_back(platform_.user_name());
    origin.push_back(std::to_string(platform_.session_id()));
  }
  Event event{id, type, {}};
  for (const std::string& text : *origin_) event.strings.push_back(insertion_string(text));
  for (const std::string_view text : strings) event.strings.push_back(insertion_string(text));
  sink_.report(event);
}

void AuditLog::warning_opened(const WarningFacts& facts) {
  report(EventId::warning_opened, EventType::information,
         {action_name(facts.action), std::to_string(facts.seconds), facts.typed_name_guard ? "yes" : "no",
          std::to_string(static_cast<std::uint32_t>(facts.other_users.size())), joined(facts.other_users),
          facts.remote_client ? "remote" : "local", text_or_empty(facts.remote_client),
          !facts.within_hours ? "not set" : *facts.within_hours ? "inside" : "outside",
          std::to_string(facts.uptime_seconds),
          facts.pending_restart.any() ? restart_source_words(facts.pending_restart) : "none"});
}

void AuditLog::warning_ended(PowerAction action, WarningEnd how, std::int64_t seconds_left) {
  report(EventId::warning_ended, EventType::information,
         {action_name(action), end_name(how), std::to_string(seconds_left)});
}

void AuditLog::command_started(PowerAction action, std::int64_t seconds_left, std::string_view command_line,
                               std::string_view reason) {
  report(EventId::command_started, EventType::information,
         {action_name(action), seconds_left > 0 ? "CONFIRM" : "the end of the countdown",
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
  report(id, EventType::error, {action_name(action), std::to_string(code), text_or_empty(text)});
}

void AuditLog::windows_shutdown_refused() { report(EventId::windows_shutdown_refused, EventType::warning, {}); }

void AuditLog::windows_shutdown_let_through(SessionAbsence why) {
  report(EventId::windows_shutdown_let_through, EventType::warning, {absence_name(why)});
}

void AuditLog::settings_file_refused(std::string_view path, std::string_view copy) {
  report(EventId::settings_file_refused, EventType::warning, {path, copy});
}

void AuditLog::settings_file_left(std::string_view path) {
  report(EventId::settings_file_left, EventType::warning, {path});
}

void AuditLog::settings_file_held(std::string_view path) {
  report(EventId::settings_file_held, EventType::warning, {path});
}

void AuditLog::settings_file_unwritable(std::string_view path) {
  report(EventId::settings_file_unwritable, EventType::warning, {path});
}

void AuditLog::settings_file_usable(std::string_view path) {
  report(EventId::settings_file_usable, EventType::information, {path});
}

void SettingsFileHealth::loaded(const LoadedConfig& loaded) {
  // A file that does not parse and may still be being written: nothing is known yet.
  if (loaded.unparsed) return;
  const bool was_troubled = troubled();
  if (!loaded.read) {
    if (!held_) log_.settings_file_held(location_.file);
    held_ = true;
    return;
  }
  held_ = false;
  if (loaded.refusal == LoadedConfig::Refusal::kept) log_.settings_file_refused(location_.file, location_.refused_copy);
  if (loaded.refusal == LoadedConfig::Refusal::left && !left_) log_.settings_file_left(location_.file);
  left_ = loaded.refusal == LoadedConfig::Refusal::left;
  if (loaded.write_failed || loaded.written) wrote(loaded.written);
  check_usable(was_troubled);
}

void SettingsFileHealth::saved(bool written) {
  if (held_) return;  // nothing is written while the file is held: that is no other trouble
  const bool was_troubled = troubled();
  wrote(written);
  check_usable(was_troubled);
}

void SettingsFileHealth::wrote(bool written) {
  if (!written && !unwritable_) log_.settings_file_unwritable(location_.file);
  unwritable_ = !written;
}

void SettingsFileHealth::check_usable(bool was_troubled) {
  if (was_troubled && !troubled()) log_.settings_file_usable(location_.file);
}

}  // namespace marquell
