#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "config/settings_save.h"

namespace marquell {
namespace {

MachineConfig users_record() {
  MachineConfig config = detected_machine_defaults("WS-01");
  config.role = "Rack 4";
  config.purpose = "Nightly builds";
  config.accent_mode = AccentMode::manual;
  config.accent = "blue";
  config.safe_shutdown_delay_seconds = 45;
  config.always_on_top = true;
  config.custom_position = {true, 10, 20};
  return config;
}

PolicyValues set(const std::vector<Policy>& policies) {
  PolicyValues values;
  for (const Policy policy : policies) {
    const PolicyFormat format = POLICIES[static_cast<std::size_t>(policy)].format;
    values.set(policy, format == PolicyFormat::number ? RegistryValue(1u) : RegistryValue(std::string("red")));
  }
  return values;
}

const SettingsInput TYPED{"  Build server ", "", "90", false, false};

// The record as Save writes it with no policy set: what was typed, accent_mode back to "system".
MachineConfig typed_record() {
  MachineConfig config = users_record();
  config.role = "Build server";
  config.purpose = "Local machine";
  config.accent_mode = AccentMode::system;
  config.safe_shutdown_delay_seconds = 90;
  config.start_with_windows = false;
  config.always_on_top = false;
  return config;
}

TEST(SettingsSave, EachFieldAPolicySetsKeepsTheUsersValue) {
  struct Case {
    const char* name;
    std::vector<Policy> policies;
    std::function<void(MachineConfig&)> kept;  // what differs from the typed record
  };
  const Case cases[] = {
      {"none", {}, [](MachineConfig&) {}},
      {"Role", {Policy::role}, [](MachineConfig& c) { c.role = "Rack 4"; }},
      {"Purpose", {Policy::purpose}, [](MachineConfig& c) { c.purpose = "Nightly builds"; }},
      {"Accent", {Policy::accent}, [](MachineConfig& c) { c.accent_mode = AccentMode::manual; }},
      {"CountdownSeconds", {Policy::countdown_seconds}, [](MachineConfig& c) { c.safe_shutdown_delay_seconds = 45; }},
      {"AlwaysOnTop", {Policy::always_on_top}, [](MachineConfig& c) { c.always_on_top = true; }},
      {"RequireTypedName", {Policy::require_typed_name}, [](MachineConfig&) {}},
      {"all",
       {Policy::role, Policy::purpose, Policy::accent, Policy::countdown_seconds, Policy::always_on_top,
        Policy::require_typed_name},
       [](MachineConfig& c) {
         c = users_record();
         c.start_with_windows = false;
       }},
  };
  for (const Case& test : cases) {
    MachineConfig expected = typed_record();
    test.kept(expected);
    EXPECT_EQ(record_after_settings_save(users_record(), TYPED, set(test.policies)), expected) << test.name;
  }
}

TEST(SettingsSave, BlankTextsAndAnUnusableCountdownTakeTheirDefaults) {
  const struct {
    SettingsInput input;
    std::string role, purpose;
    std::int64_t seconds;
  } cases[] = {
      {{"", " \t", "0", true, true}, "Computer", "Local machine", 30},
      {{"Lab", "Builds", "ten", true, true}, "Lab", "Builds", 30},
      {{"Lab", "Builds", "-5", true, true}, "Lab", "Builds", 30},
      {{"Lab", "Builds", "1", true, true}, "Lab", "Builds", 1},
  };
  for (const auto& test : cases) {
    const MachineConfig saved = record_after_settings_save(users_record(), test.input, PolicyValues());
    EXPECT_EQ(saved.role, test.role) << test.input.countdown;
    EXPECT_EQ(saved.purpose, test.purpose) << test.input.countdown;
    EXPECT_EQ(saved.safe_shutdown_delay_seconds, test.seconds) << test.input.countdown;
  }
}

TEST(SettingsSave, TheWindowShowsReadOnlyExactlyTheFieldsThePoliciesSet) {
  const struct {
    std::vector<Policy> policies;
    ManagedFields managed;
  } cases[] = {
      {{}, {}},
      {{Policy::accent, Policy::require_typed_name}, {}},
      {{Policy::role, Policy::always_on_top}, {SettingsField::role, SettingsField::always_on_top}},
      {{Policy::purpose, Policy::countdown_seconds}, {SettingsField::purpose, SettingsField::countdown}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(managed_settings_fields(set(test.policies)), test.managed) << test.policies.size();
  }
}

}  // namespace
}  // namespace marquell
