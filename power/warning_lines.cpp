#include "power/warning_lines.h"

#include "config/machine_config.h"
#include "config/maintenance_hours.h"
#include "config/unicode.h"

namespace marquell {

std::string power_failure_line(const Language& language, PowerAction action, const PowerFailure& failure,
                               const std::optional<std::string>& system_text) {
  const std::string code = std::to_string(failure.code);
  const std::string reason =
      system_text && !system_text->empty()
          ? *system_text
          : format_text(language, failure.exited ? TextId::exit_status : TextId::error_code, {{"code", code}});
  std::string line = format_text(language, traits_of(action).failure_line, {{"reason", reason}});
  // The system's text ends a sentence in its own language; the line ends in the widget's.
  bool ended = false;
  for (const std::string_view stop : {".", "!", "?", "\u3002", "\uff01", "\uff1f"}) ended = ended || line.ends_with(stop);
  if (!ended) line += format_text(language, TextId::full_stop);
  return line;
}

std::string other_users_line(const Language& language, const std::vector<std::string>& user_names) {
  constexpr std::size_t NAMES_SHOWN = 3;
  const std::size_t count = user_names.size();
  if (count == 0) return {};
  std::string names;
  for (std::size_t i = 0; i < count && i < NAMES_SHOWN; ++i) {
    if (i) names += format_text(language, TextId::list_separator);
    names += user_names[i];
  }
  if (count > NAMES_SHOWN) {
    names = format_counted_text(language, TextId::more_users, static_cast<std::int64_t>(count - NAMES_SHOWN),
                                {{"names", names}});
  }
  return format_counted_text(language, TextId::other_users, static_cast<std::int64_t>(count), {{"names", names}});
}

std::string others_closed_line(const Language& language) {
  return format_text(language, TextId::others_closed_unasked);
}

std::string remote_session_line(const Language& language, std::string_view client_name) {
  const std::string_view name = trim_config_space(client_name);
  if (name.empty()) return format_text(language, TextId::remote_session);
  return format_text(language, TextId::remote_session_from, {{"client", name}});
}

bool asks_for_typed_name(std::optional<std::uint32_t> rule, bool remote_session, bool others_signed_in) {
  if (!rule) return false;
  switch (*rule) {
    case 1:
      return true;
    case 2:
      return remote_session || others_signed_in;
    default:
      return false;
  }
}

bool asks_for_reason(std::optional<std::uint32_t> rule, bool remote_session, bool others_signed_in) {
  return asks_for_typed_name(rule, remote_session, others_signed_in);
}

WarningDemands warning_demands(const Language& language, std::optional<std::uint32_t> typed_name_rule,
                               std::optional<std::uint32_t> reason_rule, const std::optional<std::string>& hours,
                               LocalTime now, bool remote_session, bool others_signed_in) {
  WarningDemands demands{asks_for_typed_name(typed_name_rule, remote_session, others_signed_in),
                         asks_for_reason(reason_rule, remote_session, others_signed_in), std::nullopt, {}};
  const std::optional<MaintenanceHours> parsed = hours ? parse_maintenance_hours(*hours) : std::nullopt;
  if (!parsed) return demands;
  demands.within_hours = within_maintenance_hours(*parsed, now);
  if (*demands.within_hours) return demands;
  demands.typed_name = true;
  demands.reason = demands.reason || reason_rule.value_or(0) != 0;
  const std::string shown = maintenance_hours_text(*parsed, format_text(language, TextId::day_names));
  demands.hours_note = format_text(language, TextId::outside_maintenance_hours, {{"hours", shown}});
  return demands;
}

bool reason_is_given(std::string_view typed) {
  const std::string shown = text_for_display(typed);
  int seen = 0;
  for (std::size_t at = 0; at < shown.size() && seen < 3;) {
    const char32_t c = next_code_point(shown, at);
    const bool space = c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200D) || c == 0x202F ||
                       c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
    if (!space) ++seen;
  }
  return seen >= 3;
}

std::string typed_name_prompt(const Language& language, std::string_view name) {
  return format_text(language, TextId::typed_name_prompt, {{"name", name}});
}

bool typed_name_matches(std::string_view typed, std::string_view name) {
  const std::string wanted = to_upper(trim_config_space(name));
  return !wanted.empty() && to_upper(trim_config_space(typed)) == wanted;
}

}  // namespace marquell
