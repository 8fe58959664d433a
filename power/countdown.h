#pragma once
// The power warning's countdown: idle, counting, or fired. Started at n, it shows n at once and
// one less every second; step k is due k seconds after the start, so late timers do not add up.
// At zero, or when fired early, it fires once and shows nothing more.

#include <cstdint>
#include <optional>

#include "platform/callback.h"
#include "platform/scheduler.h"
#include "power/power_action.h"

namespace marquell {

inline constexpr std::chrono::milliseconds COUNTDOWN_STEP{1000};

class Countdown {
 public:
  enum class State { idle, counting, fired };

  // `show` receives each count as it falls due; `fire` runs with the action, once per start.
  Countdown(Scheduler& scheduler, Callback<void(std::int64_t seconds)> show,
            Callback<void(PowerAction action)> fire);
  ~Countdown();
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  // From any state: counts `seconds` down for `action`.
  void start(PowerAction action, std::int64_t seconds);
  // While counting: fires at once. Otherwise ignored.
  void fire_now();
  // Back to idle; nothing fires.
  void stop();

  State state() const { return state_; }
  // The count shown last since the start: the seconds that were left when it fired or stopped.
  std::int64_t shown() const { return shown_; }

 private:
  void step();

  Scheduler& scheduler_;
  Callback<void(std::int64_t)> show_;
  Callback<void(PowerAction)> fire_;
  State state_ = State::idle;
  PowerAction action_ = PowerAction::shutdown;
  std::int64_t seconds_ = 0;
  std::int64_t steps_ = 0;
  std::int64_t shown_ = 0;
  Scheduler::Clock::time_point started_{};
  std::optional<Scheduler::TimerId> timer_;
};

}  // namespace marquell
