#pragma once
// The line of the machine's addresses while it is shown. The addresses (and the library behind
// them) are opened when the line is first shown and let go when it is not; they are read when
// opened, and after that at each change Windows signals or, where it signals none, whenever the
// line is followed again. Runs on the scheduler's thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/callback.h"
#include "platform/platform.h"
#include "platform/scheduler.h"
#include "text/texts.h"

namespace marquell {

class AddressWatch {
 public:
  // `changed` runs from the event loop when a change Windows signalled changed the line.
  AddressWatch(Platform& platform, Scheduler& scheduler, const Language& language, Callback<void()> changed)
      : platform_(platform), scheduler_(scheduler), language_(language), changed_(changed) {}
  ~AddressWatch() { cancel_pending(scheduler_, watch_); }
  AddressWatch(const AddressWatch&) = delete;
  AddressWatch& operator=(const AddressWatch&) = delete;

  // Opens, reads or lets go of the addresses as `shown` says: whether the line changed.
  bool follow(bool shown);
  // "10.0.2.15", "No network"; empty while not shown.
  const std::wstring& line() const { return line_; }

 private:
  bool read();
  void watch();
  void signalled();

  Platform& platform_;
  Scheduler& scheduler_;
  const Language& language_;
  Callback<void()> changed_;
  std::unique_ptr<NetworkAddresses> addresses_;
  std::optional<Scheduler::TimerId> watch_;
  std::wstring line_;
};

}  // namespace marquell
