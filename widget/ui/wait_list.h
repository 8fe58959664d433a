#pragma once
// Kernel handles that the event loop waits for beside its messages, so that what a signal starts
// (a folder that changed, a process that ended) runs on the loop's own thread.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/callback.h"

namespace marquell::ui {

class WaitList {
 public:
  using Id = std::uint64_t;

  // `signalled` runs from the loop each time it finds `handle` signalled. The handle stays the
  // caller's, who removes it before closing it.
  Id add(HANDLE handle, Callback<void()> signalled);
  // An id already removed is ignored; a callback may remove its own entry.
  void remove(Id id);

  // Waits until a message is queued, a handle is signalled or `timeout_ms` have passed, and runs
  // the callback of a signalled handle. Messages are left in the queue.
  void wait(DWORD timeout_ms);

 private:
  struct Entry {
    Id id;
    HANDLE handle;
    Callback<void()> signalled;
  };
  Id next_id_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace marquell::ui
