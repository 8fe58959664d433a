#include "widget/single_instance.h"

#include "widget/root_window.h"

namespace marquell {
namespace {

constexpr DWORD HANDSHAKE_TIMEOUT_MS = 2000;

// The volume and index that name a file whatever path reaches it (8.3 names, another drive letter).
std::optional<BY_HANDLE_FILE_INFORMATION> file_identity(const std::wstring& path) {
  const UniqueFile file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
  return information;
}

bool same_file(const std::wstring& a, const std::wstring& b) {
  if (a.empty() || b.empty()) return false;
  if (CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
  const auto first = file_identity(a), second = file_identity(b);
  return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
         first->nFileIndexHigh == second->nFileIndexHigh && first->nFileIndexLow == second->nFileIndexLow;
}

}  // namespace

InstanceGuard InstanceGuard::claim() {
  SetLastError(ERROR_SUCCESS);
  UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX_NAME));
  if (GetLastError() == ERROR_ALREADY_EXISTS) mutex.reset();  // someone else's, or a widget's
  return InstanceGuard(std::move(mutex));
}

std::optional<RunningWidget> await_widget(WidgetSession& session) {
  const auto deadline = session.now() + WIDGET_WINDOW_WAIT;
  while (true) {
    if (auto widget = session.find_widget()) return widget;
    if (!session.name_taken() || session.now() >= deadline) return std::nullopt;
    session.pause(WIDGET_POLL_STEP);
  }
}

QuitResult quit_widgets(WidgetSession& session) {
  auto widget = await_widget(session);
  if (!widget) return QuitResult::none_running;
  // More than one runs only when two started at once beside a name that someone else holds.
  for (; widget; widget = session.find_widget()) {
    if (!session.close(*widget, WIDGET_END_WAIT)) return QuitResult::still_running;
  }
  return QuitResult::ended;
}

std::wstring process_image(HANDLE process) {
  std::wstring image(MAX_PATH, L'\0');
  while (true) {
    DWORD length = static_cast<DWORD>(image.size());
    if (QueryFullProcessImageNameW(process, 0, image.data(), &length)) {
      image.resize(length);
      return image;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || image.size() >= 32768) return {};
    image.resize(image.size() * 2);
  }
}

bool proves_widget(HWND window, const std::wstring& program) {
  DWORD process_id = 0;
  if (!GetWindowThreadProcessId(window, &process_id)) return false;
  const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process || !same_file(process_image(process.get()), program)) return false;
  // The window's own thread answers; one that hangs does not hold the start up for long.
  const WPARAM challenge = static_cast<WPARAM>(GetTickCount64()) * 0x100000001B3ULL ^ GetCurrentProcessId();
  DWORD_PTR reply = 0;
  return SendMessageTimeoutW(window, RegisterWindowMessageW(HANDSHAKE_MESSAGE), challenge, 0,
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, HANDSHAKE_TIMEOUT_MS, &reply) &&
         static_cast<LRESULT>(reply) == handshake_reply(challenge);
}

bool SystemWidgetSession::name_taken() const {
  const UniqueKernelHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, INSTANCE_MUTEX_NAME));
  // Denied: another user's mutex; an invalid handle: an object of another kind has the name.
  return mutex || GetLastError() != ERROR_FILE_NOT_FOUND;
}

std::optional<RunningWidget> SystemWidgetSession::find_widget() const {
  for (HWND window = FindWindowExW(nullptr, nullptr, ROOT_WINDOW_CLASS, nullptr); window;
       window = FindWindowExW(nullptr, window, ROOT_WINDOW_CLASS, nullptr)) {
    if (!proves_widget(window, program_)) continue;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    return RunningWidget{window, process_id};
  }
  return std::nullopt;
}

void SystemWidgetSession::show(const RunningWidget& widget) {
  PostMessageW(widget.window, RegisterWindowMessageW(SHOW_WIDGET_MESSAGE), 0, 0);
}

bool SystemWidgetSession::close(const RunningWidget& widget, std::chrono::milliseconds wait) {
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, widget.process_id));
  if (!process || !PostMessageW(widget.window, WM_CLOSE, 0, 0)) return false;
  return WaitForSingleObject(process.get(), static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0;
}

std::chrono::milliseconds SystemWidgetSession::now() const { return std::chrono::milliseconds(GetTickCount64()); }

void SystemWidgetSession::pause(std::chrono::milliseconds span) { Sleep(static_cast<DWORD>(span.count())); }

}  // namespace marquell
