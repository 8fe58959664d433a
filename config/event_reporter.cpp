#include "config/event_reporter.h"

#include "config/machine_config.h"

namespace marquell {

void EventReporter::report(EventId id, EventType type, std::initializer_list<std::string_view> strings) {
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

}  // namespace marquell
