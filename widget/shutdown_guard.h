#pragma once
// Windows' own shutdown and restart, held while GuardWindowsShutdown is in force: the widget asks
// Windows to query it before the applications at the default level, gives Windows a reason that
// names the machine (Windows shows it on its screen of programs that prevent the shutdown), refuses
// the query for a shutdown or restart while someone at the session can answer that screen, and
// withdraws the reason whenever it lets the session end.

#include <optional>
#include <string>

#include "platform/platform.h"
#include "power/windows_shutdown.h"

namespace marquell {

class ShutdownGuard {
 public:
  // `window`: the widget's top-level window, made on this thread, which Windows asks.
  // `asked_first`: whether the process asked already, before its window, to be asked first.
  ShutdownGuard(Platform& platform, WindowHandle window, bool asked_first);
  ~ShutdownGuard();
  ShutdownGuard(const ShutdownGuard&) = delete;
  ShutdownGuard& operator=(const ShutdownGuard&) = delete;

  // The reason while the policy is set; none lifts the guard.
  void set_reason(std::optional<std::string> reason);
  bool in_force() const { return reason_.has_value(); }
  // WM_QUERYENDSESSION: whether the session may end, and why a held one goes ahead.
  EndSessionAnswer answer(const EndSessionQuery& query);
  // WM_ENDSESSION without the end: the session goes on, and so does the guard.
  void session_continues();
  // Just before the widget starts its own confirmed shutdown or restart: while the guard is in
  // force, the reason goes, and the end of the session goes ahead until Windows says the session
  // goes on, the command did not go through, or the user leaves its warning.
  void stand_aside();
  // The widget's own command did not go through, or the user left its warning: the guard is back.
  void own_command_over();

 private:
  // The guard back in full.
  void end_pass();
  // Gives Windows the reason, or withdraws it, as the state asks; only a change reaches Windows.
  void sync();

  Platform& platform_;
  WindowHandle window_;
  std::optional<std::string> reason_;
  // What Windows holds.
  std::optional<std::string> given_;
  // Whether Windows was asked to query the widget first.
  bool asked_first_ = false;
  // From the widget's own command until its shutdown is over.
  bool own_command_ = false;
  // Withdrawn for an end of the session the widget let go ahead, until the session goes on.
  bool let_go_ = false;
};

}  // namespace marquell
