#pragma once
// Group Policy: values an administrator sets under POLICY_KEY for every user of a machine (HKLM)
// or for one user (HKCU). The machine's value wins over the user's, and either over the file's;
// a value of the wrong type or out of range counts as not set.

#include <array>
#include <initializer_list>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "config/machine_config.h"
#include "platform/platform.h"

namespace marquell {

inline constexpr std::string_view POLICY_KEY = "Software\\Policies\\Tavrolen\\Marquell";

// One entry per row of POLICIES, in the same order.
enum class Policy {
  role,
  purpose,
  accent,
  countdown_seconds,
  always_on_top,
  require_typed_name,
  require_reason,
  restart_hours,
  frame,
  show_addresses,
  guard_windows_shutdown,
  show_power_buttons,
  show_machine_state,
};

enum class PolicyFormat {
  text,    // REG_SZ, not blank, at most `maximum` UTF-16 units
  colour,  // REG_SZ holding a colour value, at most `maximum` UTF-16 units
  number,  // REG_DWORD from `minimum` to `maximum`
  hours,   // REG_SZ holding maintenance hours, at most `maximum` UTF-16 units
};

// The fields of the settings window that a policy can set: shown read-only there, and kept as the
// user had them by Save.
enum class SettingsField { role, purpose, countdown, always_on_top };

// The record's field that an accepted value stands in for, how the user's own value of it comes
// back and the record's keys it sets; all empty for a value that is not in the record.
struct RecordField {
  void (*apply)(MachineConfig& record, const RegistryValue& value) = nullptr;
  void (*keep_users)(MachineConfig& record, const MachineConfig& users) = nullptr;
  const char* keys[2] = {};  // C strings: string_views would double what the table takes in the exe

  constexpr bool sets(std::string_view key) const {
    for (const char* name : keys) {
      if (name && key == name) return true;
    }
    return false;
  }
};

template <auto field>
void keep_users_field(MachineConfig& record, const MachineConfig& users) {
  record.*field = users.*field;
}

template <auto field>
constexpr RecordField text_field(const char* key) {
  return {[](MachineConfig& record, const RegistryValue& value) { record.*field = std::get<std::string>(value); },
          keep_users_field<field>, {key}};
}

template <auto field>
constexpr RecordField number_field(const char* key) {
  return {[](MachineConfig& record, const RegistryValue& value) { record.*field = std::get<std::uint32_t>(value); },
          keep_users_field<field>, {key}};
}

template <auto field>
constexpr RecordField switch_field(const char* key) {
  return {[](MachineConfig& record, const RegistryValue& value) { record.*field = std::get<std::uint32_t>(value) == 1; },
          keep_users_field<field>, {key}};
}

// A manual accent in the policy's colour: accent_mode and accent both.
inline constexpr RecordField ACCENT_FIELD{
    [](MachineConfig& record, const RegistryValue& value) {
      record.accent_mode = AccentMode::manual;
      record.accent = normalize_accent_text(std::get<std::string>(value));
    },
    [](MachineConfig& record, const MachineConfig& users) {
      record.accent_mode = users.accent_mode;
      record.accent = users.accent;
    },
    {"accent_mode", "accent"}};

struct PolicyDefinition {
  Policy policy;
  std::string_view name;  // the registry value's name
  PolicyFormat format;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  RecordField record_field = {};
  std::optional<SettingsField> settings_field = std::nullopt;
};

// Every policy value the widget reads, and what it sets. policy/Marquell.admx offers exactly these.
inline constexpr PolicyDefinition POLICIES[] = {
    {.policy = Policy::role, .name = "Role", .format = PolicyFormat::text, .maximum = 255,
     .record_field = text_field<&MachineConfig::role>("role"), .settings_field = SettingsField::role},
    {.policy = Policy::purpose, .name = "Purpose", .format = PolicyFormat::text, .maximum = 255,
     .record_field = text_field<&MachineConfig::purpose>("purpose"), .settings_field = SettingsField::purpose},
    {.policy = Policy::accent, .name = "Accent", .format = PolicyFormat::colour, .maximum = 32,
     .record_field = ACCENT_FIELD},
    {.policy = Policy::countdown_seconds, .name = "CountdownSeconds", .format = PolicyFormat::number, .minimum = 1,
     .maximum = 86400, .record_field = number_field<&MachineConfig::safe_shutdown_delay_seconds>(
                                         "safe_shutdown_delay_seconds"),
     .settings_field = SettingsField::countdown},
    {.policy = Policy::always_on_top, .name = "AlwaysOnTop", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 1, .record_field = switch_field<&MachineConfig::always_on_top>("always_on_top"),
     .settings_field = SettingsField::always_on_top},
    // The power warning's count and CONFIRM wait until the machine's name is typed: 0 never, 1 always,
    // 2 in a remote session or while others are signed in.
    {.policy = Policy::require_typed_name, .name = "RequireTypedName", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 2},
    // The power command waits for a reason, which goes into Windows' own record: as RequireTypedName.
    {.policy = Policy::require_reason, .name = "RequireReason", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 2},
    // "22:00-06:00": outside these hours the warning asks for the name and, with RequireReason, a reason.
    {.policy = Policy::restart_hours, .name = "RestartHours", .format = PolicyFormat::hours, .maximum = 64},
    // A frame of this many pixels at 96 DPI in the accent colour around every monitor; 0 for none.
    {.policy = Policy::frame, .name = "Frame", .format = PolicyFormat::number, .minimum = 0, .maximum = 16},
    // The machine's IPv4 addresses on the plaque and the warning.
    {.policy = Policy::show_addresses, .name = "ShowAddresses", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 1},
    // Windows' own shutdown and restart are held with a reason that names the machine.
    {.policy = Policy::guard_windows_shutdown, .name = "GuardWindowsShutdown", .format = PolicyFormat::number,
     .minimum = 0, .maximum = 1},
    // 0: the plaque has no Shutdown and Restart.
    {.policy = Policy::show_power_buttons, .name = "ShowPowerButtons", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 1},
    // How long the machine has been up and what waits for a restart, on the plaque.
    {.policy = Policy::show_machine_state, .name = "ShowMachineState", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 1},
};

constexpr bool policies_follow_their_enum() {
  for (std::size_t i = 0; i < std::size(POLICIES); ++i) {
    if (POLICIES[i].policy != static_cast<Policy>(i)) return false;
  }
  return true;
}
static_assert(policies_follow_their_enum());

constexpr RegistryType registry_type(PolicyFormat format) {
  return format == PolicyFormat::number ? RegistryType::dword : RegistryType::text;
}

// The policy values in force, each one set or not configured.
class PolicyValues {
 public:
  bool is_set(Policy policy) const { return values_[static_cast<std::size_t>(policy)].has_value(); }
  const std::optional<RegistryValue>& value(Policy policy) const { return values_[static_cast<std::size_t>(policy)]; }
  std::optional<std::string> text(Policy policy) const;
  std::optional<std::uint32_t> number(Policy policy) const;
  void set(Policy policy, RegistryValue value) { values_[static_cast<std::size_t>(policy)] = std::move(value); }

  friend bool operator==(const PolicyValues&, const PolicyValues&) = default;

 private:
  template <typename Type>
  std::optional<Type> value_of(Policy policy) const;

  std::array<std::optional<RegistryValue>, std::size(POLICIES)> values_;
};

// Whether `value` has the policy's type and lies in its range.
bool is_acceptable(const PolicyDefinition& policy, const RegistryValue& value);
// Each policy from the machine if acceptable there, else from the user, else not configured.
PolicyValues read_policies(const Platform& platform);
// `config` with the policy values in place of its own: the record the widget runs on.
MachineConfig apply_policies(MachineConfig config, const PolicyValues& policies);

// The settings window's fields that the policies in force set.
class ManagedFields {
 public:
  ManagedFields() = default;
  ManagedFields(std::initializer_list<SettingsField> fields) {
    for (const SettingsField field : fields) add(field);
  }
  bool contains(SettingsField field) const { return (fields_ >> static_cast<unsigned>(field)) & 1u; }
  void add(SettingsField field) { fields_ |= 1u << static_cast<unsigned>(field); }

  friend bool operator==(const ManagedFields&, const ManagedFields&) = default;

 private:
  unsigned fields_ = 0;
};

ManagedFields managed_settings_fields(const PolicyValues& policies);
// `record` with the user's own value back in every field that a policy in force sets.
MachineConfig keep_users_managed_fields(MachineConfig record, const MachineConfig& users, const PolicyValues& policies);

}  // namespace marquell
