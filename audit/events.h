#pragma once
// The widget's events in the Windows Application log, source "Tavrolen Marquell": one for each step
// of a power warning, for Windows' own shutdown refused or let through, and for each change in what the settings
// file allows. Every event has a stable id, a type and its inserted strings; the texts around the
// strings are in audit/events.mc, compiled into the exe, which the package registers as the
// source's message file (without that, Windows shows the strings alone). The first three strings
// of every event name the machine (by the name Windows gives it), the user and the user's session.
// This is the words alone, which the platform writes and the domains report in; each domain's
// events are reported beside it (power/audit_log.h, config/settings_file_health.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace marquell
