#pragma once
// The package's end signal: an event of each widget's own, under a name nobody can guess, that only
// administrators and SYSTEM can set. The widget publishes the name in its user's hive, where only
// that user, administrators and SYSTEM can write, so a package step running as SYSTEM reaches the
// widgets of every session and every desktop, also those that --quit cannot find, and another
// program can neither take the name first nor set a widget's event.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/scheduler.h"
#include "platform/win32_handle.h"

namespace marquell {

// SYSTEM and administrators have every right; the owner, the widget's user, may wait on it and
// read its list (OWNER RIGHTS takes away an owner's implicit right to change the list).
inline constexpr wchar_t PACKAGE_END_EVENT_SECURITY[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00120000;;;S-1-3-4)";

// A new manual-reset event, not set, under a new random name beginning with
// PACKAGE_END_SIGNAL_PREFIX; a name that exists already is another program's and is never used.
struct PackageEndEvent {
  UniqueKernelHandle event;
  std::wstring name;
};
PackageEndEvent make_package_end_event(const Platform& platform);

// While it lives, the widget ends when the package sets its event: it records that the package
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
  Platform& platform_;
  PackageEndEvent signal_;
  std::optional<Scheduler::TimerId> watch_;
};

enum class PackageEndResult { ended, none_running, still_running };

// The package's step: every process that runs from `image` (a full path whose file is marquell.exe)
// but this one gets its widget's signal, and up to `timeout` to end; what has not ended then is
// ended here, with the record that the package ended it, so that it comes back after the change.
// As SYSTEM this reaches every session; as a user, that user's own widgets.
// none_running: no such process ran; still_running: one could not be ended.
PackageEndResult end_every_widget(Platform& platform, const std::wstring& image, std::chrono::milliseconds timeout);

}  // namespace marquell
