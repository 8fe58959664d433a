#pragma once
// The power command the warning started, watched until it ends, so that the warning can say when
// it could not start or exited with a failure. Runs on the scheduler's thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/callback.h"
#include "platform/platform.h"
#include "platform/scheduler.h"
#include "power/power_action.h"
#include "power/warning_lines.h"

namespace marquell {

class PowerCommand {
 public:
  // `failed` runs within `start` for a command that could not start, and from the event loop for one
  // that exited with a status other than 0.
  using Failed = Callback<void(PowerAction, const PowerFailure&)>;
  PowerCommand(Platform& platform, Scheduler& scheduler, Failed failed)
      : platform_(platform), scheduler_(scheduler), failed_(failed) {}
  ~PowerCommand() { stop(); }
  PowerCommand(const PowerCommand&) = delete;
  PowerCommand& operator=(const PowerCommand&) = delete;

  // Starts the action's command, as execute_local_power_action does, and watches it: whether it started.
  bool start(PowerAction action, bool others_signed_in, const std::optional<std::string>& reason);
  // Whatever the command does from now on goes untold.
  void stop();
  bool watching() const { return watch_.has_value(); }

 private:
  void ended();

  Platform& platform_;
  Scheduler& scheduler_;
  Failed failed_;
  PowerAction action_ = PowerAction::shutdown;
  std::unique_ptr<StartedProcess> process_;
  std::optional<Scheduler::TimerId> watch_;
};

}  // namespace marquell
