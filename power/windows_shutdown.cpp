#include "power/windows_shutdown.h"

#include "config/unicode.h"

namespace marquell {

bool refuses_end_session(const EndSessionQuery& query, bool guard_in_force, bool own_command_running) {
  return guard_in_force && !own_command_running && query.is_shutdown_or_restart();
}

std::string windows_shutdown_reason(const Language& language, const MachineConfig& config, std::string_view hours) {
  const bool with_purpose = config.purpose != DEFAULT_PURPOSE;
  const TextId id = hours.empty()
                        ? (with_purpose ? TextId::windows_shutdown_reason : TextId::windows_shutdown_reason_plain)
                        : (with_purpose ? TextId::windows_shutdown_reason_hours
                                        : TextId::windows_shutdown_reason_hours_plain);
  // Windows shows one line, as the plaque shows the texts: line breaks, other controls and direction
  // marks become spaces.
  const std::string text = text_for_display(format_text(
      language, id,
      {{"name", config.display_name}, {"role", config.role}, {"purpose", config.purpose}, {"hours", hours}}));
  const bool cut = utf16_length(text) > MAX_BLOCK_REASON_UNITS;
  const std::size_t room = cut ? MAX_BLOCK_REASON_UNITS - 1 : MAX_BLOCK_REASON_UNITS;  // "…" takes one
  std::string reason(first_utf16_units(text, room));
  if (!cut) return reason;
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  reason += "\xE2\x80\xA6";
  return reason;
}

}  // namespace marquell
