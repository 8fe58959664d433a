#include "widget/shutdown_guard.h"

namespace marquell {

ShutdownGuard::ShutdownGuard(Platform& platform, Scheduler& scheduler, WindowHandle window)
    : platform_(platform), scheduler_(scheduler), window_(window) {}

ShutdownGuard::~ShutdownGuard() {
  cancel_pending(scheduler_, own_command_pass_);
  if (given_) platform_.set_shutdown_block_reason(window_, std::nullopt);
}

void ShutdownGuard::set_reason(std::optional<std::string> reason) {
  reason_ = std::move(reason);
  sync();
}

bool ShutdownGuard::allows(const EndSessionQuery& query) {
  const bool refused = refuses_end_session(query, in_force(), own_command_pass_.has_value());
  // Let go, the reason goes too, so Windows does not list the widget; refused, it must stand.
  let_go_ = !refused;
  sync();
  return !refused;
}

void ShutdownGuard::session_continues() {
  let_go_ = false;
  end_pass();  // the shutdown the widget started did not happen after all
}

void ShutdownGuard::stand_aside() {
  if (!in_force()) return;  // nothing to stand aside from, and no timer
  cancel_pending(scheduler_, own_command_pass_);
  own_command_pass_ = scheduler_.schedule(OWN_COMMAND_PASS, [this] {
    own_command_pass_.reset();
    end_pass();
  });
  sync();
}

void ShutdownGuard::own_command_failed() { end_pass(); }

void ShutdownGuard::end_pass() {
  cancel_pending(scheduler_, own_command_pass_);
  let_go_ = false;  // whatever the widget let go ahead meanwhile was that command's end
  sync();
}

void ShutdownGuard::sync() {
  const std::optional<std::string> wanted = own_command_pass_ || let_go_ ? std::nullopt : reason_;
  if (wanted == given_) return;
  if (given_ && wanted) platform_.set_shutdown_block_reason(window_, std::nullopt);  // a new text replaces the old
  if (given_ || wanted) platform_.set_shutdown_block_reason(window_, wanted);
  given_ = wanted;
}

}  // namespace marquell
