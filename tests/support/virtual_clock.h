#pragma once
// A scheduler on a virtual clock: time moves only when the test advances it, and every timer can
// be made to fire late by the same amount, as a busy event loop does. Waits run when the test
// signals their handle.

#include <algorithm>
#include <vector>

#include "platform/scheduler.h"

namespace marquell::testing {

class VirtualClock final : public Scheduler {
 public:
  std::chrono::milliseconds lateness{0};

  TimerId schedule(std::chrono::milliseconds delay, Callback<void()> task) override {
    const auto due = now_ + std::max(delay, std::chrono::milliseconds(0)) + lateness;
    timers_.push_back({due, next_id_, std::move(task)});
    return next_id_++;
  }
  TimerId when_signalled(WaitHandle handle, Callback<void()> task) override {
    waits_.push_back({handle, next_id_, std::move(task)});
    return next_id_++;
  }
  void cancel(TimerId timer) override {
    std::erase_if(timers_, [&](const Timer& t) { return t.id == timer; });
    std::erase_if(waits_, [&](const Wait& w) { return w.id == timer; });
  }

  // Runs the tasks waiting on `handle`, as the event loop does when it is signalled.
  void signal(WaitHandle handle) {
    std::vector<Callback<void()>> tasks;
    std::vector<Wait> waiting;
    for (Wait& wait : waits_) {
      if (wait.handle == handle) {
        tasks.push_back(std::move(wait.task));
      } else {
        waiting.push_back(std::move(wait));
      }
    }
    waits_ = std::move(waiting);
    for (auto& task : tasks) task();
  }
  std::vector<WaitHandle> waited_handles() const {
    std::vector<WaitHandle> handles;
    for (const Wait& wait : waits_) handles.push_back(wait.handle);
    return handles;
  }
  bool waits_on(WaitHandle handle) const {
    return std::any_of(waits_.begin(), waits_.end(), [&](const Wait& w) { return w.handle == handle; });
  }
  Clock::time_point now() const override { return now_; }

  // Runs every timer due within `span`, in order, each at its own time.
  void advance(std::chrono::milliseconds span) {
    const auto end = now_ + span;
    while (true) {
      auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
      });
      if (next == timers_.end() || next->due > end) break;
      now_ = next->due;
      auto task = std::move(next->task);
      timers_.erase(next);
      task();
    }
    now_ = end;
  }
  std::size_t pending() const { return timers_.size(); }
  std::chrono::milliseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - Clock::time_point{});
  }

 private:
  struct Timer {
    Clock::time_point due;
    TimerId id;
    Callback<void()> task;
  };
  struct Wait {
    WaitHandle handle;
    TimerId id;
    Callback<void()> task;
  };
  Clock::time_point now_{};
  TimerId next_id_ = 1;
  std::vector<Timer> timers_;
  std::vector<Wait> waits_;
};

}  // namespace marquell::testing
