#include <windows.h>
#include <shlobj.h>
#include <wtsapi32.h>

#include <iterator>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_handle.h"
#include "platform/win32_text.h"

namespace marquell {
namespace {

using UniqueModule = UniqueResource<NullHandleTraits<HMODULE, FreeLibrary>>;

// The exported function `name` of a loaded DLL, as the type it is declared with; null without it.
template <typename Function>
Function module_function(const UniqueModule& module, const char* name) {
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module.get(), name)));
}

class Win32Process final : public StartedProcess {
 public:
  explicit Win32Process(HANDLE process) : process_(process) {}
  WaitHandle wait_handle() const override { return process_.get(); }
  std::optional<std::uint32_t> exit_status() const override {
    // STILL_ACTIVE is also a possible exit code: ask whether it has ended first.
    DWORD status = 0;
    if (WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_.get(), &status)) {
      return std::nullopt;
    }
    return status;
  }

 private:
  UniqueKernelHandle process_;
};

// The Terminal Services, loaded only when the warning asks who else is signed in, not at every start.
class TerminalServices {
 public:
  struct Session {
    DWORD id;
    WTS_CONNECTSTATE_CLASS state;
  };

  TerminalServices()
      : module_(LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)),
        enumerate_(module_function<decltype(&WTSEnumerateSessionsW)>(module_, "WTSEnumerateSessionsW")),
        query_(module_function<decltype(&WTSQuerySessionInformationW)>(module_, "WTSQuerySessionInformationW")),
        free_(module_function<decltype(&WTSFreeMemory)>(module_, "WTSFreeMemory")) {}

  // The sessions on this machine; none when they cannot be listed.
  std::vector<Session> sessions() const {
    WTS_SESSION_INFOW* list = nullptr;
    DWORD count = 0;
    if (!enumerate_ || !free_ || !enumerate_(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count)) return {};
    const Memory owner(list, free_);
    std::vector<Session> sessions;
    for (DWORD i = 0; i < count; ++i) sessions.push_back({list[i].SessionId, list[i].State});
    return sessions;
  }

  // What the system answers about a session, as bytes; none when it cannot say.
  std::optional<std::vector<BYTE>> query(DWORD session, WTS_INFO_CLASS info) const {
    wchar_t* buffer = nullptr;
    DWORD bytes = 0;
    if (!query_ || !free_ || !query_(WTS_CURRENT_SERVER_HANDLE, session, info, &buffer, &bytes)) return std::nullopt;
    const Memory owner(buffer, free_);
    const auto* data = reinterpret_cast<const BYTE*>(buffer);
    return std::vector<BYTE>(data, data + bytes);
  }

  std::optional<std::wstring> text(DWORD session, WTS_INFO_CLASS info) const {
    auto bytes = query(session, info);
    if (!bytes) return std::nullopt;
    const auto* text = reinterpret_cast<const wchar_t*>(bytes->data());
    return std::wstring(text, wcsnlen(text, bytes->size() / sizeof(wchar_t)));
  }

 private:
  // A buffer the Terminal Services handed out, given back at the end of the scope.
  class Memory {
   public:
    Memory(void* data, decltype(&WTSFreeMemory) release) : data_(data), release_(release) {}
    ~Memory() { release_(data_); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

   private:
    void* data_;
    decltype(&WTSFreeMemory) release_;
  };

  UniqueModule module_;
  decltype(&WTSEnumerateSessionsW) enumerate_;
  decltype(&WTSQuerySessionInformationW) query_;
  decltype(&WTSFreeMemory) free_;
};

using UniqueFind = UniqueResource<InvalidHandleTraits<FindClose>>;

// Calls `fill(buffer, size)` with growing buffers until the answer fits.
template <typename Fill>
std::wstring read_growing(Fill fill) {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return L"";
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2 > length + 1 ? buffer.size() * 2 : length + 1);
  }
}

// FOLDERID_Profile, here so that the link does not pull in libuuid's table of every known id.
constexpr KNOWNFOLDERID PROFILE_FOLDER = {0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};

// RegGetValueW checks the type: a value of another type is not read. It does not check the size:
// a REG_DWORD of fewer than four bytes is not a DWORD either.
std::optional<std::uint32_t> read_registry_dword(HKEY root, const wchar_t* key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return std::nullopt;
  if (size != sizeof value) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// A REG_SZ up to its first null; REG_EXPAND_SZ and REG_MULTI_SZ are other types.
std::optional<std::wstring> read_registry_text(HKEY root, const wchar_t* key, const wchar_t* name) {
  constexpr DWORD flags = RRF_RT_REG_SZ | RRF_NOEXPAND;
  while (true) {
    DWORD size = 0;
    if (RegGetValueW(root, key, name, flags, nullptr, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const LSTATUS status = RegGetValueW(root, key, name, flags, nullptr, text.data(), &size);
    if (status == ERROR_MORE_DATA) continue;  // it grew between the two calls
    if (status != ERROR_SUCCESS) return std::nullopt;
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
  }
}

}  // namespace

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return L"";
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return "";
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                      nullptr);
  return utf8;
}

std::wstring to_wide_path(std::string_view utf8) {
  constexpr std::wstring_view EXTENDED = L"\\\\?\\", UNC = L"\\\\?\\UNC\\", DEVICE = L"\\\\.\\";
  std::wstring path = to_wide(utf8);
  if (path.size() < MAX_PATH - 12 || path.starts_with(EXTENDED) || path.starts_with(DEVICE)) return path;
  // The prefix takes the path as it stands: no relative part, "." or "..", nor "/" for "\".
  std::wstring full = read_growing([&path](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
  });
  if (full.empty()) return path;
  if (full.starts_with(L"\\\\")) return full.replace(0, 2, UNC);
  return full.insert(0, EXTENDED);
}

std::optional<std::string> SystemPlatform::environment_variable(std::string_view name) const {
  const std::wstring wide_name = to_wide(name);
  SetLastError(ERROR_SUCCESS);
  const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
  value.resize(length < needed ? length : 0);
  return to_utf8(value);
}

std::string SystemPlatform::home_folder() const {
  if (auto profile = environment_variable("USERPROFILE"); profile && !profile->empty()) return *profile;
  // Only here are shell32 and ole32 needed: they are loaded now, not at every start.
  const UniqueModule shell(LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  const UniqueModule ole(LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  const auto known_folder_path = module_function<decltype(&SHGetKnownFolderPath)>(shell, "SHGetKnownFolderPath");
  const auto free_task_memory = module_function<decltype(&CoTaskMemFree)>(ole, "CoTaskMemFree");
  if (!known_folder_path || !free_task_memory) return "";
  PWSTR path = nullptr;
  std::string home;
  if (SUCCEEDED(known_folder_path(PROFILE_FOLDER, 0, nullptr, &path))) home = to_utf8(path);
  free_task_memory(path);
  return home;
}

std::string SystemPlatform::network_host_name() const {
  DWORD size = 0;
  GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
  std::wstring name(size, L'\0');
  if (size == 0 || !GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) return "";
  name.resize(size);
  return to_utf8(name);
}

std::optional<std::uint32_t> SystemPlatform::read_accent_color_value() const {
  return read_registry_dword(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM", L"AccentColor");
}

std::optional<RegistryValue> SystemPlatform::read_registry_value(RegistryHive hive, std::string_view key,
                                                                 std::string_view name, RegistryType type) const {
  const HKEY root = hive == RegistryHive::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const std::wstring wide_key = to_wide(key), wide_name = to_wide(name);
  if (type == RegistryType::dword) {
    if (auto value = read_registry_dword(root, wide_key.c_str(), wide_name.c_str())) return *value;
    return std::nullopt;
  }
  if (auto text = read_registry_text(root, wide_key.c_str(), wide_name.c_str())) return to_utf8(*text);
  return std::nullopt;
}

bool SystemPlatform::high_contrast() const {
  HIGHCONTRASTW setting{};
  setting.cbSize = sizeof setting;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
         (setting.dwFlags & HCF_HIGHCONTRASTON);
}

std::string SystemPlatform::executable_path() const {
  return to_utf8(read_growing([](wchar_t* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    return length == size ? size : length;  // a cut-off path asks for a larger buffer
  }));
}

std::string SystemPlatform::system_folder() const {
  return to_utf8(read_growing([](wchar_t* buffer, DWORD size) {
    const UINT length = GetSystemDirectoryW(buffer, size);
    return static_cast<DWORD>(length);
  }));
}

ProcessStart SystemPlatform::start_process(const std::string& program, const std::string& arguments) {
  const std::wstring application = to_wide(program);
  std::wstring command_line = L"\"" + application + L"\" " + to_wide(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    return {nullptr, GetLastError()};
  }
  UniqueKernelHandle thread_handle(process.hThread);
  return {std::make_unique<Win32Process>(process.hProcess), 0};
}

std::optional<std::string> SystemPlatform::error_text(std::uint32_t code) const {
  wchar_t buffer[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  // One line: the system's line breaks become spaces, and the trailing one goes.
  std::wstring text(buffer, length);
  for (wchar_t& c : text) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  while (!text.empty() && text.back() == L' ') text.pop_back();
  if (text.empty()) return std::nullopt;
  return to_utf8(text);
}

std::optional<std::string> SystemPlatform::encode_ansi(std::string_view text) const {
  const std::wstring wide = to_wide(text);
  if (GetACP() == CP_UTF8) return std::string(text);
  BOOL used_default = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, &used_default);
  if (length <= 0 || used_default) return std::nullopt;
  std::string encoded(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), encoded.data(),
                      length, nullptr, &used_default);
  if (used_default) return std::nullopt;
  return encoded;
}

std::vector<std::string> SystemPlatform::other_session_users() const {
  DWORD own_session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &own_session)) return {};
  const TerminalServices services;
  std::vector<std::string> users;
  for (const TerminalServices::Session& session : services.sessions()) {
    if (session.id == own_session) continue;
    if (session.state != WTSActive && session.state != WTSDisconnected) continue;
    const auto user = services.text(session.id, WTSUserName);
    if (user && !user->empty()) users.push_back(to_utf8(*user));
  }
  return users;
}

std::optional<std::string> SystemPlatform::remote_client_name() const {
  const TerminalServices services;
  const auto protocol = services.query(WTS_CURRENT_SESSION, WTSClientProtocolType);
  // 0 is the console; 2 a remote-desktop client.
  if (!protocol || protocol->size() < sizeof(USHORT) || *reinterpret_cast<const USHORT*>(protocol->data()) == 0) {
    return std::nullopt;
  }
  return to_utf8(services.text(WTS_CURRENT_SESSION, WTSClientName).value_or(L""));
}

bool SystemPlatform::set_shutdown_block_reason(WindowHandle window, const std::optional<std::string>& reason) {
  const HWND hwnd = static_cast<HWND>(window);
  if (!reason) return ShutdownBlockReasonDestroy(hwnd);
  return ShutdownBlockReasonCreate(hwnd, to_wide(*reason).c_str());
}

bool SystemPlatform::create_folders(const std::string& path) {
  const std::wstring folder = to_wide_path(path);
  const auto is_folder = [&folder] {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  // Every reload asks: the folder is nearly always there already.
  if (is_folder()) return true;
  // Each separator after the first character (or the long-path prefix) ends a parent, which is
  // created first; one that exists already, or a drive or share root that cannot be created, is
  // passed over.
  const std::size_t first = folder.starts_with(L"\\\\?\\") ? 4 : 1;
  for (std::size_t end = folder.find_first_of(L"\\/", first); end != std::wstring::npos;
       end = folder.find_first_of(L"\\/", end + 1)) {
    CreateDirectoryW(folder.substr(0, end).c_str(), nullptr);
  }
  CreateDirectoryW(folder.c_str(), nullptr);
  return is_folder();
}

bool SystemPlatform::file_exists(const std::string& path) const {
  const DWORD attributes = GetFileAttributesW(to_wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileContent SystemPlatform::read_file(const std::string& path, std::size_t max_bytes) const {
  FileContent result;
  UniqueFile file(CreateFileW(to_wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    result.status = missing ? FileContent::Status::missing : FileContent::Status::unreadable;
    return result;
  }
  result.status = FileContent::Status::unreadable;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return result;
  if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
    result.status = FileContent::Status::too_large;
    return result;
  }
  std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    DWORD read = 0;
    if (!ReadFile(file.get(), content.data() + filled, static_cast<DWORD>(content.size() - filled), &read, nullptr)) {
      return result;
    }
    if (read == 0) break;
    filled += read;
  }
  content.resize(filled);
  result.status = FileContent::Status::read;
  result.bytes = std::move(content);
  return result;
}

bool SystemPlatform::replace_file(const std::string& path, std::string_view content) {
  const std::wstring target = to_wide_path(path);
  // Windows does not move a file over a read-only one, and neither does Wine here.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  const std::wstring temporary = to_wide_path(temporary_file_path(path, GetCurrentProcessId()));
  {
    UniqueFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool complete = WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                          written == content.size() && FlushFileBuffers(file.get());
    if (!complete) {
      file.reset();
      DeleteFileW(temporary.c_str());
      return false;
    }
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

bool SystemPlatform::delete_file(const std::string& path) {
  return DeleteFileW(to_wide_path(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> SystemPlatform::list_files(const std::string& folder) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const UniqueFind search(FindFirstFileW(to_wide_path(join_path(folder, "*")).c_str(), &found));
  if (!search) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(to_utf8(found.cFileName));
  } while (FindNextFileW(search.get(), &found));
  return names;
}

bool SystemPlatform::process_running(std::uint32_t process_id) const {
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace marquell
