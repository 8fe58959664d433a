#include "config/settings_file_health.h"

namespace marquell {

void SettingsFileHealth::loaded(const LoadedConfig& loaded) {
  // A file that does not parse and may still be being written: nothing is known yet.
  if (loaded.unparsed) return;
  const bool was_troubled = troubled();
  if (!loaded.read) {
    if (!held_) log_.report(EventId::settings_file_held, EventType::warning, {location_.file});
    held_ = true;
    return;
  }
  held_ = false;
  if (loaded.refusal == LoadedConfig::Refusal::kept) {
    log_.report(EventId::settings_file_refused, EventType::warning, {location_.file, location_.refused_copy});
  }
  if (loaded.refusal == LoadedConfig::Refusal::left && !left_) {
    log_.report(EventId::settings_file_left, EventType::warning, {location_.file});
  }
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
  if (!written && !unwritable_) log_.report(EventId::settings_file_unwritable, EventType::warning, {location_.file});
  unwritable_ = !written;
}

void SettingsFileHealth::check_usable(bool was_troubled) {
  if (was_troubled && !troubled()) log_.report(EventId::settings_file_usable, EventType::information, {location_.file});
}

}  // namespace marquell
