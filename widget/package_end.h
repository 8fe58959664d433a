#pragma once
// The package's end signal: one machine-wide event that every widget waits on in its message loop
// and that only administrators and SYSTEM can set, so that a package step running as SYSTEM reaches
// the widgets of every session and every desktop, also those that --quit cannot find.

#include <windows.h>

#include <chrono>
#include <optional>

#include "platform/platform.h"
#include "platform/scheduler.h"
#include "platform/win32_handle.h"

namespace marquell {

inline constexpr wchar_t PACKAGE_END_EVENT_NAME[] = L"Global\\Tavrolen.Marquell.PackageEnd";
// SYSTEM and administrators have every right; every signed-in user may wait on it (SYNCHRONIZE);
// the owner, the user of the first widget, gets no more than that and the right to read it
// (OWNER RIGHTS takes away an owner's implicit right to change the list).
inline constexpr wchar_t PACKAGE_END_EVENT_SECURITY[] =
    L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;AU)(A;;0x00120000;;;S-1-3-4)";

// The event: made, manual-reset and not set, by the first widget, opened by the others to wait on
// it only; none when it can be neither.
UniqueKernelHandle open_package_end_event();

// While it lives, the widget ends when the package sets the event: it records that the package
// ended it, then closes its root window as --quit does (an open settings window goes unsaved, a
// countdown ends without acting).
class PackageEndWatch {
 public:
  PackageEndWatch(Scheduler& scheduler, Platform& platform, HWND root);
  ~PackageEndWatch();
  PackageEndWatch(const PackageEndWatch&) = delete;
  PackageEndWatch& operator=(const PackageEndWatch&) = delete;

  bool active() const { return watch_.has_value(); }

 private:
  Scheduler& scheduler_;
  UniqueKernelHandle event_;
  std::optional<Scheduler::TimerId> watch_;
};

enum class PackageEndResult { ended, none_running, still_running, not_allowed };

// The package's step as SYSTEM: sets the event, waits up to `timeout` until no other process of
// this program's own file runs, and resets the event so that widgets started later run.
// none_running: no widget made the event; not_allowed: this account may not set it.
PackageEndResult end_every_widget(std::chrono::milliseconds timeout);

}  // namespace marquell
