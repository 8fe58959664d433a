#pragma once
// One-shot timers and waits for the controller, on the thread of the event loop. Tests give the
// controller a virtual clock instead.

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/callback.h"
#include "platform/platform.h"

namespace marquell {

class Scheduler {
 public:
  using TimerId = std::uint64_t;
  using Clock = std::chrono::steady_clock;

  virtual ~Scheduler() = default;
  // Runs `task` once from the event loop, `delay` from now; a delay of zero or less runs it as soon
  // as the loop is free, never within this call.
  virtual TimerId schedule(std::chrono::milliseconds delay, Callback<void()> task) = 0;
  // Runs `task` once, when `handle` is signalled (a process has ended, say). It is cancelled like a
  // timer; the handle must stay open until then.
  virtual TimerId when_signalled(WaitHandle handle, Callback<void()> task) = 0;
  // A timer or wait that already ran or was cancelled is ignored.
  virtual void cancel(TimerId timer) = 0;
  virtual Clock::time_point now() const = 0;
};

// Cancels `timer` when one is pending, and forgets it.
inline void cancel_pending(Scheduler& scheduler, std::optional<Scheduler::TimerId>& timer) {
  if (timer) scheduler.cancel(*timer);
  timer.reset();
}

}  // namespace marquell
