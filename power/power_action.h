#pragma once
// The guarded power actions: everything that belongs to one stands in its row of one table, and
// the system command that carries them out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/color.h"
#include "platform/platform.h"
#include "power/power_actions.h"
#include "text/texts.h"

namespace marquell {

struct PowerActionTraits {
  // shutdown.exe's arguments.
  std::string_view arguments;
  // Its name in the Application log's events.
  std::string_view event_name;
  // "Shutdown": its button on the plaque.
  TextId name;
  // "Action: Shutdown", under the machine's name on the warning.
  TextId warning_line;
  // What a screen reader reads for the warning, without and with the count.
  TextId spoken, spoken_counting;
  // "Shutdown did not start: {reason}".
  TextId failure_line;
  // "Reason for this shutdown", over the entry of the reason.
  TextId reason_prompt;
  // Its button on the plaque, and while pressed.
  Rgb button, button_pressed;
};

// Each action's row: a case of its own, so that an action without one does not compile (-Wswitch)
// and none stands in for another.
constexpr PowerActionTraits traits_of(PowerAction action) {
  switch (action) {
    case PowerAction::shutdown:
      return {.arguments = "/s /t 0",
              .event_name = "shutdown",
              .name = TextId::shutdown,
              .warning_line = TextId::warning_action_shutdown,
              .spoken = TextId::warning_spoken_shutdown,
              .spoken_counting = TextId::warning_spoken_shutdown_counting,
              .failure_line = TextId::shutdown_failed,
              .reason_prompt = TextId::reason_prompt_shutdown,
              .button = {0x5f, 0x11, 0x18},
              .button_pressed = {0x8f, 0x18, 0x23}};
    case PowerAction::restart:
      return {.arguments = "/r /t 0",
              .event_name = "restart",
              .name = TextId::restart,
              .warning_line = TextId::warning_action_restart,
              .spoken = TextId::warning_spoken_restart,
              .spoken_counting = TextId::warning_spoken_restart_counting,
              .failure_line = TextId::restart_failed,
              .reason_prompt = TextId::reason_prompt_restart,
              .button = {0x13, 0x23, 0x3a},
              .button_pressed = {0x1d, 0x3d, 0x66}};
  }
  __builtin_trap();  // not an action: nothing runs
}

// The count as the warning shows it: "12 seconds", "1 second", "0 seconds".
std::string countdown_text(const Language& language, std::int64_t seconds);

// Whether a screen reader is told the count: at the start of a countdown from `start`, at 10 and at
// each of the last five.
bool is_announced_count(std::int64_t count, std::int64_t start);

// shutdown.exe keeps at most this many characters (UTF-16 units) of a comment (/c).
inline constexpr std::size_t MAX_SHUTDOWN_COMMENT_UNITS = 512;

// The reason as Windows' record takes it: each control character a space, the white space around
// it gone, and cut to MAX_SHUTDOWN_COMMENT_UNITS between two characters.
std::string shutdown_comment(std::string_view reason);

// `text` as one argument of a command line, in quotes, that CommandLineToArgvW and the C runtime
// read back as `text` exactly: a quote and the backslashes before it are escaped, and backslashes
// before the closing quote doubled.
std::string quoted_argument(std::string_view text);

// shutdown.exe's arguments for `action`. With other users signed in, shutdown.exe without /f fails
// with ERROR_SHUTDOWN_USERS_LOGGED_ON (1191): /f is its only way past, and it closes every
// session's programs without asking, this one's too. With a reason, Windows records it with the
// shutdown (event 1074) as a planned one of the reason "Other": /d p:0:0 /c "the reason".
std::string power_command_arguments(PowerAction action, bool others_signed_in,
                                    const std::optional<std::string>& reason = std::nullopt);

// Starts shutdown.exe from the system folder, by its full path, so no file of that name in the
// current or the program's folder can stand in for it. Does not wait for it.
ProcessStart execute_local_power_action(PowerAction action, bool others_signed_in, Platform& platform,
                                        const std::optional<std::string>& reason = std::nullopt);
// The command line that execute_local_power_action starts: "C:\Windows\system32\shutdown.exe" /s /t 0.
std::string power_command_line(PowerAction action, bool others_signed_in, const Platform& platform,
                               const std::optional<std::string>& reason = std::nullopt);

}  // namespace marquell
