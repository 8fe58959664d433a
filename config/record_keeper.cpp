#include "config/record_keeper.h"

#include <algorithm>

namespace marquell {

RecordKeeper::RecordKeeper(Platform& platform, Scheduler& scheduler, Listener& listener, EventReporter& audit)
    : platform_(platform), scheduler_(scheduler), listener_(listener), store_(platform),
      file_health_(audit, store_.location()) {
  LoadedConfig loaded = store_.load_settled_config(std::nullopt);
  file_health_.loaded(loaded);
  note_unparsed(loaded.unparsed);
  file_read_ = last_read_ = loaded.read;
  user_record_ = std::move(loaded.config);
  policy_changes_ = platform_.watch_policy_keys();
  policies_ = read_policies(platform_);
  update_record();
}

RecordKeeper::~RecordKeeper() {
  cancel_pending(scheduler_, reload_job_);
  cancel_pending(scheduler_, folder_wait_);
  cancel_pending(scheduler_, parent_wait_);
}

void RecordKeeper::start() {
  store_.remove_leftover_files();
  reload();
}

void RecordKeeper::reload_now() {
  cancel_pending(scheduler_, reload_job_);
  reload();
}

bool RecordKeeper::save(const MachineConfig& user_record) {
  user_record_ = normalize_config(user_record, user_record_.hostname);
  update_record();
  const bool saved = store_.save_config(user_record_);
  file_health_.saved(saved);
  return saved;
}

void RecordKeeper::reload() {
  reload_job_.reset();
  // The folder is made (again) and watched first, so that a change made while the file is read is
  // told of.
  platform_.create_folders(store_.location().folder);
  watch_folder();
  LoadedConfig fresh = store_.load_settled_config(settled_bytes());
  file_health_.loaded(fresh);
  note_unparsed(fresh.unparsed);
  last_read_ = fresh.read;
  file_read_ = file_read_ || fresh.read;
  PolicyValues policies = !policy_changes_ || policy_changes_->take_change() ? read_policies(platform_) : policies_;
  // The file is followed also when it cannot be written back. A change made here that could not be
  // saved stays until the file itself changes.
  const bool file_changed = fresh.read && fresh.changed;
  const bool record_changed = file_changed || policies != policies_;
  if (record_changed) {
    file_changed_ = file_changed;
    if (file_changed) user_record_ = std::move(fresh.config);
    policies_ = std::move(policies);
    update_record();
  }
  schedule_reload(next_reload_delay());
  listener_.reloaded(record_changed);
}

Scheduler::Clock::time_point RecordKeeper::settle_due() const {
  // Past the bound, the same bytes at two tries a second apart will do.
  return std::min(unsettled_->since + UNPARSED_SETTLE_TIME,
                  std::max(unsettled_->first_found + UNPARSED_SETTLE_BOUND, unsettled_->since + UNREAD_RETRY_INTERVAL));
}

std::optional<std::string_view> RecordKeeper::settled_bytes() const {
  if (!unsettled_ || scheduler_.now() < settle_due()) return std::nullopt;
  return unsettled_->bytes;
}

void RecordKeeper::note_unparsed(const std::optional<std::string>& unparsed) {
  if (!unparsed) {
    unsettled_.reset();
    return;
  }
  const auto now = scheduler_.now();
  if (!unsettled_) {
    unsettled_.emplace(*unparsed, now);
  } else if (unsettled_->bytes != *unparsed) {
    unsettled_->bytes = *unparsed;
    unsettled_->since = now;
  }
}

std::chrono::milliseconds RecordKeeper::next_reload_delay() const {
  if (unsettled_) {
    return std::chrono::ceil<std::chrono::milliseconds>(std::max(settle_due() - scheduler_.now(), Scheduler::Clock::duration{}));
  }
  return last_read_ ? RELOAD_INTERVAL : UNREAD_RETRY_INTERVAL;
}

void RecordKeeper::schedule_reload(std::chrono::milliseconds delay) {
  reload_due_ = scheduler_.now() + delay;
  reload_job_ = scheduler_.schedule(delay, [this] { reload(); });
}

void RecordKeeper::watch_folder() {
  cancel_pending(scheduler_, folder_wait_);
  cancel_pending(scheduler_, parent_wait_);
  folder_watch_ = platform_.watch_folder(store_.location().folder, FolderChanges::files);
  parent_watch_ = platform_.watch_folder(store_.location().parent_folder, FolderChanges::folders);
  wait_for_folder();
  wait_for_parent();
}

void RecordKeeper::wait_for_folder() {
  if (!folder_watch_) return;
  folder_wait_ = scheduler_.when_signalled(folder_watch_->wait_handle(), [this] {
    folder_wait_.reset();
    // A folder that was deleted cannot be watched again through this watch.
    if (folder_watch_->watch_on()) {
      wait_for_folder();
    } else {
      folder_watch_.reset();
    }
    folder_changed();
  });
}

void RecordKeeper::wait_for_parent() {
  if (!parent_watch_) return;
  parent_wait_ = scheduler_.when_signalled(parent_watch_->wait_handle(), [this] {
    parent_wait_.reset();
    if (parent_watch_->watch_on()) {
      wait_for_parent();
    } else {
      parent_watch_.reset();
    }
    // The folder may have been moved away, deleted or made again: the watch goes to the one that
    // stands at its path now, if any, and the next reload makes it otherwise.
    cancel_pending(scheduler_, folder_wait_);
    folder_watch_ = platform_.watch_folder(store_.location().folder, FolderChanges::files);
    wait_for_folder();
    folder_changed();
  });
}

void RecordKeeper::folder_changed() {
  // The keeper's own writes, and other files in the folder, leave the file as the last reload saw it.
  if (!store_.file_changed_meanwhile()) return;
  if (reload_job_ && reload_due_ <= scheduler_.now() + FOLDER_CHANGE_DELAY) return;
  cancel_pending(scheduler_, reload_job_);
  schedule_reload(FOLDER_CHANGE_DELAY);
}

void RecordKeeper::update_record() { record_ = apply_policies(user_record_, policies_); }

}  // namespace marquell
