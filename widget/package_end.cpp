/*
 * Ends all running widgets through one named event that each of them waits on. The ending side
 * lists the processes that run from its own image, sets the event and waits for them until a
 * deadline. In each widget the signal is recorded and turned into a WM_CLOSE for the root window,
 * so it leaves by its ordinary way out.
 */
#include "widget/package_end.h"

#include <sddl.h>
#include <tlhelp32.h>

#include <vector>

#include "desktop/package_steps.h"
#include "platform/win32_process.h"

namespace marquell {
namespace {

using namespace std::string_view_literals;

// Every other process that runs from `image`, open to wait for its end.
std::vector<UniqueKernelHandle> processes_of(const std::wstring& image) {
  std::vector<UniqueKernelHandle> found;
  const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
  // taken as the name.
  const std::size_t name_at = image.find_last_of(L"\\/"sv) + 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    // The snapshot holds bare file names, so this is a cheap first sieve; the full path is
    // compared below, after the process is opened.
    if (CompareStringOrdinal(entry.szExeFile, -1, image.c_str() + name_at, -1, TRUE) != CSTR_EQUAL) continue;
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    wchar_t path[MAX_PATH * 4];
    DWORD length = static_cast<DWORD>(std::size(path));
    if (QueryFullProcessImageNameW(process.get(), 0, path, &length) &&
        CompareStringOrdinal(path, static_cast<int>(length), image.c_str(), static_cast<int>(image.size()), TRUE) ==
            CSTR_EQUAL) {
      found.push_back(std::move(process));
    }
  }
  return found;
}

// Whether every process ended before `deadline` (GetTickCount64's).
bool wait_for_all(const std::vector<UniqueKernelHandle>& processes, ULONGLONG deadline) {
  // One wait takes at most 64 handles, so 70 processes are waited for as 64 and then 6, both
  // against the same deadline. An empty list returns true.
  for (std::size_t first = 0; first < processes.size(); first += MAXIMUM_WAIT_OBJECTS) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    for (std::size_t i = first; i < processes.size() && count < MAXIMUM_WAIT_OBJECTS; ++i) {
      handles[count++] = processes[i].get();
    }
    const ULONGLONG now = GetTickCount64();
    // Past the deadline the wait is 0 ms, which still lets a batch that has already ended pass.
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    // Success lies below WAIT_OBJECT_0 + count; a timeout and a failed wait both lie above it.
    if (WaitForMultipleObjects(count, handles, TRUE, left) >= WAIT_OBJECT_0 + count) {
      return false;
    }
  }
  return true;
}

}  // namespace

UniqueKernelHandle open_package_end_event() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(PACKAGE_END_EVENT_SECURITY, SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return UniqueKernelHandle();
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // Asking for SYNCHRONIZE alone: an event that another widget made opens with what users may do.
  UniqueKernelHandle event(
      CreateEventExW(&attributes, PACKAGE_END_EVENT_NAME, CREATE_EVENT_MANUAL_RESET, SYNCHRONIZE));
  LocalFree(descriptor);
  return event;
}

PackageEndWatch::PackageEndWatch(Scheduler& scheduler, Platform& platform, HWND root)
    : scheduler_(scheduler), event_(open_package_end_event()) {
  // Without the event the widget runs on unwatched.
  if (!event_) return;
  watch_ = scheduler_.when_signalled(event_.get(), [this, &platform, root] {
    // The wait is spent, so its id is cleared and the destructor has nothing to cancel.
    watch_.reset();
    record_ended_by_package(platform);
    PostMessageW(root, WM_CLOSE, 0, 0);
  });
}

PackageEndWatch::~PackageEndWatch() {
  cancel_pending(scheduler_, watch_);
}

PackageEndResult end_every_widget(std::chrono::milliseconds timeout) {
  const UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, PACKAGE_END_EVENT_NAME));
  // Any error other than a refusal is read as no widget holding the event.
  if (!event) return GetLastError() == ERROR_ACCESS_DENIED ? PackageEndResult::not_allowed : PackageEndResult::none_running;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  const std::wstring image = own_image_path();
  // The processes are taken before the signal, so that a widget that ends at once is not missed.
  const std::vector<UniqueKernelHandle> widgets = processes_of(image);
  if (!SetEvent(event.get())) return PackageEndResult::not_allowed;
  bool ended = wait_for_all(widgets, deadline);
  // One started meanwhile ends at the signal as well.
  if (ended) ended = wait_for_all(processes_of(image), deadline);
  // Manual reset keeps the event set for every waiter. Left set, it would close a widget that
  // opens it later, so it is cleared after a timeout too.
  ResetEvent(event.get());
  return ended ? PackageEndResult::ended : PackageEndResult::still_running;
}

}  // namespace marquell
