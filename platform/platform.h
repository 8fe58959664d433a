#pragma once
// What the portable core asks of the operating system. Texts and paths are UTF-8.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marquell {

#ifdef _WIN32
inline constexpr std::string_view TEXT_LINE_ENDING = "\r\n";
inline constexpr char PATH_SEPARATOR = '\\';
#else
inline constexpr std::string_view TEXT_LINE_ENDING = "\n";
inline constexpr char PATH_SEPARATOR = '/';
#endif

std::string join_path(std::string_view folder, std::string_view name);
// The command line that starts `program` (a full path, quoted) with `arguments`.
std::string quoted_command_line(std::string_view program, std::string_view arguments);

// `users` is HKEY_USERS, whose keys begin with a user's SID.
enum class RegistryHive { local_machine, current_user, users };
enum class RegistryLifetime { kept, until_sign_out };
// REG_SZ, REG_DWORD, REG_BINARY; and REG_MULTI_SZ, read only, as one text with each of its strings
// followed by its null, empty ones too (a list of pairs may hold some).
enum class RegistryType { text, dword, binary, strings };
using RegistryBytes = std::vector<std::uint8_t>;
// A REG_SZ (or REG_MULTI_SZ) as UTF-8, a REG_DWORD or a REG_BINARY.
using RegistryValue = std::variant<std::string, std::uint32_t, RegistryBytes>;

inline RegistryType type_of(const RegistryValue& value) {
  if (std::holds_alternative<std::string>(value)) return RegistryType::text;
  return std::holds_alternative<std::uint32_t>(value) ? RegistryType::dword : RegistryType::binary;
}

// The local time of day, as the clock of the machine shows it: the day of the week (0 Sunday to 6
// Saturday) and the minutes since midnight.
struct LocalTime {
  int weekday = 0;
  int minutes = 0;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Why no one at this process's session can answer a question on its screen, as Windows reports the
// session; `none` also when Windows cannot say.
enum class SessionAbsence { none, disconnected, locked, no_user };

// An operating-system object that the event loop can wait on: a HANDLE on Windows.
using WaitHandle = void*;
// A window of this program: an HWND on Windows.
using WindowHandle = void*;

// A process this program started. Letting it go closes our handle; the process runs on.
class StartedProcess {
 public:
  virtual ~StartedProcess() = default;
  // Signalled when the process has ended.
  virtual WaitHandle wait_handle() const = 0;
  // The exit status once the process has ended; none while it runs or when it cannot be read.
  virtual std::optional<std::uint32_t> exit_status() const = 0;
};

// The process, or the system's error code when it could not be started.
struct ProcessStart {
  std::unique_ptr<StartedProcess> process;
  std::uint32_t error = 0;
};

// Tells, through a handle that the event loop waits on, of changes in one folder.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // Signalled at a change.
  virtual WaitHandle wait_handle() const = 0;
  // After a signal, waits for the next change; false when the folder can no longer be watched
  // through this watch (it was deleted).
  virtual bool watch_on() = 0;
};

// What a folder watch tells of: the files in the folder (made, deleted, renamed, written, grown), or
// the folders in it (made, deleted, renamed).
enum class FolderChanges { files, folders };

// An IPv4 address's four bytes, the first the highest: 10.0.2.15 is {10, 0, 2, 15}.
using Ipv4Address = std::array<std::uint8_t, 4>;

// The machine's network addresses, and a handle the event loop can wait on for their change.
class NetworkAddresses {
 public:
  virtual ~NetworkAddresses() = default;
  // The IPv4 addresses of the adapters that are up, loopback adapters left out, in the system's order.
  virtual std::vector<Ipv4Address> ipv4_addresses() const = 0;
  // Signalled at the next change of an address; none when the system cannot tell.
  virtual WaitHandle change_handle() const = 0;
  // Once the handle was signalled: asks to hear of the change after that.
  virtual void watch_again() = 0;
};

// Whether keys of the registry changed, for reading them again only then.
class RegistryChanges {
 public:
  virtual ~RegistryChanges() = default;
  // Whether a change came since the watch began or since the last call; the watch goes on.
  virtual bool take_change() = 0;
};

// What reading a whole file found.
struct FileContent {
  enum class Status { read, missing, unreadable, too_large };
  Status status = Status::missing;
  std::string bytes;  // the whole file when read
};

// replace_file(path) in process `process_id` first writes this file beside `path`.
std::string temporary_file_path(std::string_view path, std::uint32_t process_id);
// The process whose replace_file of a file named `file_name` left `entry` in the same folder, when
// `entry` is such a temporary file.
std::optional<std::uint32_t> temporary_file_owner(std::string_view file_name, std::string_view entry);

class Platform {
 public:
  virtual ~Platform() = default;

  // None when the variable is unset; set but empty gives the empty text.
  virtual std::optional<std::string> environment_variable(std::string_view name) const = 0;
  virtual std::string home_folder() const = 0;
  virtual std::string network_host_name() const = 0;
  // The DWORD AccentColor under HKCU\Software\Microsoft\Windows\DWM; none without a registry.
  virtual std::optional<std::uint32_t> read_accent_color_value() const = 0;
  // The value `name` under `key` if it has the type asked for; a value of any other type reads as
  // missing, as does everything on a system without a registry.
  virtual std::optional<RegistryValue> read_registry_value(RegistryHive hive, std::string_view key,
                                                           std::string_view name, RegistryType type) const = 0;
  // Whether `key` can be opened for reading; a key without values may read as missing.
  virtual bool registry_key_exists(RegistryHive hive, std::string_view key) const = 0;
  // The type of the value `name` under `key` as the registry names it ("REG_SZ", "REG_BINARY"...);
  // none when there is no such value.
  virtual std::optional<std::string> registry_value_type(RegistryHive hive, std::string_view key,
                                                         std::string_view name) const = 0;
  // Sets the value `name` under `key` (created when missing), replacing a value of any type. With
  // `until_sign_out`, a key made here (the last part of `key`) is volatile: it goes with everything
  // in it when the user signs out.
  virtual bool write_registry_value(RegistryHive hive, std::string_view key, std::string_view name,
                                    const RegistryValue& value, RegistryLifetime lifetime) = 0;
  // Deletes the value `name` under `key`, of whatever type; true when there is none afterwards.
  virtual bool delete_registry_value(RegistryHive hive, std::string_view key, std::string_view name) = 0;
  // Deletes `key` with everything below it; true when there is none afterwards.
  virtual bool delete_registry_key(RegistryHive hive, std::string_view key) = 0;
  // How long since the system started, in milliseconds, sleep and hibernation included.
  virtual std::uint64_t milliseconds_since_start() const = 0;
  // Whether Windows' high-contrast mode is on (SPI_GETHIGHCONTRAST).
  virtual bool high_contrast() const = 0;
  virtual std::string executable_path() const = 0;
  // The folder of the system's own programs; shutdown.exe is taken from here and nowhere else.
  virtual std::string system_folder() const = 0;
  // Starts `program` (a full path) with `arguments`, without a console window and without waiting.
  virtual ProcessStart start_process(const std::string& program, const std::string& arguments) = 0;
  // The system's own text for an error code, such as "Access is denied."; none when it has none.
  virtual std::optional<std::string> error_text(std::uint32_t code) const = 0;
  // The user's Startup folder as the shell knows it (FOLDERID_Startup, also when redirected); none
  // when it does not exist or the system has none.
  virtual std::optional<std::string> startup_folder() const = 0;
  // The user name of each other session on this machine with a user signed in, active or
  // disconnected.
  virtual std::vector<std::string> other_session_users() const = 0;
  // The signed-in user, as DOMAIN\name.
  virtual std::string user_name() const = 0;
  // One line for developers and support: "Marquell: " and `text` in the system's debug output,
  // which debuggers and debug-output viewers show. For failures that nothing else reports.
  virtual void trace(std::string_view text) const = 0;
  // When this program runs in a remote session, the name of the client it is connected from
  // (empty when the system gives none); none on the machine's own console.
  virtual std::optional<std::string> remote_client_name() const = 0;
  // The Terminal Services session this process runs in.
  virtual std::uint32_t session_id() const = 0;
  // The sessions on this machine with a user signed in, active or disconnected, this one included.
  virtual std::vector<std::uint32_t> user_sessions() const = 0;
  // Starts `program` (a full path) with `arguments` in `session` as the user signed in there: with
  // that user's token and environment, on the session's interactive desktop, without waiting. Only
  // SYSTEM may. 0, or the system's error code.
  virtual std::uint32_t start_process_as_session_user(std::uint32_t session, const std::string& program,
                                                      const std::string& arguments) = 0;
  // The reason Windows shows for `window` (a top-level window of the calling thread) on its screen
  // of programs that hold a shutdown; none withdraws it. Whether the system took it.
  virtual bool set_shutdown_block_reason(WindowHandle window, const std::optional<std::string>& reason) = 0;
  // Whether Windows asks this process before the applications at its default level when the
  // session ends (the first of the applications' shutdown levels), or at that default level.
  virtual void ask_first_at_shutdown(bool first) = 0;
  // Whether someone at this process's session can answer now: disconnected, locked, or no user.
  virtual SessionAbsence session_absence() const = 0;
  // The machine's local time now, in its time zone.
  virtual LocalTime local_time() const = 0;
  // The addresses, and the system's library for them, loaded here rather than at start.
  virtual std::unique_ptr<NetworkAddresses> open_network_addresses() = 0;
  // A watch of the machine's and the user's policy keys (everything under Software\Policies);
  // none where the system gives none.
  virtual std::unique_ptr<RegistryChanges> watch_policy_keys() = 0;

  // File system. Every failure is reported by the result.
  virtual bool create_folders(const std::string& path) = 0;
  virtual bool file_exists(const std::string& path) const = 0;
  // Whether the file exists and has the read-only attribute.
  virtual bool is_read_only(const std::string& path) const = 0;
  // The whole file when it is at most `max_bytes` long. Unreadable means it exists but cannot be
  // opened or read now: another program holds it without sharing, or access is denied.
  virtual FileContent read_file(const std::string& path, std::size_t max_bytes) const = 0;
  // Replaces the file's content as one step: a new file is written and flushed beside it and then
  // moved over it, so a crash or power loss leaves the old content or the new one, never a mix.
  virtual bool replace_file(const std::string& path, std::string_view content) = 0;
  virtual bool delete_file(const std::string& path) = 0;
  // The names of the files (not folders) in `folder`; none when it cannot be listed.
  virtual std::vector<std::string> list_files(const std::string& folder) const = 0;
  // Whether the process with this id runs, also when it is another user's.
  virtual bool process_running(std::uint32_t process_id) const = 0;
  // Watches `folder` itself, not its subfolders, wherever it is moved to; none when it cannot be
  // watched (it does not exist, or the system has no such watch).
  virtual std::unique_ptr<FolderWatch> watch_folder(const std::string& folder, FolderChanges changes) = 0;
};

// The operating system this program was built for.
class SystemPlatform : public Platform {
 public:
  std::optional<std::string> environment_variable(std::string_view name) const override;
  std::string home_folder() const override;
  std::string network_host_name() const override;
  std::optional<std::uint32_t> read_accent_color_value() const override;
  std::optional<RegistryValue> read_registry_value(RegistryHive hive, std::string_view key, std::string_view name,
                                                   RegistryType type) const override;
  bool registry_key_exists(RegistryHive hive, std::string_view key) const override;
  std::optional<std::string> registry_value_type(RegistryHive hive, std::string_view key,
                                                 std::string_view name) const override;
  bool write_registry_value(RegistryHive hive, std::string_view key, std::string_view name, const RegistryValue& value,
                            RegistryLifetime lifetime) override;
  bool delete_registry_value(RegistryHive hive, std::string_view key, std::string_view name) override;
  bool delete_registry_key(RegistryHive hive, std::string_view key) override;
  std::uint64_t milliseconds_since_start() const override;
  bool high_contrast() const override;
  std::string executable_path() const override;
  std::string system_folder() const override;
  ProcessStart start_process(const std::string& program, const std::string& arguments) override;
  std::optional<std::string> error_text(std::uint32_t code) const override;
  std::optional<std::string> startup_folder() const override;
  std::vector<std::string> other_session_users() const override;
  std::string user_name() const override;
  void trace(std::string_view text) const override;
  std::optional<std::string> remote_client_name() const override;
  std::uint32_t session_id() const override;
  std::vector<std::uint32_t> user_sessions() const override;
  std::uint32_t start_process_as_session_user(std::uint32_t session, const std::string& program,
                                              const std::string& arguments) override;
  bool set_shutdown_block_reason(WindowHandle window, const std::optional<std::string>& reason) override;
  void ask_first_at_shutdown(bool first) override;
  SessionAbsence session_absence() const override;
  LocalTime local_time() const override;
  std::unique_ptr<NetworkAddresses> open_network_addresses() override;
  std::unique_ptr<RegistryChanges> watch_policy_keys() override;
  bool create_folders(const std::string& path) override;
  bool file_exists(const std::string& path) const override;
  bool is_read_only(const std::string& path) const override;
  FileContent read_file(const std::string& path, std::size_t max_bytes) const override;
  bool replace_file(const std::string& path, std::string_view content) override;
  bool delete_file(const std::string& path) override;
  std::vector<std::string> list_files(const std::string& folder) const override;
  bool process_running(std::uint32_t process_id) const override;
  std::unique_ptr<FolderWatch> watch_folder(const std::string& folder, FolderChanges changes) override;
};

}  // namespace marquell
