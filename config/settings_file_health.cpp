#include "config/settings_file_health.h"

namespace marquell {

void SettingsFileHealth::report(EventId id) {
  // Each trouble is a warning; its end is information.
  const EventType type = id == EventId::settings_file_usable ? EventType::information : EventType::warning;
  if (id == EventId::settings_file_refused) {
    log_.report(id, type, {location_.file, location_.refused_copy});
  } else {
    log_.report(id, type, {location_.file});
  }
}

void SettingsFileHealth::loaded(const LoadedConfig& loaded) {
  // A file that does not parse and may still be being written: nothing is known yet.
  if (loaded.unparsed) return;
  const bool was_troubled = troubled();
  if (!loaded.read) {
    if (!held_) report(EventId::settings_file_held);
    held_ = true;
    return;
  }
  held_ = false;
  if (loaded.refusal == LoadedConfig::Refusal::kept) report(EventId::settings_file_refused);
  if (loaded.refusal == LoadedConfig::Refusal::left && !left_) report(EventId::settings_file_left);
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
  if (!written && !unwritable_) report(EventId::settings_file_unwritable);
  unwritable_ = !written;
}

void SettingsFileHealth::check_usable(bool was_troubled) {
  if (was_troubled && !troubled()) report(EventId::settings_file_usable);
}

}  // namespace marquell
