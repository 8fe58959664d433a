#pragma once
// Reports events in the widget's name: who and where (machine, user, session) is asked of the
// platform once, at the first event, and goes first in every event's strings.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/events.h"
#include "platform/platform.h"

namespace marquell {

class EventReporter {
 public:
  EventReporter(const Platform& platform, EventSink& sink) : platform_(platform), sink_(sink) {}

  void report(EventId id, EventType type, std::initializer_list<std::string_view> strings);

 private:
  const Platform& platform_;
  EventSink& sink_;
  // The machine, the user and the session, once asked.
  std::optional<std::vector<std::string>> origin_;
};

}  // namespace marquell
