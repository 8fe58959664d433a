#include "widget/ui/wait_list.h"

#include <algorithm>

namespace marquell::ui {

WaitList::Id WaitList::add(HANDLE handle, Callback<void()> signalled) {
  entries_.push_back({next_id_, handle, std::move(signalled)});
  return next_id_++;
}

void WaitList::remove(Id id) {
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

void WaitList::wait(DWORD timeout_ms) {
  std::vector<HANDLE> handles;
  std::vector<Id> ids;
  // One slot of MAXIMUM_WAIT_OBJECTS is the message queue's.
  for (const Entry& entry : entries_) {
    if (handles.size() + 1 == MAXIMUM_WAIT_OBJECTS) break;
    handles.push_back(entry.handle);
    ids.push_back(entry.id);
  }
  const DWORD count = static_cast<DWORD>(handles.size());
  const DWORD result =
      MsgWaitForMultipleObjectsEx(count, handles.data(), timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result >= WAIT_OBJECT_0 + count) return;
  const Id signalled = ids[result - WAIT_OBJECT_0];
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == signalled; });
  if (found == entries_.end()) return;
  const Callback<void()> callback = found->signalled;  // the callback may remove its entry
  callback();
}

}  // namespace marquell::ui
