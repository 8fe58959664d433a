#include "power/countdown.h"

namespace marquell {

Countdown::Countdown(Scheduler& scheduler, Callback<void(std::int64_t)> show,
                     Callback<void(PowerAction)> fire)
    : scheduler_(scheduler), show_(std::move(show)), fire_(std::move(fire)) {}

Countdown::~Countdown() { cancel_pending(scheduler_, timer_); }

void Countdown::start(PowerAction action, std::int64_t seconds) {
  cancel_pending(scheduler_, timer_);
  state_ = State::counting;
  action_ = action;
  seconds_ = seconds;
  steps_ = 0;
  started_ = scheduler_.now();
  step();
}

void Countdown::fire_now() {
  if (state_ != State::counting) return;
  cancel_pending(scheduler_, timer_);
  state_ = State::fired;
  fire_(action_);
}

void Countdown::stop() {
  cancel_pending(scheduler_, timer_);
  state_ = State::idle;
}

void Countdown::step() {
  timer_.reset();
  const std::int64_t remaining = seconds_ - steps_;
  shown_ = remaining;
  show_(remaining);
  if (remaining <= 0) {
    fire_now();
    return;
  }
  ++steps_;
  const auto due = started_ + steps_ * COUNTDOWN_STEP;
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(due - scheduler_.now());
  timer_ = scheduler_.schedule(delay, [this] { step(); });
}

}  // namespace marquell
