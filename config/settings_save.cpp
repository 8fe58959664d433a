#include "config/settings_save.h"

namespace marquell {
namespace {

std::string text_or(const std::string& text, std::string_view fallback) {
  const std::string_view trimmed = trim_config_space(text);
  return std::string(trimmed.empty() ? fallback : trimmed);
}

}  // namespace

MachineConfig record_after_settings_save(const MachineConfig& users, const SettingsInput& input,
                                         const PolicyValues& policies) {
  MachineConfig saved = users;
  saved.role = text_or(input.role, DEFAULT_ROLE);
  saved.purpose = text_or(input.purpose, DEFAULT_PURPOSE);
  saved.accent_mode = AccentMode::system;
  saved.safe_shutdown_delay_seconds = normalize_safe_shutdown_delay(JsonValue(input.countdown));
  saved.start_with_windows = input.start_with_windows;
  saved.always_on_top = input.always_on_top;
  return keep_users_managed_fields(std::move(saved), users, policies);
}

}  // namespace marquell
