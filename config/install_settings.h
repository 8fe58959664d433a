#pragma once
// Install-time settings: the package takes one public property per policy value, named as the value
// in capitals (ROLE, COUNTDOWNSECONDS, ...), and writes each one given as the machine's policy value.
// The package remembers what it wrote under PACKAGE_POLICY_RECORD_KEY, one value per policy value
// with the data it wrote, so that its uninstall removes exactly those values and only while they
// still hold that data. Everything is decided at once, while nothing may change yet, into a list
// of changes and a list that undoes them; the package's script applies the lists later.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/policy.h"
#include "platform/callback.h"
#include "platform/platform.h"

namespace marquell {

// HKLM: the policy values that the package wrote, each under its own name with the data written.
inline constexpr std::string_view PACKAGE_POLICY_RECORD_KEY = "Software\\Tavrolen\\Marquell\\PackagePolicyValues";

// "COUNTDOWNSECONDS" for "CountdownSeconds".
std::string property_name(const PolicyDefinition& policy);
// The value that the property's text stands for when the widget accepts it: the text itself, or
// for a number decimal digits alone.
std::optional<RegistryValue> parse_property_value(const PolicyDefinition& policy, std::string_view text);
// What the policy accepts, as the "accepted" column of docs/group-policy.md says it: "0 to 16".
std::string accepted_values_text(const PolicyDefinition& policy);
// The one line that names a refused property: FRAME="40" is not accepted: 0 to 16.
std::string refused_property_line(const PolicyDefinition& policy, std::string_view text);

// The two HKLM keys that the package's changes reach.
enum class SettingsPlace : char { policy = 'P', record = 'R' };

struct SettingsChange {
  enum class Kind : char { set = 's', remove = 'x', remove_key_if_empty = 'k' };
  Kind kind = Kind::set;
  SettingsPlace place = SettingsPlace::policy;
  std::string name;  // none for remove_key_if_empty
  RegistryValue value = std::string();  // a REG_SZ or a REG_DWORD, for set

  friend bool operator==(const SettingsChange&, const SettingsChange&) = default;
};

struct SettingsPlan {
  // One line for each property that the widget would not accept; then nothing may change.
  std::vector<std::string> refusals;
  std::vector<SettingsChange> changes;
  // Puts back what `changes` replaced, in its own order.
  std::vector<SettingsChange> undo;
};

// An install, an upgrade or a repair: `given` holds each property's text in the order of POLICIES,
// none (or an empty text, which Windows Installer treats as not set) for one not given. A value not
// given that the package wrote earlier and that still holds what it wrote is written again.
SettingsPlan plan_install_settings(const Platform& platform, const std::vector<std::optional<std::string>>& given);
// An uninstall: every value that the package wrote and that still holds what it wrote goes, then the
// record, then the keys left empty.
SettingsPlan plan_removal_of_install_settings(const Platform& platform);

// The changes as one text for the package's script (CustomActionData), and back; none for a text
// that is not one.
std::string encode_settings_changes(const std::vector<SettingsChange>& changes);
std::optional<std::vector<SettingsChange>> decode_settings_changes(std::string_view text);
// Deletes a key of HKLM if it holds neither a value nor a key; true when there is none afterwards.
using RemoveEmptyKey = Callback<bool(std::string_view key)>;
// Makes the changes in HKLM; false when one could not be made (the others are still made).
bool apply_settings_changes(Platform& platform, const std::vector<SettingsChange>& changes,
                            const RemoveEmptyKey& remove_empty_key);

}  // namespace marquell
