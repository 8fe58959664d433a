#include "widget/power_command.h"

namespace marquell {

bool PowerCommand::start(PowerAction action, bool others_signed_in, const std::optional<std::string>& reason) {
  stop();
  ProcessStart started = execute_local_power_action(action, others_signed_in, platform_, reason);
  if (!started.process) {
    failed_(action, {started.error, false});
    return false;
  }
  action_ = action;
  process_ = std::move(started.process);
  watch_ = scheduler_.when_signalled(process_->wait_handle(), [this] { ended(); });
  return true;
}

void PowerCommand::ended() {
  watch_.reset();
  const std::optional<std::uint32_t> status = process_->exit_status();
  process_.reset();
  if (status && *status != 0) failed_(action_, {*status, true});
}

void PowerCommand::stop() {
  cancel_pending(scheduler_, watch_);
  process_.reset();
}

}  // namespace marquell
