#include <gtest/gtest.h>

#include <map>

#include "config/policy.h"
#include "desktop/accent.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

using Hive = RegistryHive;

MachineConfig users_record() {
  MachineConfig config = detected_machine_defaults("WS-01");
  config.role = "Rack 4";
  config.purpose = "Nightly builds";
  config.safe_shutdown_delay_seconds = 45;
  config.always_on_top = true;
  return config;
}

TEST(Policy, WithoutAnyPolicyTheRecordIsTheFilesOwn) {
  testing::TestPlatform platform;
  platform.registry[{Hive::local_machine, "Software\\Policies\\Other", "Role"}] = std::string("Not ours");
  const PolicyValues policies = read_policies(platform);
  for (const PolicyDefinition& policy : POLICIES) EXPECT_FALSE(policies.is_set(policy.policy)) << policy.name;
  EXPECT_EQ(policies, PolicyValues());
  EXPECT_EQ(apply_policies(users_record(), policies), users_record());
}

TEST(Policy, MachineWinsOverUserAndUserOverTheFile) {
  testing::TestPlatform platform;
  platform.set_policy(Hive::current_user, "Role", std::string("Lab PC"));
  EXPECT_EQ(apply_policies(users_record(), read_policies(platform)).role, "Lab PC");
  platform.set_policy(Hive::local_machine, "Role", std::string("Build server"));
  EXPECT_EQ(apply_policies(users_record(), read_policies(platform)).role, "Build server");

  // A machine value that is unusable counts as not set there: the user's value applies.
  platform.set_policy(Hive::local_machine, "CountdownSeconds", 0u);
  platform.set_policy(Hive::current_user, "CountdownSeconds", 90u);
  platform.set_policy(Hive::local_machine, "Purpose", std::string("  "));
  const MachineConfig applied = apply_policies(users_record(), read_policies(platform));
  EXPECT_EQ(applied.safe_shutdown_delay_seconds, 90);
  EXPECT_EQ(applied.purpose, "Nightly builds");
}

TEST(Policy, EveryValueLandsOnItsKey) {
  testing::TestPlatform platform;
  platform.set_policy(Hive::local_machine, "Role", std::string(" Build server "));
  platform.set_policy(Hive::local_machine, "Purpose", std::string("CI \xE2\x80\x94 do not touch"));
  platform.set_policy(Hive::local_machine, "Accent", std::string(" #EF4444 "));
  platform.set_policy(Hive::local_machine, "CountdownSeconds", 120u);
  platform.set_policy(Hive::local_machine, "AlwaysOnTop", 0u);
  MachineConfig expected = users_record();
  expected.role = " Build server ";
  expected.purpose = "CI \xE2\x80\x94 do not touch";
  expected.accent_mode = AccentMode::manual;
  expected.accent = "#ef4444";
  expected.safe_shutdown_delay_seconds = 120;
  expected.always_on_top = false;
  const MachineConfig applied = apply_policies(users_record(), read_policies(platform));
  EXPECT_EQ(applied, expected);
  EXPECT_EQ(resolve_accent(applied, Rgb{0x00, 0x78, 0xd7}), (Rgb{0xef, 0x44, 0x44}));

  platform.set_policy(Hive::local_machine, "Accent", std::string("Amber"));
  EXPECT_EQ(resolve_accent(apply_policies(users_record(), read_policies(platform)), std::nullopt),
            (Rgb{0xf5, 0x9e, 0x0b}));
}

// The keys a policy's record field names (which --status reports as set by policy) are exactly those
// its value changes.
TEST(Policy, EachRecordFieldNamesTheKeysItSets) {
  const std::map<std::string_view, RegistryValue> unlike_the_users = {
      {"Role", std::string("Build server")}, {"Purpose", std::string("CI")}, {"Accent", std::string("red")},
      {"CountdownSeconds", 120u},            {"AlwaysOnTop", 0u},
  };
  const JsonValue users = config_to_json(users_record());
  for (const PolicyDefinition& policy : POLICIES) {
    MachineConfig record = users_record();
    if (policy.record_field.apply) policy.record_field.apply(record, unlike_the_users.at(policy.name));
    const JsonValue applied = config_to_json(record);
    for (std::size_t i = 0; i < applied.as_object().size(); ++i) {
      const auto& [key, value] = applied.as_object()[i];
      EXPECT_EQ(policy.record_field.sets(key), value != users.as_object()[i].second) << policy.name << " " << key;
    }
  }
}

TEST(Policy, WrongTypesAndValuesOutOfRangeAreNotSet) {
  struct Case {
    std::string_view name;
    RegistryValue value;
    bool accepted;
  };
  std::string text_255, text_256, umlaut_255, emoji_128;
  for (int i = 0; i < 255; ++i) text_255 += 'x', umlaut_255 += "\xC3\xBC";
  text_256 = text_255 + "x";
  for (int i = 0; i < 128; ++i) emoji_128 += "\xF0\x9F\x94\xA5";  // two UTF-16 units each
  const Case cases[] = {
      {"Role", std::string("Build server"), true},
      {"Role", std::string(""), false},
      {"Role", std::string(" \t\r\n"), false},
      {"Role", 1u, false},
      {"Role", text_255, true},
      {"Role", text_256, false},
      {"Role", umlaut_255, true},
      {"Role", emoji_128, false},
      {"Purpose", std::string(""), false},
      {"Accent", std::string("red"), true},
      {"Accent", std::string("ABCDEF"), true},
      {"Accent", std::string("#abc"), false},
      {"Accent", std::string("#ABCDEF0"), false},
      {"Accent", std::string(""), false},
      {"Accent", 0xEF4444u, false},
      {"CountdownSeconds", 1u, true},
      {"CountdownSeconds", 86400u, true},
      {"CountdownSeconds", 0u, false},
      {"CountdownSeconds", 86401u, false},
      {"CountdownSeconds", 0xFFFFFFFFu, false},
      {"CountdownSeconds", std::string("45"), false},
      {"AlwaysOnTop", 0u, true},
      {"AlwaysOnTop", 1u, true},
      {"AlwaysOnTop", 2u, false},
      {"AlwaysOnTop", std::string("1"), false},
      {"RequireTypedName", 0u, true},
      {"RequireTypedName", 1u, true},
      {"RequireTypedName", 2u, true},
      {"RequireTypedName", 3u, false},
      {"RequireTypedName", std::string("1"), false},
      {"GuardWindowsShutdown", 0u, true},
      {"GuardWindowsShutdown", 1u, true},
      {"GuardWindowsShutdown", 2u, false},
      {"GuardWindowsShutdown", std::string("1"), false},
      {"ShowPowerButtons", 0u, true},
      {"ShowPowerButtons", 1u, true},
      {"ShowPowerButtons", 2u, false},
      {"ShowPowerButtons", std::string("0"), false},
  };
  for (const Case& test : cases) {
    testing::TestPlatform platform;
    platform.set_policy(Hive::local_machine, test.name, test.value);
    const PolicyValues policies = read_policies(platform);
    int set = 0;
    for (const PolicyDefinition& policy : POLICIES) set += policies.is_set(policy.policy);
    EXPECT_EQ(set, test.accepted ? 1 : 0) << test.name << " #" << (&test - cases);
    if (!test.accepted) {
      EXPECT_EQ(apply_policies(users_record(), policies), users_record()) << test.name;
    }
  }
}

}  // namespace
}  // namespace marquell
