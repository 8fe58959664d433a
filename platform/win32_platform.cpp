#include <windows.h>
#include <shlobj.h>
#include <userenv.h>
#include <wtsapi32.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "platform/callback.h"
#include "platform/platform.h"
#include "platform/win32_handle.h"
#include "platform/win32_process.h"
#include "platform/win32_text.h"
#include "platform/win32_token.h"

namespace marquell {
namespace {

using namespace std::string_view_literals;

// Wide text in `bytes` up to its first null.
std::wstring_view text_of(const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return {};
  const auto* text = reinterpret_cast<const wchar_t*>(bytes.data());
  return {text, wcsnlen(text, bytes.size() / sizeof(wchar_t))};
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

using UniqueChangeNotification = UniqueResource<InvalidHandleTraits<FindCloseChangeNotification>>;

class Win32FolderWatch final : public FolderWatch {
 public:
  explicit Win32FolderWatch(UniqueChangeNotification notification) : notification_(std::move(notification)) {}
  WaitHandle wait_handle() const override { return notification_.get(); }
  bool watch_on() override { return FindNextChangeNotification(notification_.get()); }

 private:
  UniqueChangeNotification notification_;
};

// WTSQuerySessionInformationW's WTSSessionInfoEx and the WTSINFOEXW it answers with level 1, as
// Microsoft documents them in wtsapi32.h (MinGW's header has neither).
constexpr auto WTS_SESSION_INFO_EX = static_cast<WTS_INFO_CLASS>(25);
struct SessionInfoLevel1 {
  ULONG session_id;
  WTS_CONNECTSTATE_CLASS state;
  LONG flags;  // WTS_SESSIONSTATE_LOCK (0), _UNLOCK (1) or _UNKNOWN (-1)
  WCHAR station_name[WINSTATIONNAME_LENGTH + 1];
  WCHAR user_name[USERNAME_LENGTH + 1];
  WCHAR domain_name[DOMAIN_LENGTH + 1];
  LARGE_INTEGER logon_time, connect_time, disconnect_time, last_input_time, current_time;
  DWORD incoming_bytes, outgoing_bytes, incoming_frames, outgoing_frames, incoming_compressed, outgoing_compressed;
};
struct SessionInfoEx {
  DWORD level;
  SessionInfoLevel1 level1;  // the one member of the union WTSINFOEX_LEVEL_W
};
constexpr LONG WTS_SESSION_LOCKED = 0;

// The Terminal Services, loaded only when the warning asks who else is signed in, not at every start.
class TerminalServices {
 public:
  TerminalServices()
      : module_(LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)),
        enumerate_(module_function<decltype(&WTSEnumerateSessionsW)>(module_, "WTSEnumerateSessionsW")),
        query_(module_function<decltype(&WTSQuerySessionInformationW)>(module_, "WTSQuerySessionInformationW")),
        free_(module_function<decltype(&WTSFreeMemory)>(module_, "WTSFreeMemory")),
        query_user_token_(module_function<decltype(&WTSQueryUserToken)>(module_, "WTSQueryUserToken")) {}

  // Calls `found(session, user)` for each session with a user signed in, active or disconnected.
  // The number of sessions listed, signed in or not; none when they cannot be listed.
  DWORD for_each_signed_in(Callback<void(DWORD, std::string&&)> found) const {
    WTS_SESSION_INFOW* list = nullptr;
    DWORD count = 0;
    if (!enumerate_ || !free_ || !enumerate_(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count)) return 0;
    const Memory owner(list, free_);
    for (DWORD i = 0; i < count; ++i) {
      if (list[i].State != WTSActive && list[i].State != WTSDisconnected) continue;
      std::string user = text(list[i].SessionId, WTSUserName);
      if (!user.empty()) found(list[i].SessionId, std::move(user));
    }
    return count;
  }

  // What the system answers about a session, as bytes; none when it cannot say.
  std::vector<BYTE> query(DWORD session, WTS_INFO_CLASS info) const {
    wchar_t* buffer = nullptr;
    DWORD bytes = 0;
    if (!query_ || !free_ || !query_(WTS_CURRENT_SERVER_HANDLE, session, info, &buffer, &bytes)) return {};
    const Memory owner(buffer, free_);
    const auto* data = reinterpret_cast<const BYTE*>(buffer);
    return {data, data + bytes};
  }

  // A text the system answers, in UTF-8; empty when it cannot say.
  std::string text(DWORD session, WTS_INFO_CLASS info) const { return to_utf8(text_of(query(session, info))); }

  // The token of the user signed in to `session`; only SYSTEM gets it.
  UniqueKernelHandle user_token(DWORD session, DWORD& error) const {
    HANDLE token = nullptr;
    if (!query_user_token_) {
      error = ERROR_PROC_NOT_FOUND;
      return UniqueKernelHandle();
    }
    if (!query_user_token_(session, &token)) {
      error = GetLastError();
      return UniqueKernelHandle();
    }
    return UniqueKernelHandle(token);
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
  decltype(&WTSQueryUserToken) query_user_token_;
};

// A user's environment block from userenv, loaded only for the package's step that needs it.
class UserEnvironment {
 public:
  explicit UserEnvironment(HANDLE token)
      : module_(LoadLibraryExW(L"userenv.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)),
        destroy_(module_function<decltype(&DestroyEnvironmentBlock)>(module_, "DestroyEnvironmentBlock")) {
    const auto create = module_function<decltype(&CreateEnvironmentBlock)>(module_, "CreateEnvironmentBlock");
    if (!create || !destroy_ || !create(&block_, token, FALSE)) block_ = nullptr;
  }
  ~UserEnvironment() {
    if (block_) destroy_(block_);
  }
  UserEnvironment(const UserEnvironment&) = delete;
  UserEnvironment& operator=(const UserEnvironment&) = delete;

  void* block() const { return block_; }

 private:
  UniqueModule module_;
  decltype(&DestroyEnvironmentBlock) destroy_;
  void* block_ = nullptr;
};

using UniqueFind = UniqueResource<InvalidHandleTraits<FindClose>>;

// `program` started with `arguments` as CreateProcessW and CreateProcessAsUserW take it: the full
// path, and the command line that names it quoted, writable.
struct ProcessCommand {
  ProcessCommand(const std::string& program, const std::string& arguments)
      : application(to_wide(program)), line(to_wide(quoted_command_line(program, arguments))) {}

  std::wstring application;
  std::wstring line;
};

// Calls `fill(buffer, size)` with growing buffers until the answer fits.
template <typename Fill>
std::wstring read_growing(Fill fill) {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2 > length + 1 ? buffer.size() * 2 : length + 1);
  }
}

// FOLDERID_Profile and FOLDERID_Startup, here so that the link does not pull in libuuid's table of
// every known id.
constexpr KNOWNFOLDERID PROFILE_FOLDER = {0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
constexpr KNOWNFOLDERID STARTUP_FOLDER = {0xB97D20BB, 0xF46A, 0x4C97, {0xBA, 0x10, 0x5E, 0x36, 0x08, 0x43, 0x08, 0x54}};

// The path of a known folder; none when the shell has none or, since it is asked to verify, when the
// folder does not exist. shell32 and ole32 are loaded for this call only, not at every start.
std::optional<std::wstring> known_folder_path(const KNOWNFOLDERID& id) {
  const UniqueModule shell(LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  const UniqueModule ole(LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  const auto get_path = module_function<decltype(&SHGetKnownFolderPath)>(shell, "SHGetKnownFolderPath");
  const auto free_task_memory = module_function<decltype(&CoTaskMemFree)>(ole, "CoTaskMemFree");
  if (!get_path || !free_task_memory) return std::nullopt;
  PWSTR path = nullptr;
  std::optional<std::wstring> found;
  if (SUCCEEDED(get_path(id, 0, nullptr, &path)) && path) found.emplace(path);
  free_task_memory(path);
  return found;
}

using UniqueRegistryKey = UniqueResource<NullHandleTraits<HKEY, RegCloseKey>>;

// "`what`: Access is denied. (error 5)", with `what` given in parts.
void trace_error(const Platform& platform, std::initializer_list<std::string_view> what, DWORD error) {
  std::string line;
  for (const std::string_view part : what) line += part;
  line += ": "sv;
  if (const auto text = platform.error_text(error)) line += *text;
  line += " (error "sv;
  line += std::to_string(static_cast<std::uint32_t>(error));
  line += ')';
  platform.trace(line);
}

// A value that is not there is no failure; any other answer but success is traced.
bool registry_answer(const Platform& platform, LSTATUS status, HKEY root, const wchar_t* key, const wchar_t* name) {
  if (status == ERROR_SUCCESS) return true;
  if (status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND) {
    trace_error(platform,
                {"could not read the registry value "sv, root == HKEY_LOCAL_MACHINE ? "HKLM\\"sv : "HKCU\\"sv,
                 to_utf8(key), "\\"sv, to_utf8(name)},
                static_cast<DWORD>(status));
  }
  return false;
}

HKEY registry_root(RegistryHive hive) {
  switch (hive) {
    case RegistryHive::local_machine:
      return HKEY_LOCAL_MACHINE;
    case RegistryHive::users:
      return HKEY_USERS;
    case RegistryHive::current_user:
      break;
  }
  return HKEY_CURRENT_USER;
}

// The data of a value of the type `flags` asks for.
std::optional<RegistryBytes> read_registry_data(const Platform& platform, HKEY root, const wchar_t* key,
                                                const wchar_t* name, DWORD flags) {
  while (true) {
    DWORD size = 0;
    if (!registry_answer(platform, RegGetValueW(root, key, name, flags, nullptr, nullptr, &size), root, key, name)) {
      return std::nullopt;
    }
    RegistryBytes data(size + sizeof(wchar_t));  // room for the null that a text may lack
    size = static_cast<DWORD>(data.size());
    const LSTATUS status = RegGetValueW(root, key, name, flags, nullptr, data.data(), &size);
    if (status == ERROR_MORE_DATA) continue;  // it grew between the two calls
    if (!registry_answer(platform, status, root, key, name)) return std::nullopt;
    data.erase(data.begin() + size, data.end());  // what was read, of the room given
    return data;
  }
}

// RegGetValueW checks the type: a value of another type is not read. It does not check the size:
// a REG_DWORD of fewer than four bytes is not a DWORD either.
std::optional<std::uint32_t> read_registry_dword(const Platform& platform, HKEY root, const wchar_t* key,
                                                 const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  const LSTATUS status = RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (!registry_answer(platform, status, root, key, name)) return std::nullopt;
  if (size != sizeof value) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::vector<std::string> preferred_ui_languages() {
  ULONG count = 0, length = 0;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0) return {};
  std::wstring names(length, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length)) return {};
  // A list of names each ended by a null, the list by one more.
  std::vector<std::string> languages;
  for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
    const std::size_t end = std::min(names.find(L'\0', at), names.size());
    languages.push_back(to_utf8(std::wstring_view(names).substr(at, end - at)));
    at = end + 1;
  }
  return languages;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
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
  // A share's two leading backslashes become the UNC prefix; any other path gets the prefix in front.
  const std::size_t share = full.starts_with(L"\\\\"sv) ? 2 : 0;
  full.replace(0, share, share ? UNC : EXTENDED);
  return full;
}

std::wstring to_wide(const std::string& utf8) { return to_wide(std::string_view(utf8)); }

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
  if (auto profile = environment_variable("USERPROFILE"sv); profile && !profile->empty()) return std::move(*profile);
  const auto profile = known_folder_path(PROFILE_FOLDER);
  return profile ? to_utf8(*profile) : std::string();
}

std::optional<std::string> SystemPlatform::startup_folder() const {
  const auto folder = known_folder_path(STARTUP_FOLDER);
  if (!folder) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(folder->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return to_utf8(*folder);
}

std::string SystemPlatform::network_host_name() const {
  DWORD size = 0;
  GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
  std::wstring name(size, L'\0');
  if (size == 0 || !GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) return {};
  name.resize(size);
  return to_utf8(name);
}

std::optional<std::uint32_t> SystemPlatform::read_accent_color_value() const {
  return read_registry_dword(*this, HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM", L"AccentColor");
}

std::optional<RegistryValue> SystemPlatform::read_registry_value(RegistryHive hive, std::string_view key,
                                                                 std::string_view name, RegistryType type) const {
  const HKEY root = registry_root(hive);
  const std::wstring wide_key = to_wide(key), wide_name = to_wide(name);
  switch (type) {
    case RegistryType::dword:
      if (auto value = read_registry_dword(*this, root, wide_key.c_str(), wide_name.c_str())) return *value;
      return std::nullopt;
    case RegistryType::binary:
      if (auto bytes = read_registry_data(*this, root, wide_key.c_str(), wide_name.c_str(), RRF_RT_REG_BINARY)) {
        return std::move(*bytes);
      }
      return std::nullopt;
    case RegistryType::text:
    case RegistryType::strings:
      break;
  }
  // A REG_SZ up to its first null (REG_EXPAND_SZ is another type); a REG_MULTI_SZ whole, but for the
  // null that closes the list.
  const bool strings = type == RegistryType::strings;
  if (auto data = read_registry_data(*this, root, wide_key.c_str(), wide_name.c_str(),
                                     strings ? RRF_RT_REG_MULTI_SZ : RRF_RT_REG_SZ | RRF_NOEXPAND)) {
    std::wstring_view text(reinterpret_cast<const wchar_t*>(data->data()), data->size() / sizeof(wchar_t));
    if (!strings) return to_utf8(text_of(*data));
    if (text.ends_with(L"\0\0"sv)) text.remove_suffix(1);
    return to_utf8(text);
  }
  return std::nullopt;
}

namespace {

// A change of either hive's policy keys sets the event; a change taken arms both again. Where a
// hive has no Software\Policies yet (a new Wine prefix's user; Windows has both), its Software is
// watched for a key made or removed right under it, so that the making of Policies is heard too and
// the keys are opened again then; the values are read once more, not at every reload.
class PolicyKeyChanges final : public RegistryChanges {
 public:
  bool watch() {
    for (std::size_t i = 0; i < std::size(keys_); ++i) {
      keys_[i].reset();  // before the event is reset: a closed key's watch may set it
      const HKEY root = i == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
      HKEY opened = nullptr;
      whole_[i] = RegOpenKeyExW(root, L"Software\\Policies", 0, KEY_NOTIFY, &opened) == ERROR_SUCCESS;
      if (!whole_[i] && RegOpenKeyExW(root, L"Software", 0, KEY_NOTIFY, &opened) != ERROR_SUCCESS) return false;
      keys_[i].reset(opened);
    }
    armed_ = event_ && arm();
    return armed_;
  }

  bool take_change() override {
    if (!armed_) return true;  // without a watch, every reload reads the values
    if (WaitForSingleObject(event_.get(), 0) != WAIT_OBJECT_0) return false;
    // Armed again before the values are read, so that a change made meanwhile is not missed.
    armed_ = whole_[0] && whole_[1] ? arm() : watch();
    return true;
  }

 private:
  bool arm() {
    ResetEvent(event_.get());
    // Armed from the thread of the event loop, which lives as long as the process.
    for (std::size_t i = 0; i < std::size(keys_); ++i) {
      const DWORD filter = whole_[i] ? REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET : REG_NOTIFY_CHANGE_NAME;
      if (RegNotifyChangeKeyValue(keys_[i].get(), whole_[i], filter, event_.get(), TRUE) != ERROR_SUCCESS) return false;
    }
    return true;
  }

  UniqueKernelHandle event_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  UniqueRegistryKey keys_[2];
  bool whole_[2] = {};
  bool armed_ = false;
};

}  // namespace

std::unique_ptr<RegistryChanges> SystemPlatform::watch_policy_keys() {
  auto changes = std::make_unique<PolicyKeyChanges>();
  if (!changes->watch()) return nullptr;
  return changes;
}

bool SystemPlatform::registry_key_exists(RegistryHive hive, std::string_view key) const {
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(registry_root(hive), to_wide(key).c_str(), 0, KEY_QUERY_VALUE, &opened);
  const UniqueRegistryKey owned(opened);
  return status == ERROR_SUCCESS;
}

std::optional<std::string> SystemPlatform::registry_value_type(RegistryHive hive, std::string_view key,
                                                               std::string_view name) const {
  static constexpr const char* NAMES[] = {"REG_NONE",  "REG_SZ",   "REG_EXPAND_SZ", "REG_BINARY",
                                          "REG_DWORD", "REG_DWORD_BIG_ENDIAN", "REG_LINK", "REG_MULTI_SZ"};
  const std::wstring wide_key = to_wide(key), wide_name = to_wide(name);
  DWORD type = 0;
  const HKEY root = registry_root(hive);
  const LSTATUS status =
      RegGetValueW(root, wide_key.c_str(), wide_name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr);
  if (!registry_answer(*this, status, root, wide_key.c_str(), wide_name.c_str())) return std::nullopt;
  if (type < std::size(NAMES)) return NAMES[type];
  if (type == REG_QWORD) return "REG_QWORD";
  return "type " + std::to_string(static_cast<std::uint32_t>(type));
}

bool SystemPlatform::write_registry_value(RegistryHive hive, std::string_view key, std::string_view name,
                                          const RegistryValue& value, RegistryLifetime lifetime) {
  const auto trace_failure = [&](LSTATUS status) {
    trace_error(*this, {"could not write the registry value "sv, key, "\\"sv, name}, static_cast<DWORD>(status));
  };
  const auto create = [&](std::string_view path, DWORD options, HKEY* opened) {
    const LSTATUS status = RegCreateKeyExW(registry_root(hive), to_wide(path).c_str(), 0, nullptr, options,
                                           KEY_SET_VALUE, nullptr, opened, nullptr);
    if (status != ERROR_SUCCESS) trace_failure(status);
    return status == ERROR_SUCCESS;
  };
  DWORD options = REG_OPTION_NON_VOLATILE;
  if (lifetime == RegistryLifetime::until_sign_out) {
    // The parents stay ordinary keys: a volatile one could hold no ordinary key ever after.
    const std::size_t last = key.rfind('\\');
    HKEY parent = nullptr;
    if (last != std::string_view::npos && !create(key.substr(0, last), REG_OPTION_NON_VOLATILE, &parent)) return false;
    UniqueRegistryKey parent_owner(parent);
    options = REG_OPTION_VOLATILE;
  }
  HKEY opened = nullptr;
  if (!create(key, options, &opened)) return false;
  const UniqueRegistryKey owner(opened);
  const std::wstring wide_name = to_wide(name);
  const auto set = [&](DWORD type, const void* data, std::size_t bytes) {
    const LSTATUS status =
        RegSetValueExW(opened, wide_name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(bytes));
    if (status != ERROR_SUCCESS) trace_failure(status);
    return status == ERROR_SUCCESS;
  };
  if (const auto* text = std::get_if<std::string>(&value)) {
    const std::wstring wide = to_wide(*text);
    return set(REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));  // with its terminating null
  }
  if (const auto* number = std::get_if<std::uint32_t>(&value)) {
    const DWORD dword = *number;
    return set(REG_DWORD, &dword, sizeof dword);
  }
  const RegistryBytes& bytes = std::get<RegistryBytes>(value);
  return set(REG_BINARY, bytes.data(), bytes.size());
}

bool SystemPlatform::delete_registry_value(RegistryHive hive, std::string_view key, std::string_view name) {
  // A key that is not there holds no such value either: both answer ERROR_FILE_NOT_FOUND.
  const LSTATUS deleted = RegDeleteKeyValueW(registry_root(hive), to_wide(key).c_str(), to_wide(name).c_str());
  if (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) return true;
  trace_error(*this, {"could not delete the registry value "sv, key, "\\"sv, name}, static_cast<DWORD>(deleted));
  return false;
}

bool SystemPlatform::delete_registry_key(RegistryHive hive, std::string_view key) {
  const LSTATUS deleted = RegDeleteTreeW(registry_root(hive), to_wide(key).c_str());
  if (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) return true;
  trace_error(*this, {"could not delete the registry key "sv, key}, static_cast<DWORD>(deleted));
  return false;
}

// The tick count runs on through sleep and hibernation, and so through Fast Startup, which resumes
// the hibernated kernel session: it restarts only with a real start of Windows.
std::uint64_t SystemPlatform::milliseconds_since_start() const { return GetTickCount64(); }

bool SystemPlatform::high_contrast() const {
  HIGHCONTRASTW setting{};
  setting.cbSize = sizeof setting;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
         (setting.dwFlags & HCF_HIGHCONTRASTON);
}

std::wstring own_image_path() {
  return read_growing([](wchar_t* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    return length == size ? size : length;  // a cut-off path asks for a larger buffer
  });
}

std::string SystemPlatform::executable_path() const { return to_utf8(own_image_path()); }

std::string SystemPlatform::system_folder() const {
  return to_utf8(read_growing([](wchar_t* buffer, DWORD size) {
    const UINT length = GetSystemDirectoryW(buffer, size);
    return static_cast<DWORD>(length);
  }));
}

ProcessStart SystemPlatform::start_process(const std::string& program, const std::string& arguments) {
  ProcessCommand command(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(command.application.c_str(), command.line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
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
  for (DWORD i = 0; i < length; ++i) {
    if (buffer[i] == L'\r' || buffer[i] == L'\n') buffer[i] = L' ';
  }
  std::wstring_view text(buffer, length);
  while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  return to_utf8(text);
}

std::vector<std::string> SystemPlatform::other_session_users() const {
  DWORD own_session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &own_session)) return {};
  const TerminalServices services;
  std::vector<std::string> users;
  services.for_each_signed_in([&users, own_session](DWORD session, std::string&& user) {
    if (session != own_session) users.push_back(std::move(user));
  });
  return users;
}

std::optional<std::string> SystemPlatform::remote_client_name() const {
  const TerminalServices services;
  const auto protocol = services.query(WTS_CURRENT_SESSION, WTSClientProtocolType);
  // 0 is the console; 2 a remote-desktop client.
  if (protocol.size() < sizeof(USHORT) || *reinterpret_cast<const USHORT*>(protocol.data()) == 0) return std::nullopt;
  return services.text(WTS_CURRENT_SESSION, WTSClientName);
}

std::vector<BYTE> current_token_user() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const UniqueKernelHandle owner(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
  return user;
}

std::string SystemPlatform::user_name() const {
  std::vector<BYTE> user = current_token_user();
  if (user.empty()) return {};
  wchar_t name[256], domain[256];
  DWORD name_size = std::size(name), domain_size = std::size(domain);
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, name, &name_size, domain,
                         &domain_size, &use)) {
    return {};
  }
  // Both come back null-terminated; what the counts hold on success is not documented.
  std::wstring account(domain);
  account += L'\\';
  account += name;
  return to_utf8(account);
}

void SystemPlatform::trace(std::string_view text) const {
  std::wstring line(L"Marquell: "sv);
  line += to_wide(text);
  line += L'\n';
  OutputDebugStringW(line.c_str());
}

std::uint32_t SystemPlatform::session_id() const {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return session;
}

std::vector<std::uint32_t> SystemPlatform::user_sessions() const {
  const TerminalServices services;
  std::vector<std::uint32_t> sessions;
  const DWORD listed =
      services.for_each_signed_in([&sessions](DWORD session, std::string&&) { sessions.push_back(session); });
  if (listed == 0) {
    // Windows always lists session 0: none at all is a system that cannot list them (Wine's stub).
    // The console's session then stands for them.
    const DWORD console = WTSGetActiveConsoleSessionId();
    if (console != 0xFFFFFFFF) sessions.push_back(console);
  }
  return sessions;
}

std::uint32_t SystemPlatform::start_process_as_session_user(std::uint32_t session, const std::string& program,
                                                            const std::string& arguments) {
  const TerminalServices services;
  DWORD error = ERROR_SUCCESS;
  const UniqueKernelHandle token = services.user_token(session, error);
  if (!token) return error;
  const UserEnvironment environment(token.get());
  if (!environment.block()) return GetLastError() ? GetLastError() : ERROR_ENVVAR_NOT_FOUND;
  ProcessCommand command(program, arguments);
  wchar_t desktop[] = L"winsta0\\default";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION process{};
  if (!CreateProcessAsUserW(token.get(), command.application.c_str(), command.line.data(), nullptr, nullptr, FALSE,
                            CREATE_UNICODE_ENVIRONMENT, environment.block(), nullptr, &startup, &process)) {
    return GetLastError();
  }
  UniqueKernelHandle process_handle(process.hProcess);
  UniqueKernelHandle thread_handle(process.hThread);
  return ERROR_SUCCESS;
}

bool SystemPlatform::set_shutdown_block_reason(WindowHandle window, const std::optional<std::string>& reason) {
  const HWND hwnd = static_cast<HWND>(window);
  if (!reason) return ShutdownBlockReasonDestroy(hwnd);
  return ShutdownBlockReasonCreate(hwnd, to_wide(*reason).c_str());
}

void SystemPlatform::ask_first_at_shutdown(bool first) {
  // Windows asks from the highest level down: 0x3FF is the highest of the applications' range
  // (0x100 to 0x3FF), 0x280 the level every process starts at. No SHUTDOWN_NORETRY: Windows may
  // still show the widget on its screen.
  SetProcessShutdownParameters(first ? 0x3FF : 0x280, 0);
}

LocalTime SystemPlatform::local_time() const {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wDayOfWeek, now.wHour * 60 + now.wMinute};
}

SessionAbsence SystemPlatform::session_absence() const {
  const TerminalServices services;
  const std::vector<BYTE> bytes = services.query(WTS_CURRENT_SESSION, WTS_SESSION_INFO_EX);
  SessionInfoEx info{};
  if (bytes.size() < sizeof info) return SessionAbsence::none;  // Windows cannot say
  std::memcpy(&info, bytes.data(), sizeof info);
  if (info.level != 1) return SessionAbsence::none;
  const SessionInfoLevel1& session = info.level1;
  if (session.state == WTSDisconnected) return SessionAbsence::disconnected;
  if (session.state != WTSActive || session.user_name[0] == L'\0') return SessionAbsence::no_user;
  // Windows 7 and Server 2008 R2 swap the two lock values; the manifest claims Windows 10 alone.
  if (session.flags == WTS_SESSION_LOCKED) return SessionAbsence::locked;
  return SessionAbsence::none;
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
  const std::size_t first = folder.starts_with(L"\\\\?\\"sv) ? 4 : 1;
  for (std::size_t end = first; (end = folder.find_first_of(L"\\/"sv, end)) != std::wstring::npos; ++end) {
    CreateDirectoryW(folder.substr(0, end).c_str(), nullptr);
  }
  const DWORD error = CreateDirectoryW(folder.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
  if (is_folder()) return true;
  trace_error(*this, {"could not create the folder "sv, path}, error);
  return false;
}

bool SystemPlatform::file_exists(const std::string& path) const {
  const DWORD attributes = GetFileAttributesW(to_wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SystemPlatform::is_read_only(const std::string& path) const {
  const DWORD attributes = GetFileAttributesW(to_wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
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
  const auto fail = [&](DWORD error) {
    trace_error(*this, {"could not write "sv, path}, error);
    return false;
  };
  // Windows does not move a file over a read-only one, and neither does Wine here.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return fail(ERROR_ACCESS_DENIED);
  const std::wstring temporary = to_wide_path(temporary_file_path(path, GetCurrentProcessId()));
  UniqueFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  if (!file) return fail(GetLastError());
  DWORD written = 0;
  bool replaced = WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                  written == content.size() && FlushFileBuffers(file.get());
  if (replaced) {
    file.reset();  // closed before it is moved
    replaced = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (replaced) return true;
  const DWORD error = GetLastError();
  file.reset();
  DeleteFileW(temporary.c_str());
  return fail(error);
}

bool SystemPlatform::delete_file(const std::string& path) {
  if (DeleteFileW(to_wide_path(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
  trace_error(*this, {"could not delete "sv, path}, GetLastError());
  return false;
}

std::vector<std::string> SystemPlatform::list_files(const std::string& folder) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const UniqueFind search(FindFirstFileW(to_wide_path(join_path(folder, "*"sv)).c_str(), &found));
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

std::unique_ptr<FolderWatch> SystemPlatform::watch_folder(const std::string& folder, FolderChanges changes) {
  const DWORD filter = changes == FolderChanges::files
                           ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE
                           : FILE_NOTIFY_CHANGE_DIR_NAME;
  UniqueChangeNotification notification(FindFirstChangeNotificationW(to_wide_path(folder).c_str(), FALSE, filter));
  if (!notification) return nullptr;
  return std::make_unique<Win32FolderWatch>(std::move(notification));
}

}  // namespace marquell
