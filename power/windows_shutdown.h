#pragma once
// Windows' own end of the session, as the widget answers it when GuardWindowsShutdown is set: a
// shutdown or restart is held with a reason that names the machine, which Windows shows on its
// screen of programs that prevent the shutdown; everything else goes ahead.

#include <string>

#include "config/machine_config.h"
#include "platform/platform.h"
#include "text/texts.h"

namespace marquell {

// What WM_QUERYENDSESSION's lParam says besides "the machine goes down" (none of them set).
struct EndSessionQuery {
  bool logoff = false;     // ENDSESSION_LOGOFF: a sign-out
  bool critical = false;   // ENDSESSION_CRITICAL: Windows forces the end
  bool close_app = false;  // ENDSESSION_CLOSEAPP: Restart Manager (an installer) closes the program

  bool is_shutdown_or_restart() const { return !logoff && !critical && !close_app; }
};

// Whether the guard holds the query: only a plain shutdown or restart, while the guard is in force
// and the widget's own confirmed command is not what asks. A held query is refused while someone
// at the widget's session can answer Windows' screen.
bool refuses_end_session(const EndSessionQuery& query, bool guard_in_force, bool own_command_running);

// What the widget answers Windows' question.
struct EndSessionAnswer {
  bool goes_ahead = true;
  // Why a shutdown or restart that the guard holds went ahead all the same: nobody at the session
  // could answer. `none` for every other answer.
  SessionAbsence nobody_there = SessionAbsence::none;
};

// Windows cuts the reason it shows after this many UTF-16 units (MAX_STR_BLOCKREASON less its end).
inline constexpr std::size_t MAX_BLOCK_REASON_UNITS = 255;

// "This is WS-01 (Build server): Nightly builds, do not restart by day", or without the purpose
// when it is the default; with maintenance hours (their text, "22:00–06:00"; empty for none)
// "This is WS-01 (Build server), maintenance hours 22:00–06:00: ...". On one line, at most
// MAX_BLOCK_REASON_UNITS long, ending in "…" when cut.
std::string windows_shutdown_reason(const Language& language, const MachineConfig& config,
                                    std::string_view hours = {});

}  // namespace marquell
