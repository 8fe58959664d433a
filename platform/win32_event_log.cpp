#include "platform/win32_event_log.h"

#include <algorithm>
#include <iterator>

#include "platform/win32_text.h"
#include "platform/win32_token.h"

namespace marquell {
namespace {

WORD event_log_type(EventType type) {
  switch (type) {
    case EventType::information:
      return EVENTLOG_INFORMATION_TYPE;
    case EventType::warning:
      return EVENTLOG_WARNING_TYPE;
    case EventType::error:
      return EVENTLOG_ERROR_TYPE;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

}  // namespace

void SystemEventLog::report(const Event& event) {
  if (!source_) {
    source_.reset(RegisterEventSourceW(nullptr, to_wide(EVENT_SOURCE).c_str()));
    if (!source_) {
      platform_.trace("could not open the event log for event " + std::to_string(static_cast<std::uint32_t>(event.id)));
      return;
    }
    user_ = current_token_user();
  }
  // No event has more strings than these.
  std::wstring strings[16];
  const wchar_t* pointers[16];
  const WORD count = static_cast<WORD>(std::min(event.strings.size(), std::size(strings)));
  for (WORD i = 0; i < count; ++i) {
    strings[i] = to_wide(event.strings[i]);
    pointers[i] = strings[i].c_str();
  }
  PSID user = user_.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  if (!ReportEventW(source_.get(), event_log_type(event.type), 0, static_cast<DWORD>(event.id), user, count, 0,
                    pointers, nullptr)) {
    std::string line = "could not write event " + std::to_string(static_cast<std::uint32_t>(event.id));
    line += " to the event log";
    platform_.trace(line);
  }
}

}  // namespace marquell
