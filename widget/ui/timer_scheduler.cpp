#include "widget/ui/timer_scheduler.h"

#include <algorithm>

namespace marquell::ui {
namespace {

template <typename Entries>
auto find_entry(Entries& entries, Scheduler::TimerId id) {
  return std::ranges::find_if(entries, [id](const auto& entry) { return entry.id == id; });
}

}  // namespace

namespace {

LONGLONG performance_frequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

}  // namespace

TimerScheduler::TimerScheduler(WindowKey, WaitList& waits) : waits_(waits), counter_frequency_(performance_frequency()) {
  WindowArguments arguments{L"MarquellTimers"};
  arguments.parent = HWND_MESSAGE;
  arguments.position = {0, 0};
  arguments.size = {0, 0};
  create(arguments);
}

TimerScheduler::~TimerScheduler() {
  for (const Timer& timer : tasks_) KillTimer(hwnd(), static_cast<UINT_PTR>(timer.id));
  for (const SignalWait& entry : signal_waits_) waits_.remove(entry.wait);
}

Scheduler::TimerId TimerScheduler::schedule(std::chrono::milliseconds delay, Callback<void()> task) {
  const TimerId id = next_id_++;
  tasks_.push_back({id, std::move(task)});
  // SetTimer takes nothing shorter: an overdue or zero delay waits these 10 ms.
  const auto milliseconds = delay.count() < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : delay.count();
  SetTimer(hwnd(), static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
  return id;
}

Scheduler::TimerId TimerScheduler::when_signalled(WaitHandle handle, Callback<void()> task) {
  const TimerId id = next_id_++;
  const WaitList::Id wait = waits_.add(static_cast<HANDLE>(handle), [this, id] {
    const auto found = find_entry(signal_waits_, id);
    if (found == signal_waits_.end()) return;
    const Callback<void()> task = found->task;
    cancel(id);  // once: the handle may stay signalled
    task();
  });
  signal_waits_.push_back({id, wait, std::move(task)});
  return id;
}

// The performance counter since boot, as the C++ library's steady clock reads it on Windows; read
// here, the library's clock and the exception support its object brings are not linked.
Scheduler::Clock::time_point TimerScheduler::now() const {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Whole seconds first: the count times 10^9 would overflow after some minutes of uptime.
  const std::chrono::seconds seconds(counter.QuadPart / counter_frequency_);
  const std::chrono::nanoseconds rest(counter.QuadPart % counter_frequency_ * 1'000'000'000 / counter_frequency_);
  return Clock::time_point(seconds + rest);
}

void TimerScheduler::cancel(TimerId timer) {
  if (const auto found = find_entry(tasks_, timer); found != tasks_.end()) {
    tasks_.erase(found);
    KillTimer(hwnd(), static_cast<UINT_PTR>(timer));
  }
  if (const auto found = find_entry(signal_waits_, timer); found != signal_waits_.end()) {
    waits_.remove(found->wait);
    signal_waits_.erase(found);
  }
}

LRESULT TimerScheduler::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER: {
      // Win32 timers repeat: this one is done before its task runs.
      KillTimer(hwnd(), wparam);
      const auto found = find_entry(tasks_, static_cast<TimerId>(wparam));
      if (found == tasks_.end()) return 0;
      const Callback<void()> task = found->task;
      tasks_.erase(found);
      task();
      return 0;
    }
    default:
      return Window::on_message(message, wparam, lparam);
  }
}

}  // namespace marquell::ui
