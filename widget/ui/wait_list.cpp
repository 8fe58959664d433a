#include "widget/ui/wait_list.h"

#include <algorithm>

namespace marquell::ui {

WaitList::Id WaitList::add(HANDLE handle, Callback<void()> signalled) {
  entries_.push_back({next_id_, handle, std::move(signalled)});
  return next_id_++;
}

void WaitList::remove(Id id) {
  entries_.erase(std::ranges::remove(entries_, id, &Entry::id).begin(), entries_.end());
}

void WaitList::wait(DWORD timeout_ms) {
  // One slot of MAXIMUM_WAIT_OBJECTS is the message queue's.
  HANDLE handles[MAXIMUM_WAIT_OBJECTS - 1];
  Id ids[MAXIMUM_WAIT_OBJECTS - 1];
  DWORD count = 0;
  for (const Entry& entry : entries_) {
    if (count == std::size(handles)) break;
    handles[count] = entry.handle;
    ids[count++] = entry.id;
  }
  const DWORD result = MsgWaitForMultipleObjectsEx(count, handles, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result >= WAIT_OBJECT_0 + count) return;
  const Id signalled = ids[result - WAIT_OBJECT_0];
  const auto found = std::ranges::find(entries_, signalled, &Entry::id);
  if (found == entries_.end()) return;
  const Callback<void()> callback = found->signalled;  // the callback may remove its entry
  callback();
}

}  // namespace marquell::ui
