/*
 * Keeps one line of text in step with the machine's addresses: follow() opens or drops their
 * source, watch() sets a single wait, and signalled() renews that wait before it reads.
 */
#include "widget/address_watch.h"

#include "desktop/addresses.h"
#include "platform/win32_text.h"

namespace marquell {

bool AddressWatch::follow(bool shown) {
  if (!shown) {
    // The wait is on a handle taken from addresses_, so it ends before they go.
    cancel_pending(scheduler_, watch_);
    addresses_.reset();  // and the library with it
  } else if (!addresses_) {
    addresses_ = platform_.open_network_addresses();
    watch();
  } else if (watch_) {
    return false;  // the addresses stand until Windows signals a change
  }
  return read();
}

bool AddressWatch::read() {
  // Without addresses the line is empty, so hiding a filled one counts as a change.
  std::wstring line = addresses_ ? to_wide(address_line(language_, addresses_->ipv4_addresses())) : std::wstring();
  if (line == line_) return false;
  line_ = std::move(line);
  return true;
}

void AddressWatch::watch() {
  if (const WaitHandle changed = addresses_->change_handle()) {
    watch_ = scheduler_.when_signalled(changed, [this] { signalled(); });
  }
}

void AddressWatch::signalled() {
  watch_.reset();
  addresses_->watch_again();
  watch();
  if (read()) changed_();
}

}  // namespace marquell
