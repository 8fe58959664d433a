#include "desktop/machine_state.h"

#include <algorithm>
#include <utility>

namespace marquell {
namespace {

using namespace std::string_view_literals;

// By RestartSource, as the texts from TextId::restart_windows_update on.
constexpr const char* SOURCE_WORDS[] = {"windows_update", "component_servicing", "computer_rename", "file_operations"};

// Whether `text` begins with `prefix`, in any case of the ASCII letters.
bool begins_with_any_case(std::string_view text, std::string_view prefix) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

bool is_own_file_operation(std::string_view source, std::string_view target, std::string_view exe_folder) {
  if (target.starts_with('!')) target.remove_prefix(1);
  std::string_view changed = target.empty() ? source : target;
  if (changed.starts_with("\\??\\"sv)) changed.remove_prefix(4);
  // "." and ".." could lead anywhere.
  if (changed.find("\\."sv) != std::string_view::npos) return false;
  for (const std::string_view folder : {PACKAGE_FOLDER, exe_folder}) {
    if (folder.size() > 3 && folder.ends_with('\\') && changed.size() > folder.size() &&
        begins_with_any_case(changed, folder)) {
      return true;
    }
  }
  return false;
}

PendingRestart read_pending_restart(const Platform& platform) {
  constexpr RegistryHive MACHINE = RegistryHive::local_machine;
  PendingRestart pending;
  if (platform.registry_key_exists(MACHINE, WINDOWS_UPDATE_REBOOT_KEY)) pending.add(RestartSource::windows_update);
  if (platform.registry_key_exists(MACHINE, SERVICING_REBOOT_KEY)) pending.add(RestartSource::component_servicing);
  // The name Windows takes at its next start, and the one it runs with.
  std::string names[2];
  for (std::size_t i = 0; i < 2; ++i) {
    const auto value = platform.read_registry_value(MACHINE, i ? ACTIVE_COMPUTER_NAME_KEY : PENDING_COMPUTER_NAME_KEY,
                                                    "ComputerName"sv, RegistryType::text);
    if (value) names[i] = std::get<std::string>(*value);
  }
  if (!names[0].empty() && (names[0].size() != names[1].size() || !begins_with_any_case(names[0], names[1]))) {
    pending.add(RestartSource::computer_rename);
  }
  const auto operations =
      platform.read_registry_value(MACHINE, SESSION_MANAGER_KEY, "PendingFileRenameOperations"sv, RegistryType::strings);
  const std::string exe = platform.executable_path();
  const std::string_view exe_folder = std::string_view(exe).substr(0, exe.find_last_of('\\') + 1);
  // Pairs of a source and its target, each string followed by its null.
  std::string_view rest = operations ? std::string_view(std::get<std::string>(*operations)) : std::string_view();
  const auto next = [&rest] {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    const std::string_view string = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return string;
  };
  while (!rest.empty()) {
    const std::string_view source = next(), target = next();
    if (!source.empty() && !is_own_file_operation(source, target, exe_folder)) {
      pending.add(RestartSource::file_operations);
      break;
    }
  }
  return pending;
}

std::string uptime_text(const Language& language, std::uint64_t milliseconds) {
  const std::uint64_t minutes = milliseconds / 60000, hours = minutes / 60, days = hours / 24;
  const auto [id, count] = days   ? std::pair{TextId::uptime_days, days}
                           : hours ? std::pair{TextId::uptime_hours, hours}
                                   : std::pair{TextId::uptime_minutes, minutes};
  return format_counted_text(language, id, static_cast<std::int64_t>(count));
}

std::string restart_sources_text(const Language& language, const PendingRestart& pending) {
  std::string text;
  for (std::size_t i = 0; i < RESTART_SOURCES; ++i) {
    if (!pending.contains(static_cast<RestartSource>(i))) continue;
    if (!text.empty()) text += format_text(language, TextId::list_separator);
    text += format_text(language, static_cast<TextId>(static_cast<std::size_t>(TextId::restart_windows_update) + i));
  }
  return text;
}

std::string_view restart_source_word(RestartSource source) { return SOURCE_WORDS[static_cast<std::size_t>(source)]; }

std::string restart_source_words(const PendingRestart& pending) {
  std::string words;
  for (std::size_t i = 0; i < RESTART_SOURCES; ++i) {
    if (!pending.contains(static_cast<RestartSource>(i))) continue;
    if (!words.empty()) words += ", "sv;
    words += SOURCE_WORDS[i];
  }
  return words;
}

std::string machine_state_line(const Language& language, std::uint64_t uptime_milliseconds,
                               const PendingRestart& pending) {
  std::string uptime = uptime_text(language, uptime_milliseconds);
  if (!pending.any()) return uptime;
  const std::string sources = restart_sources_text(language, pending);
  return format_text(language, TextId::machine_state_restart_pending, {{"uptime", uptime}, {"sources", sources}});
}

std::string restart_pending_note(const Language& language, const PendingRestart& pending) {
  if (!pending.any()) return {};
  const std::string sources = restart_sources_text(language, pending);
  return format_text(language, TextId::restart_pending_note, {{"sources", sources}});
}

}  // namespace marquell
