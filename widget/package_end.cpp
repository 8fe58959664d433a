#include "widget/package_end.h"

#include <ntsecapi.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <vector>

#include "desktop/package_steps.h"
#include "platform/win32_text.h"

namespace marquell {
namespace {

using namespace std::string_view_literals;

// How long a widget that was ended here may take to go.
constexpr ULONGLONG TERMINATION_WAIT_MS = 10000;

// A new name for a widget's signal: the prefix and 128 random bits.
std::wstring random_signal_name() {
  unsigned char bits[16];
  if (!RtlGenRandom(bits, sizeof bits)) return {};
  std::wstring name = to_wide(PACKAGE_END_SIGNAL_PREFIX);
  for (const unsigned char bit : bits) {
    name += L"0123456789abcdef"[bit >> 4];
    name += L"0123456789abcdef"[bit & 0xF];
  }
  return name;
}

// The SID of the user a process runs as, as text ("S-1-5-21-…"); empty when it cannot be read.
std::string user_sid_of(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  const UniqueKernelHandle owner(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) return {};
  std::string sid = to_utf8(text);
  LocalFree(text);
  return sid;
}

struct WidgetProcess {
  UniqueKernelHandle process;
  DWORD id = 0;
};

bool running(const WidgetProcess& widget) { return WaitForSingleObject(widget.process.get(), 0) == WAIT_TIMEOUT; }

// Every other process that runs from `image`, open to wait for its end and, where this account may,
// to end it.
std::vector<WidgetProcess> processes_of(const std::wstring& image) {
  std::vector<WidgetProcess> found;
  const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  const std::size_t name_at = image.find_last_of(L"\\/"sv) + 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    if (CompareStringOrdinal(entry.szExeFile, -1, image.c_str() + name_at, -1, TRUE) != CSTR_EQUAL) continue;
    constexpr DWORD WAIT_AND_READ = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;
    UniqueKernelHandle process(OpenProcess(WAIT_AND_READ | PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    if (!process) process.reset(OpenProcess(WAIT_AND_READ, FALSE, entry.th32ProcessID));
    if (!process) continue;
    wchar_t path[MAX_PATH * 4];
    DWORD length = static_cast<DWORD>(std::size(path));
    if (QueryFullProcessImageNameW(process.get(), 0, path, &length) &&
        CompareStringOrdinal(path, static_cast<int>(length), image.c_str(), static_cast<int>(image.size()), TRUE) ==
            CSTR_EQUAL) {
      found.push_back({std::move(process), entry.th32ProcessID});
    }
  }
  return found;
}

// Whether every process ended before `deadline` (GetTickCount64's).
bool wait_for_all(const std::vector<WidgetProcess>& widgets, ULONGLONG deadline) {
  for (const WidgetProcess& widget : widgets) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (WaitForSingleObject(widget.process.get(), left) != WAIT_OBJECT_0) return false;
  }
  return true;
}

// Sets the signal the widget published; false when it published none that could be set.
bool signal_widget(const Platform& platform, const WidgetProcess& widget, const std::string& user_sid) {
  const std::optional<std::string> name = published_package_end_signal(platform, user_sid, widget.id);
  if (!name) return false;
  const UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, to_wide(*name).c_str()));
  return event && SetEvent(event.get());
}

}  // namespace

PackageEndEvent make_package_end_event(const Platform& platform) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(PACKAGE_END_EVENT_SECURITY, SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return {};
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  PackageEndEvent made;
  // A name that is there already belongs to someone else, whatever its security: another one is
  // drawn. With 128 random bits that only happens to a program that reads our names as they appear.
  for (int attempt = 0; attempt < 3 && !made.event; ++attempt) {
    made.name = random_signal_name();
    if (made.name.empty()) break;
    made.event.reset(CreateEventExW(&attributes, made.name.c_str(), CREATE_EVENT_MANUAL_RESET, SYNCHRONIZE));
    if (made.event && GetLastError() == ERROR_ALREADY_EXISTS) {
      platform.trace("another program holds the name " + to_utf8(made.name) + ", which the end signal does not use");
      made.event.reset();
    }
  }
  LocalFree(descriptor);
  if (!made.event) made.name.clear();
  return made;
}

PackageEndWatch::PackageEndWatch(Scheduler& scheduler, Platform& platform, HWND root)
    : scheduler_(scheduler), platform_(platform), signal_(make_package_end_event(platform)) {
  if (!signal_.event || !publish_package_end_signal(platform, GetCurrentProcessId(), to_utf8(signal_.name))) return;
  watch_ = scheduler_.when_signalled(signal_.event.get(), [this, &platform, root] {
    watch_.reset();
    record_ended_by_package(platform);
    PostMessageW(root, WM_CLOSE, 0, 0);
  });
}

PackageEndWatch::~PackageEndWatch() {
  cancel_pending(scheduler_, watch_);
  if (signal_.event) withdraw_package_end_signal(platform_, GetCurrentProcessId());
}

PackageEndResult end_every_widget(Platform& platform, const std::wstring& image, std::chrono::milliseconds timeout) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  bool any = false, all_ended = true;
  // A second round for a widget that started during the first.
  for (int round = 0; round < 2; ++round) {
    const std::vector<WidgetProcess> widgets = processes_of(image);
    if (widgets.empty()) break;
    any = true;
    std::vector<std::string> users;
    std::vector<const WidgetProcess*> asked;
    for (const WidgetProcess& widget : widgets) {
      users.push_back(user_sid_of(widget.process.get()));
      if (signal_widget(platform, widget, users.back())) asked.push_back(&widget);
    }
    for (const WidgetProcess* widget : asked) {
      const ULONGLONG now = GetTickCount64();
      WaitForSingleObject(widget->process.get(), now < deadline ? static_cast<DWORD>(deadline - now) : 0);
    }
    // What has not answered, or could not be asked (an exe without the signal, a widget that hangs),
    // is ended here, and comes back after the change as if it had answered.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      if (!running(widgets[i])) continue;
      DWORD session = 0;
      if (!users[i].empty() && ProcessIdToSessionId(widgets[i].id, &session)) {
        record_ended_by_package(platform, users[i], session);
      }
      platform.trace("ending process " + std::to_string(widgets[i].id) + ", which did not end at the signal");
      TerminateProcess(widgets[i].process.get(), 1);
    }
    if (!wait_for_all(widgets, GetTickCount64() + TERMINATION_WAIT_MS)) all_ended = false;
  }
  if (!any) return PackageEndResult::none_running;
  return all_ended ? PackageEndResult::ended : PackageEndResult::still_running;
}

}  // namespace marquell
