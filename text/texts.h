#pragma once
// Every text the user sees, by name, in one table per language. A text names what it fills in
// with placeholders, "Type {name} to continue"; a text chosen by a count holds one form for each
// plural form of its language, separated by '|', in the order the language's rule numbers them
// ("{count} second|{count} seconds"). '&' marks a mnemonic where a text is a control's label.
// Texts are UTF-8. English has every text; the other languages have those a person sees in the
// widget or hears from a screen reader, and the command line's output stays English for scripts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace marquell {

enum class TextId : unsigned char {
  // The plaque
  startup_on,
  startup_off,
  open_settings,
  // The power actions, by name, in the plaque's buttons
  shutdown,
  restart,
  // The power warning
  warning_title,
  warning_action_shutdown,
  warning_action_restart,
  countdown,
  abort,
  confirm,
  // What a screen reader reads for the warning, without and with the count
  warning_spoken_shutdown,
  warning_spoken_restart,
  warning_spoken_shutdown_counting,
  warning_spoken_restart_counting,
  // The warning's lines under the action
  shutdown_failed,
  restart_failed,
  exit_status,
  error_code,
  // What ends a sentence: a failure line that the system's text leaves open
  full_stop,
  other_users,
  others_closed_unasked,
  more_users,
  list_separator,
  remote_session,
  remote_session_from,
  typed_name_prompt,
  reason_prompt_shutdown,
  reason_prompt_restart,
  outside_maintenance_hours,
  // The days of the maintenance hours, from Sunday on, separated by spaces
  day_names,
  // How long the machine has been up and what waits for a restart: the plaque's line, the warning's note
  uptime_minutes,
  uptime_hours,
  uptime_days,
  machine_state_restart_pending,
  restart_pending_note,
  // What waits for a restart, in the order of RestartSource
  restart_windows_update,
  restart_component_servicing,
  restart_computer_rename,
  restart_file_operations,
  // The address line when the machine has none to show
  no_network,
  // The reason Windows shows on its screen of programs that hold a shutdown
  windows_shutdown_reason,
  windows_shutdown_reason_plain,
  windows_shutdown_reason_hours,
  windows_shutdown_reason_hours_plain,
  // The settings window
  settings_title,
  machine_name,
  hostname,
  role,
  purpose,
  countdown_seconds,
  start_with_windows,
  always_on_top,
  managed_note,
  cancel,
  save,
  write_failure,
  // The command line
  version,
  usage,
  unknown_option,
  // --status
  status_file,
  status_file_canonical,
  status_file_not_canonical,
  status_file_invalid,
  status_file_too_large,
  status_file_held,
  status_file_missing,
  status_file_read_only,
  status_refused_copy,
  status_record,
  status_value,
  status_from_file,
  status_from_user_policy,
  status_from_machine_policy,
  status_from_default,
  status_detected,
  status_policies,
  status_no_policies,
  status_policy,
  status_policy_in_effect,
  status_policy_overridden,
  status_policy_rejected,
  status_machine,
  status_launcher_on,
  status_launcher_off,
  status_widget_running,
  status_widget_not_running,
  status_widget_program,
  status_widget_placement,
  status_primary_monitor,
  status_widget_draws,
  status_draws_plaque,
  status_draws_frame,
  status_draws_addresses,
  status_draws_machine_state,
};
inline constexpr std::size_t TEXT_COUNT = static_cast<std::size_t>(TextId::status_draws_machine_state) + 1;
// The first text of the command line's output: from here on a translation has no texts.
inline constexpr std::size_t COMMAND_LINE_TEXTS = static_cast<std::size_t>(TextId::version);

// A language's texts stand one after another in `chars`, the text of id i from starts[i] to
// starts[i + 1]: two bytes a text where a view of each would take sixteen and a relocation.
struct TextTable {
  const char* chars;
  const std::uint16_t* starts;  // TEXT_COUNT + 1 of them
  constexpr std::string_view operator[](std::size_t index) const {
    return {chars + starts[index], static_cast<std::size_t>(starts[index + 1] - starts[index])};
  }
};

struct Language {
  TextTable texts;
  // The form a count takes: 0 for the first form of a counted text, 1 for the second...
  std::size_t (*plural_form)(std::uint64_t count);
};

// The language of the command line, and of the widget where the user's languages have no texts.
extern const Language ENGLISH;

// What a placeholder "{name}" becomes.
struct TextArgument {
  std::string_view name;
  std::string_view value;
};

// The text with its placeholders filled in; one whose argument is missing stays as it is.
std::string format_text(const Language& language, TextId id, std::initializer_list<TextArgument> arguments);
// Without arguments: the text as it stands.
std::string format_text(const Language& language, TextId id);
// The form the language takes for `count` (its last form when it has fewer), with "{count}" the
// count in decimal.
std::string format_counted_text(const Language& language, TextId id, std::int64_t count,
                                std::initializer_list<TextArgument> arguments = {});

// A table of texts given by name, in any order, packed as TextTable reads it:
//   constexpr auto PACKED = pack_texts<packed_size(TEXTS)>(TEXTS);
//   constinit const Language ENGLISH{PACKED.table(), english_plural_form};
// English gives every text; a translation (pack_translation) gives those before
// COMMAND_LINE_TEXTS, and a text of the command line does not compile in it either. A text
// missing or given twice does not compile.
struct NamedText {
  TextId id;
  std::string_view text;
};
template <std::size_t Size>
struct PackedTexts {
  std::array<char, Size> chars{};
  std::array<std::uint16_t, TEXT_COUNT + 1> starts{};
  constexpr TextTable table() const { return {chars.data(), starts.data()}; }
};
template <std::size_t N>
consteval std::size_t packed_size(const NamedText (&texts)[N]) {
  std::size_t size = 1;  // never an empty array, whose data() may be null
  for (const NamedText& named : texts) size += named.text.size();
  return size;
}
void text_missing_or_given_twice();  // never defined: reaching it in a constant expression fails
void texts_too_long();               // the same: a table holds no more than 65,535 bytes of text
template <std::size_t Size, std::size_t N>
consteval PackedTexts<Size> pack_texts(const NamedText (&texts)[N], std::size_t count = TEXT_COUNT) {
  std::array<std::string_view, TEXT_COUNT> by_id{};
  std::array<bool, TEXT_COUNT> given{};
  for (const NamedText& named : texts) {
    const auto index = static_cast<std::size_t>(named.id);
    if (index >= count || given[index]) text_missing_or_given_twice();
    given[index] = true;
    by_id[index] = named.text;
  }
  for (std::size_t index = 0; index < count; ++index) {
    if (!given[index]) text_missing_or_given_twice();
  }
  if (Size > 0xFFFF) texts_too_long();
  PackedTexts<Size> packed;
  std::size_t at = 0;
  for (std::size_t index = 0; index < TEXT_COUNT; ++index) {
    packed.starts[index] = static_cast<std::uint16_t>(at);
    for (const char c : by_id[index]) packed.chars[at++] = c;
  }
  packed.starts[TEXT_COUNT] = static_cast<std::uint16_t>(at);
  return packed;
}
template <std::size_t Size, std::size_t N>
consteval PackedTexts<Size> pack_translation(const NamedText (&texts)[N]) {
  return pack_texts<Size>(texts, COMMAND_LINE_TEXTS);
}

}  // namespace marquell
