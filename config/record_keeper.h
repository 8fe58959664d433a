#pragma once
// The record the widget runs on: the user's record from the configuration file, with the policy
// values over it. The keeper loads and saves the file, reloads it every ten seconds and soon after
// a change in its folder, tries again every second while another program holds it, and waits for a
// file that does not parse to stop changing before it refuses it. What keeps the file from being
// read or written goes to the audit log, once each time it begins. Everything runs on the
// scheduler's thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "config/config_store.h"
#include "config/event_reporter.h"
#include "config/policy.h"
#include "config/settings_file_health.h"
#include "platform/scheduler.h"

namespace marquell {

inline constexpr std::chrono::milliseconds RELOAD_INTERVAL{10000};
// The next try after a reload that could not read the file (another program holds it).
inline constexpr std::chrono::milliseconds UNREAD_RETRY_INTERVAL{1000};
// From a change in the configuration folder to the reload: an editor's save is often several writes.
inline constexpr std::chrono::milliseconds FOLDER_CHANGE_DELAY{200};
// A file that does not parse is refused only once it has held the same bytes this long: an editor
// that saves in place empties the file before it writes it again, and may pause in between.
inline constexpr std::chrono::milliseconds UNPARSED_SETTLE_TIME{5000};
// However it keeps changing, such a file is refused when it holds the same bytes at two reads a
// second apart this long after it was first found not parsing.
inline constexpr std::chrono::milliseconds UNPARSED_SETTLE_BOUND{60000};

class RecordKeeper {
 public:
  class Listener {
   public:
    // A reload ran; `record_changed` when it took a new record from the file, or new policy values.
    virtual void reloaded(bool record_changed) = 0;

   protected:
    ~Listener() = default;
  };

  // Loads the file and reads the policies, and schedules nothing yet.
  RecordKeeper(Platform& platform, Scheduler& scheduler, Listener& listener, EventReporter& audit);
  ~RecordKeeper();
  RecordKeeper(const RecordKeeper&) = delete;
  RecordKeeper& operator=(const RecordKeeper&) = delete;

  // Removes the leftovers of cut-short saves, runs the first reload at once and watches the folder.
  void start();
  // A reload now, in place of the one scheduled (Windows announced a policy refresh).
  void reload_now();
  // Replaces the user's record with `user_record`, normalized, and writes it. False when it could
  // not be written: the record holds in memory until the file itself changes.
  [[nodiscard]] bool save(const MachineConfig& user_record);

  // Whether the file's record is in: false while the file is held by another program or does not
  // parse and has not settled since the start. Until then nothing outside the widget should follow
  // the record.
  bool file_read() const { return file_read_; }
  // The record the widget runs on: the file's with the policy values over it.
  const MachineConfig& record() const { return record_; }
  // The user's own record, as the file holds it.
  const MachineConfig& user_record() const { return user_record_; }
  const PolicyValues& policies() const { return policies_; }
  // Whether the last reload that changed the record took it from the file, not only new policies.
  bool file_changed() const { return file_changed_; }

 private:
  // The bytes of a file that did not parse, and since when it has held them.
  struct Unsettled {
    Unsettled(const std::string& found, Scheduler::Clock::time_point now)
        : bytes(found), since(now), first_found(now) {}

    std::string bytes;
    Scheduler::Clock::time_point since;
    Scheduler::Clock::time_point first_found;
  };

  void reload();
  // When the bytes of a file that does not parse count as settled.
  Scheduler::Clock::time_point settle_due() const;
  // Those bytes once they have settled; none while there are none or they may still change.
  std::optional<std::string_view> settled_bytes() const;
  void note_unparsed(const std::optional<std::string>& unparsed);
  std::chrono::milliseconds next_reload_delay() const;
  void schedule_reload(std::chrono::milliseconds delay);
  // Watches the folder where the file now is, and its parent for that folder being moved, deleted or
  // made again.
  void watch_folder();
  void wait_for_folder();
  void wait_for_parent();
  void folder_changed();
  // The record the widget runs on, from the user's record and the policies over it.
  void update_record();

  Platform& platform_;
  Scheduler& scheduler_;
  Listener& listener_;
  ConfigStore store_;
  SettingsFileHealth file_health_;
  MachineConfig user_record_;
  PolicyValues policies_;
  // Made before the first read: the policy values are read again only when their keys changed.
  std::unique_ptr<RegistryChanges> policy_changes_;
  MachineConfig record_;
  bool file_read_ = false;
  bool last_read_ = false;
  bool file_changed_ = false;
  std::optional<Unsettled> unsettled_;
  std::optional<Scheduler::TimerId> reload_job_;
  Scheduler::Clock::time_point reload_due_{};
  std::unique_ptr<FolderWatch> folder_watch_, parent_watch_;
  std::optional<Scheduler::TimerId> folder_wait_, parent_wait_;
};

}  // namespace marquell
