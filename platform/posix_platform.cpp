// The native build's operating system: no registry, no Startup folder, no Windows system folder and
// no sessions.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/platform.h"

extern char** environ;

namespace marquell {
namespace {

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A child that nothing waits on but exit_status(), which reaps it.
class PosixProcess final : public StartedProcess {
 public:
  explicit PosixProcess(pid_t child) : child_(child) {}
  WaitHandle wait_handle() const override { return nullptr; }
  std::optional<std::uint32_t> exit_status() const override {
    int status = 0;
    if (!status_ && ::waitpid(child_, &status, WNOHANG) == child_ && WIFEXITED(status)) {
      status_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
    }
    return status_;
  }

 private:
  pid_t child_;
  mutable std::optional<std::uint32_t> status_;
};

}  // namespace

std::optional<std::string> SystemPlatform::environment_variable(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string SystemPlatform::home_folder() const {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

std::string SystemPlatform::network_host_name() const {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::optional<std::uint32_t> SystemPlatform::read_accent_color_value() const { return std::nullopt; }

std::optional<RegistryValue> SystemPlatform::read_registry_value(RegistryHive, std::string_view, std::string_view,
                                                                 RegistryType) const {
  return std::nullopt;
}
bool SystemPlatform::registry_key_exists(RegistryHive, std::string_view) const { return false; }
std::optional<std::string> SystemPlatform::registry_value_type(RegistryHive, std::string_view,
                                                               std::string_view) const {
  return std::nullopt;
}
bool SystemPlatform::write_registry_value(RegistryHive, std::string_view, std::string_view, const RegistryValue&,
                                          RegistryLifetime) {
  return false;
}
// Without a registry no value is there to begin with.
bool SystemPlatform::delete_registry_value(RegistryHive, std::string_view, std::string_view) { return true; }
bool SystemPlatform::delete_registry_key(RegistryHive, std::string_view) { return true; }
bool SystemPlatform::high_contrast() const { return false; }

std::uint64_t SystemPlatform::milliseconds_since_start() const {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

std::string SystemPlatform::executable_path() const {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string SystemPlatform::system_folder() const { return ""; }

ProcessStart SystemPlatform::start_process(const std::string& program, const std::string& arguments) {
  std::vector<std::string> words{program};
  std::istringstream split(arguments);
  for (std::string word; split >> word;) words.push_back(word);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (const int error = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
    return {nullptr, static_cast<std::uint32_t>(error)};
  }
  return {std::make_unique<PosixProcess>(child), 0};
}

std::optional<std::string> SystemPlatform::error_text(std::uint32_t code) const {
  return std::generic_category().message(static_cast<int>(code));
}

std::optional<std::string> SystemPlatform::startup_folder() const { return std::nullopt; }

std::vector<std::string> SystemPlatform::other_session_users() const { return {}; }

std::string SystemPlatform::user_name() const {
  const char* user = std::getenv("USER");
  return user ? user : "";
}

void SystemPlatform::trace(std::string_view text) const {
  const std::string line = "Marquell: " + std::string(text) + "\n";
  write_all(STDERR_FILENO, line);
}

std::optional<std::string> SystemPlatform::remote_client_name() const { return std::nullopt; }

std::uint32_t SystemPlatform::session_id() const { return 0; }

std::vector<std::uint32_t> SystemPlatform::user_sessions() const { return {}; }

std::uint32_t SystemPlatform::start_process_as_session_user(std::uint32_t, const std::string&, const std::string&) {
  return ENOSYS;
}
bool SystemPlatform::set_shutdown_block_reason(WindowHandle, const std::optional<std::string>&) { return false; }
void SystemPlatform::ask_first_at_shutdown(bool) {}
SessionAbsence SystemPlatform::session_absence() const { return SessionAbsence::none; }

LocalTime SystemPlatform::local_time() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_wday, local.tm_hour * 60 + local.tm_min};
}

namespace {

// The portable core shows no addresses of its own.
class NoNetworkAddresses final : public NetworkAddresses {
 public:
  std::vector<Ipv4Address> ipv4_addresses() const override { return {}; }
  WaitHandle change_handle() const override { return nullptr; }
  void watch_again() override {}
};

}  // namespace

std::unique_ptr<NetworkAddresses> SystemPlatform::open_network_addresses() {
  return std::make_unique<NoNetworkAddresses>();
}

std::unique_ptr<RegistryChanges> SystemPlatform::watch_policy_keys() { return nullptr; }

bool SystemPlatform::create_folders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

bool SystemPlatform::file_exists(const std::string& path) const {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool SystemPlatform::is_read_only(const std::string& path) const {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FileContent SystemPlatform::read_file(const std::string& path, std::size_t max_bytes) const {
  FileContent result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    result.status = missing ? FileContent::Status::missing : FileContent::Status::unreadable;
    return result;
  }
  result.status = FileContent::Status::unreadable;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return result;
  }
  std::string content;
  char buffer[65536];
  ssize_t count = 0;
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0 && content.size() <= max_bytes) {
    content.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  if (content.size() > max_bytes) {
    result.status = FileContent::Status::too_large;
  } else if (count == 0) {
    result.status = FileContent::Status::read;
    result.bytes = std::move(content);
  }
  return result;
}

bool SystemPlatform::replace_file(const std::string& path, std::string_view content) {
  const std::string temporary = temporary_file_path(path, static_cast<std::uint32_t>(::getpid()));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write_all(fd, content) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int folder_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return true;
}

bool SystemPlatform::delete_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::vector<std::string> SystemPlatform::list_files(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->is_regular_file(error)) names.push_back(entry->path().filename().string());
  }
  return names;
}

// The native build serves the tests, whose watches are their own: reloads alone follow the file.
std::unique_ptr<FolderWatch> SystemPlatform::watch_folder(const std::string&, FolderChanges) { return nullptr; }

bool SystemPlatform::process_running(std::uint32_t process_id) const {
  if (process_id == 0 || process_id > static_cast<std::uint32_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

}  // namespace marquell
