#pragma once
// An event sink that keeps what it is given, for tests.

#include <ostream>
#include <vector>

#include "audit/events.h"

namespace marquell::testing {

class RecordingEventSink final : public EventSink {
 public:
  void report(const Event& event) override { events.push_back(event); }
  // The ids, in the order reported.
  std::vector<EventId> ids() const {
    std::vector<EventId> found;
    for (const Event& event : events) found.push_back(event.id);
    return found;
  }

  std::vector<Event> events;
};

}  // namespace marquell::testing

namespace marquell {

// For the tests' messages: "1001 information {"WS-01", ...}".
inline void PrintTo(const Event& event, std::ostream* out) {
  static constexpr const char* TYPES[] = {"information", "warning", "error"};
  *out << static_cast<int>(event.id) << ' ' << TYPES[static_cast<int>(event.type)] << " {";
  for (std::size_t i = 0; i < event.strings.size(); ++i) *out << (i ? ", \"" : "\"") << event.strings[i] << '"';
  *out << '}';
}

}  // namespace marquell
