#pragma once
// The widget's events in the Windows Application log, source "Tavrolen Marquell": one for each step
// of a power warning, for Windows' own shutdown refused or let through, and for each change in what the settings
// file allows. Every event has a stable id, a type and its inserted strings; the texts around the
// strings are in audit/events.mc, compiled into the exe, which the package registers as the
// source's message file (without that, Windows shows the strings alone). The first three strings
// of every event name the machine (by the name Windows gives it), the user and the user's session.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_store.h"
#include "desktop/machine_state.h"
#include "platform/platform.h"
#include "power/power_action.h"

namespace marquell {

inline constexpr std::string_view EVENT_SOURCE = "Tavrolen Marquell";

// The ids Event Viewer shows; audit/events.mc holds a message for each, with as many inserts.
enum class EventId : std::uint16_t {
  warning_opened = 1000,
  warning_ended = 1001,
  command_started = 1002,
  command_not_started = 1003,
  command_failed = 1004,
  windows_shutdown_refused = 1005,
  windows_shutdown_let_through = 1006,
  settings_file_refused = 1100,
  settings_file_left = 1101,
  settings_file_held = 1102,
  settings_file_unwritable = 1103,
  settings_file_usable = 1104,
};

enum class EventType { information, warning, error };

// `text` as an inserted string that Event Viewer shows as it stands: it reads "%%" and a number in
// the formatted message as a reference to a parameter message, so a word joiner (U+2060) parts
// every two percent signs.
std::string insertion_string(std::string_view text);

struct Event {
  EventId id;
  EventType type;
  // UTF-8; %1, %2, ... of the message.
  std::vector<std::string> strings;

  friend bool operator==(const Event&, const Event&) = default;
};

// Where events go: the Application log, or a test's list.
class EventSink {
 public:
  virtual void report(const Event& event) = 0;

 protected:
  ~EventSink() = default;
};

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

// The events of one widget, each named for its step. Who and where (machine, user, session) is
// asked of the platform once, at the first event.
class AuditLog {
 public:
  AuditLog(const Platform& platform, EventSink& sink) : platform_(platform), sink_(sink) {}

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

  // The settings file at `path`: refused as not JSON and kept as `copy`, or left as it is.
  void settings_file_refused(std::string_view path, std::string_view copy);
  void settings_file_left(std::string_view path);
  void settings_file_held(std::string_view path);
  void settings_file_unwritable(std::string_view path);
  void settings_file_usable(std::string_view path);

 private:
  void report(EventId id, EventType type, std::initializer_list<std::string_view> strings);
  // A command that did not start and one that failed tell the same: the action, the code, its text.
  void command_failure(EventId id, PowerAction action, std::uint32_t code, const std::optional<std::string>& text);

  const Platform& platform_;
  EventSink& sink_;
  // The machine, the user and the session, once asked.
  std::optional<std::vector<std::string>> origin_;
};

// The settings file's troubles, each reported once when it starts and "usable" once all are over:
// held by another program, not writable, or refused and left as it is; a file refused and kept is
// reported at every refusal, since the defaults replace it at once.
class SettingsFileHealth {
 public:
  // `location` outlives the health.
  SettingsFileHealth(AuditLog& log, const ConfigLocation& location) : log_(log), location_(location) {}

  // What a load found and did.
  void loaded(const LoadedConfig& loaded);
  // Whether a save wrote the file.
  void saved(bool written);

 private:
  void wrote(bool written);
  void check_usable(bool was_troubled);
  bool troubled() const { return held_ || unwritable_ || left_; }

  AuditLog& log_;
  const ConfigLocation& location_;
  bool held_ = false, unwritable_ = false, left_ = false;
};

}  // namespace marquell
