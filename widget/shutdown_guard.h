#pragma once
// Windows' own shutdown and restart, held while GuardWindowsShutdown is in force: the widget gives
// Windows a reason that names the machine before any shutdown begins (Windows shows it on its
// screen of programs that prevent the shutdown), refuses the query for a shutdown or restart, and
// withdraws the reason whenever it lets the session end.

#include <chrono>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/scheduler.h"
#include "power/windows_shutdown.h"

namespace marquell {

// How long after the widget starts its own confirmed command the end of the session goes ahead:
// shutdown.exe asks Windows at once, and Windows asks every program in turn.
inline constexpr std::chrono::milliseconds OWN_COMMAND_PASS{60000};

class ShutdownGuard {
 public:
  // `window`: the widget's top-level window, made on this thread, which Windows asks.
  ShutdownGuard(Platform& platform, Scheduler& scheduler, WindowHandle window);
  ~ShutdownGuard();
  ShutdownGuard(const ShutdownGuard&) = delete;
  ShutdownGuard& operator=(const ShutdownGuard&) = delete;

  // The reason while the policy is set; none lifts the guard.
  void set_reason(std::optional<std::string> reason);
  bool in_force() const { return reason_.has_value(); }
  // WM_QUERYENDSESSION: whether the session may end.
  bool allows(const EndSessionQuery& query);
  // WM_ENDSESSION without the end: the session goes on, and so does the guard.
  void session_continues();
  // Just before the widget starts its own confirmed shutdown or restart: while the guard is in
  // force, the reason goes, and for OWN_COMMAND_PASS the end of the session goes ahead.
  void stand_aside();
  // The widget's own command did not go through: the guard is back at once.
  void own_command_failed();

 private:
  // The guard back in full.
  void end_pass();
  // Gives Windows the reason, or withdraws it, as the state asks; only a change reaches Windows.
  void sync();

  Platform& platform_;
  Scheduler& scheduler_;
  WindowHandle window_;
  std::optional<std::string> reason_;
  // What Windows holds.
  std::optional<std::string> given_;
  std::optional<Scheduler::TimerId> own_command_pass_;
  // Withdrawn for an end of the session the widget let go ahead, until the session goes on.
  bool let_go_ = false;
};

}  // namespace marquell
