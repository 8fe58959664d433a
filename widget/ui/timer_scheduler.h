#pragma once
// The event loop's one-shot timers and waits: Win32 timers on a message-only window, and handles
// on the loop's wait list.

#include <vector>

#include "platform/scheduler.h"
#include "widget/ui/wait_list.h"
#include "widget/ui/window.h"

namespace marquell::ui {

class TimerScheduler final : public Scheduler, private Window {
 public:
  // Handles are waited for on `waits`, which must outlive the scheduler.
  TimerScheduler(WindowKey key, WaitList& waits);
  ~TimerScheduler() override;
  using Window::hwnd;

  TimerId schedule(std::chrono::milliseconds delay, Callback<void()> task) override;
  TimerId when_signalled(WaitHandle handle, Callback<void()> task) override;
  void cancel(TimerId timer) override;
  Clock::time_point now() const override;

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  WaitList& waits_;
  const LONGLONG counter_frequency_;  // fixed at boot
  TimerId next_id_ = 1;
  // A few entries at most: a vector is smaller code than a map.
  struct Timer {
    TimerId id;
    Callback<void()> task;
  };
  struct SignalWait {
    TimerId id;
    WaitList::Id wait;
    Callback<void()> task;
  };
  std::vector<Timer> tasks_;
  std::vector<SignalWait> signal_waits_;
};

}  // namespace marquell::ui
