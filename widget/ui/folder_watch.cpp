#include "widget/ui/folder_watch.h"

#include "platform/win32_text.h"

namespace marquell::ui {

FolderWatch::FolderWatch(Scheduler& scheduler, const std::string& folder, std::function<void()> changed)
    : scheduler_(scheduler),
      notification_(FindFirstChangeNotificationW(to_wide_path(folder).c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                     FILE_NOTIFY_CHANGE_SIZE)),
      changed_(std::move(changed)) {
  wait();
}

FolderWatch::~FolderWatch() {
  if (wait_) scheduler_.cancel(*wait_);
}

void FolderWatch::wait() {
  if (notification_) wait_ = scheduler_.when_signalled(notification_.get(), [this] { signalled(); });
}

void FolderWatch::signalled() {
  wait_.reset();
  // A folder that was deleted cannot be watched again through this handle.
  if (FindNextChangeNotification(notification_.get())) {
    wait();
  } else {
    notification_.reset();
  }
  changed_();
}

}  // namespace marquell::ui
