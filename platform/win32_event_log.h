#pragma once
// The Application log of Windows, under the source "Tavrolen Marquell", with the user's own rights.
// The source is opened at the first event, not at start. Where the package has registered it, the
// messages come from the exe's message table; a copied exe logs as well, and Windows shows its
// events' strings without the text around them.

#include <windows.h>

#include <vector>

#include "audit/events.h"
#include "platform/platform.h"
#include "platform/unique_resource.h"

namespace marquell {

class SystemEventLog final : public EventSink {
 public:
  // `platform` traces the events that could not be written.
  explicit SystemEventLog(const Platform& platform) : platform_(platform) {}

  void report(const Event& event) override;

 private:
  using UniqueEventSource = UniqueResource<NullHandleTraits<HANDLE, DeregisterEventSource>>;

  const Platform& platform_;
  UniqueEventSource source_;
  // The user's SID, which Event Viewer shows as the event's user.
  std::vector<BYTE> user_;
};

}  // namespace marquell
