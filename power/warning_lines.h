#pragma once
// The lines that the power warning adds when there is more to know than the count: a command that
// did not go through, other people on the machine, a remote session, and the typed-name guard.
// Texts are UTF-8, in `language`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "power/power_action.h"

namespace marquell {

// Why the power command did not go through: the system's error code when it could not start, or
// the status it exited with.
struct PowerFailure {
  std::uint32_t code = 0;
  bool exited = false;
};

// "Shutdown did not start: Access is denied.", with the system's text for the code, or the bare
// code when the system has none: "... did not start: exit status 1234." or "... error 1234."
std::string power_failure_line(const Language& language, PowerAction action, const PowerFailure& failure,
                               const std::optional<std::string>& system_text);

// "2 other users are signed in: alice, bob"; three names at most, then "and N more". Empty for none.
std::string other_users_line(const Language& language, const std::vector<std::string>& user_names);

// "Their programs and yours will close without asking.": the power command with others signed in.
std::string others_closed_line(const Language& language);

// "You are connected remotely from LAPTOP-7."; without a client name, "You are connected remotely."
std::string remote_session_line(const Language& language, std::string_view client_name);

// Whether the warning asks for the machine's name, by the policy value RequireTypedName: none or 0
// never, 1 always, 2 only in a remote session or while other users are signed in.
bool asks_for_typed_name(std::optional<std::uint32_t> rule, bool remote_session, bool others_signed_in);

// Whether the warning asks for a reason, by the policy value RequireReason: as asks_for_typed_name.
bool asks_for_reason(std::optional<std::uint32_t> rule, bool remote_session, bool others_signed_in);

// What the warning asks before it counts, decided once when it opens.
struct WarningDemands {
  bool typed_name = false;
  bool reason = false;
  // Whether the warning opened within the maintenance hours; none without them.
  std::optional<bool> within_hours;
  // "Outside the maintenance hours (22:00–06:00)"; empty within them or without them.
  std::string hours_note;
};
// Outside the maintenance hours (`hours`, the policy's text) the warning asks for the name and,
// unless `reason_rule` is none or 0, for a reason, whatever the other rules say; within them, or
// without hours that parse, as the rules say.
WarningDemands warning_demands(const Language& language, std::optional<std::uint32_t> typed_name_rule,
                               std::optional<std::uint32_t> reason_rule, const std::optional<std::string>& hours,
                               LocalTime now, bool remote_session, bool others_signed_in);

// Whether a typed reason will do: at least three characters that are not white space.
bool reason_is_given(std::string_view typed);

// "Type WS-01 to continue".
std::string typed_name_prompt(const Language& language, std::string_view name);
// Whether `typed` is `name`, in any case and with white space around it; never for a blank name.
bool typed_name_matches(std::string_view typed, std::string_view name);

}  // namespace marquell
