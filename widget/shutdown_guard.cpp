#include "widget/shutdown_guard.h"

namespace marquell {

ShutdownGuard::ShutdownGuard(Platform& platform, WindowHandle window, bool asked_first)
    : platform_(platform), window_(window), asked_first_(asked_first) {}

ShutdownGuard::~ShutdownGuard() {
  if (given_) platform_.set_shutdown_block_reason(window_, std::nullopt);
}

void ShutdownGuard::set_reason(std::optional<std::string> reason) {
  reason_ = std::move(reason);
  if (in_force() != asked_first_) {
    asked_first_ = in_force();
    platform_.ask_first_at_shutdown(asked_first_);
  }
  sync();
}

EndSessionAnswer ShutdownGuard::answer(const EndSessionQuery& query) {
  EndSessionAnswer answer;
  if (refuses_end_session(query, in_force(), own_command_)) {
    // Windows' screen has no timeout: held where nobody can answer, the shutdown would wait for ever.
    answer.nobody_there = platform_.session_absence();
    answer.goes_ahead = answer.nobody_there != SessionAbsence::none;
  }
  // Let go, the reason goes too, so Windows does not list the widget; refused, it must stand.
  let_go_ = answer.goes_ahead;
  sync();
  return answer;
}

void ShutdownGuard::session_continues() { end_pass(); }  // a shutdown the widget started did not happen after all

void ShutdownGuard::stand_aside() {
  if (!in_force()) return;  // nothing to stand aside from
  own_command_ = true;
  sync();
}

void ShutdownGuard::own_command_over() { end_pass(); }

void ShutdownGuard::end_pass() {
  own_command_ = false;
  let_go_ = false;  // whatever the widget let go ahead meanwhile was that command's end
  sync();
}

void ShutdownGuard::sync() {
  const std::optional<std::string> wanted = own_command_ || let_go_ ? std::nullopt : reason_;
  if (wanted == given_) return;
  if (given_ && wanted) platform_.set_shutdown_block_reason(window_, std::nullopt);  // a new text replaces the old
  if (given_ || wanted) platform_.set_shutdown_block_reason(window_, wanted);
  given_ = wanted;
}

}  // namespace marquell
