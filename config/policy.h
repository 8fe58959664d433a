#pragma once
// Group Policy: values an administrator sets under POLICY_KEY for every user of a machine (HKLM)
// or for one user (HKCU). The machine's value wins over the user's, and either over the file's;
// a value of the wrong type or out of range counts as not set.

#include <array>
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
  frame,
  show_addresses,
  guard_windows_shutdown,
  show_power_buttons,
};

enum class PolicyFormat {
  text,    // REG_SZ, not blank, at most `maximum` UTF-16 units
  colour,  // REG_SZ holding a colour value, at most `maximum` UTF-16 units
  number,  // REG_DWORD from `minimum` to `maximum`
};

struct PolicyDefinition {
  Policy policy;
  std::string_view name;  // the registry value's name
  PolicyFormat format;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
};

// Every policy value the widget reads. policy/Marquell.admx offers exactly these.
inline constexpr PolicyDefinition POLICIES[] = {
    {.policy = Policy::role, .name = "Role", .format = PolicyFormat::text, .maximum = 255},
    {.policy = Policy::purpose, .name = "Purpose", .format = PolicyFormat::text, .maximum = 255},
    {.policy = Policy::accent, .name = "Accent", .format = PolicyFormat::colour, .maximum = 32},
    {.policy = Policy::countdown_seconds, .name = "CountdownSeconds", .format = PolicyFormat::number, .minimum = 1,
     .maximum = 86400},
    {.policy = Policy::always_on_top, .name = "AlwaysOnTop", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 1},
    // The power warning's count and CONFIRM wait until the machine's name is typed: 0 never, 1 always,
    // 2 in a remote session or while others are signed in.
    {.policy = Policy::require_typed_name, .name = "RequireTypedName", .format = PolicyFormat::number, .minimum = 0,
     .maximum = 2},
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

}  // namespace marquell
