#pragma once
// An event sink that keeps what it is given, for tests.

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
