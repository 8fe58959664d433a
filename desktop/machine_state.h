#pragma once
// How long the machine has been up and whether Windows waits for a restart, as the plaque, the
// warning, --status and the log tell it. Texts are UTF-8, in `language`.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/texts.h"

namespace marquell {

// Where Windows and deployment tools record that a restart is due, in the order they are named.
enum class RestartSource : unsigned char { windows_update, component_servicing, computer_rename, file_operations };
inline constexpr unsigned RESTART_SOURCES = 4;

// The sources that wait for a restart.
class PendingRestart {
 public:
  PendingRestart() = default;
  PendingRestart(std::initializer_list<RestartSource> sources) {
    for (const RestartSource source : sources) add(source);
  }
  bool contains(RestartSource source) const { return (bits_ >> static_cast<unsigned>(source)) & 1u; }
  void add(RestartSource source) { bits_ |= 1u << static_cast<unsigned>(source); }
  bool any() const { return bits_ != 0; }

  friend bool operator==(const PendingRestart&, const PendingRestart&) = default;

 private:
  unsigned bits_ = 0;
};

inline constexpr std::string_view WINDOWS_UPDATE_REBOOT_KEY =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired";
inline constexpr std::string_view SERVICING_REBOOT_KEY =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\RebootPending";
inline constexpr std::string_view ACTIVE_COMPUTER_NAME_KEY =
    "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";
inline constexpr std::string_view PENDING_COMPUTER_NAME_KEY =
    "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
inline constexpr std::string_view SESSION_MANAGER_KEY = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Where the package installs the widget.
inline constexpr std::string_view PACKAGE_FOLDER = "C:\\Program Files\\Tavrolen\\Marquell\\";

// Whether the file operation from `source` to `target` (PendingFileRenameOperations' pair: an empty
// target deletes the source, one starting with "!" replaces a file) changes only the widget's own
// files: the file it replaces or deletes lies inside the package's folder or `exe_folder` (ending
// in "\\"), in any case of ASCII letters. A path with "." or ".." in it is never the widget's.
bool is_own_file_operation(std::string_view source, std::string_view target, std::string_view exe_folder);

// What waits for a restart (HKLM): Windows Update's RebootRequired key, component servicing's
// RebootPending key, a computer name that differs from the active one, and file operations
// (PendingFileRenameOperations) other than those on the package's folder and the exe's own.
PendingRestart read_pending_restart(const Platform& platform);

// "Up 41 days", "Up 5 hours", "Up 12 minutes": the largest whole unit of `milliseconds`.
std::string uptime_text(const Language& language, std::uint64_t milliseconds);
// "Windows Update, computer rename": what waits, in the order of RestartSource.
std::string restart_sources_text(const Language& language, const PendingRestart& pending);
// "windows_update", "computer_rename": each source's word for scripts and the log, and all that
// wait, "windows_update, computer_rename" (empty for none).
std::string_view restart_source_word(RestartSource source);
std::string restart_source_words(const PendingRestart& pending);
// The plaque's line: "Up 41 days", and "Up 41 days · restart pending: Windows Update".
std::string machine_state_line(const Language& language, std::uint64_t uptime_milliseconds,
                               const PendingRestart& pending);
// The warning's note: "A restart is pending: Windows Update"; empty when none is.
std::string restart_pending_note(const Language& language, const PendingRestart& pending);

}  // namespace marquell
