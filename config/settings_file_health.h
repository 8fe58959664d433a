#pragma once

#include "config/config_store.h"
#include "config/event_reporter.h"

namespace marquell {

// The settings file's troubles, each reported once when it starts and "usable" once all are over:
// held by another program, not writable, or refused and left as it is; a file refused and kept is
// reported at every refusal, since the defaults replace it at once.
class SettingsFileHealth {
 public:
  // `location` outlives the health.
  SettingsFileHealth(EventReporter& log, const ConfigLocation& location) : log_(log), location_(location) {}

  // What a load found and did.
  void loaded(const LoadedConfig& loaded);
  // Whether a save wrote the file.
  void saved(bool written);

 private:
  // With the file's path, and for a refusal the copy it was kept as.
  void report(EventId id);
  void wrote(bool written);
  void check_usable(bool was_troubled);
  bool troubled() const { return held_ || unwritable_ || left_; }

  EventReporter& log_;
  const ConfigLocation& location_;
  bool held_ = false, unwritable_ = false, left_ = false;
};

}  // namespace marquell
