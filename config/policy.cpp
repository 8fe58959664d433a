#include "config/policy.h"

#include "config/color.h"
#include "config/unicode.h"
#include "config/maintenance_hours.h"

namespace marquell {

template <typename Type>
std::optional<Type> PolicyValues::value_of(Policy policy) const {
  const auto& value = values_[static_cast<std::size_t>(policy)];
  if (!value || !std::holds_alternative<Type>(*value)) return std::nullopt;
  return std::get<Type>(*value);
}

std::optional<std::string> PolicyValues::text(Policy policy) const { return value_of<std::string>(policy); }

std::optional<std::uint32_t> PolicyValues::number(Policy policy) const { return value_of<std::uint32_t>(policy); }

bool is_acceptable(const PolicyDefinition& policy, const RegistryValue& value) {
  if (type_of(value) != registry_type(policy.format)) return false;
  if (policy.format == PolicyFormat::number) {
    const std::uint32_t number = std::get<std::uint32_t>(value);
    return number >= policy.minimum && number <= policy.maximum;
  }
  const std::string& text = std::get<std::string>(value);
  if (utf16_length(text) > policy.maximum) return false;  // as Windows and the template's maxLength count
  if (policy.format == PolicyFormat::colour) return parse_color(text).has_value();
  if (policy.format == PolicyFormat::hours) return parse_maintenance_hours(text).has_value();
  return !trim_config_space(text).empty();
}

PolicyValues read_policies(const Platform& platform) {
  // Most machines have no policy key at all: one open of each key instead of a read of every value.
  RegistryHive hives[2];  // the machine's first: its value wins
  std::size_t hive_count = 0;
  for (const RegistryHive hive : {RegistryHive::local_machine, RegistryHive::current_user}) {
    if (platform.registry_key_exists(hive, POLICY_KEY)) hives[hive_count++] = hive;
  }
  PolicyValues values;
  for (const PolicyDefinition& policy : POLICIES) {
    for (std::size_t i = 0; i < hive_count; ++i) {
      auto value = platform.read_registry_value(hives[i], POLICY_KEY, policy.name, registry_type(policy.format));
      if (value && is_acceptable(policy, *value)) {
        values.set(policy.policy, std::move(*value));
        break;
      }
    }
  }
  return values;
}

MachineConfig apply_policies(MachineConfig config, const PolicyValues& policies) {
  for (const PolicyDefinition& policy : POLICIES) {
    const auto& value = policies.value(policy.policy);
    if (value && policy.record_field.apply) policy.record_field.apply(config, *value);
  }
  return config;
}

ManagedFields managed_settings_fields(const PolicyValues& policies) {
  ManagedFields managed;
  for (const PolicyDefinition& policy : POLICIES) {
    if (policy.settings_field && policies.is_set(policy.policy)) managed.add(*policy.settings_field);
  }
  return managed;
}

MachineConfig keep_users_managed_fields(MachineConfig record, const MachineConfig& users, const PolicyValues& policies) {
  for (const PolicyDefinition& policy : POLICIES) {
    if (policies.is_set(policy.policy) && policy.record_field.keep_users) policy.record_field.keep_users(record, users);
  }
  return record;
}

}  // namespace marquell
