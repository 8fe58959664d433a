#pragma once
// What Save in the settings window writes: the user's record with the window's values in it, except
// where a policy sets the field.

#include <string>

#include "config/machine_config.h"
#include "config/policy.h"

namespace marquell {

// The settings window's entries and switches as they stand when Save is pressed, in UTF-8.
struct SettingsInput {
  std::string role, purpose, countdown;
  bool start_with_windows = true;
  bool always_on_top = false;
};

// The user's record after Save: the role and the purpose as typed, trimmed (their defaults when
// blank), the countdown when it is a whole number of at least one second (else its default), both
// switches, and accent_mode back to "system"; every field that a policy in force sets keeps the
// user's own value instead (with Accent set, accent_mode and accent).
MachineConfig record_after_settings_save(const MachineConfig& users, const SettingsInput& input,
                                         const PolicyValues& policies);

}  // namespace marquell
