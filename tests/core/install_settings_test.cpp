/*
 * Plans, encodes and applies the policy values that an installer package writes for its
 * properties, on a registry held in memory. A plan holds refusals, changes and the undo for them;
 * make_changes sends a list of changes through its text form and then applies it. Values are
 * written twice, under the policy key and under the package's record, and later upgrades and
 * uninstalls compare the two to tell the package's own values from those set by hand. A plan
 * reflects the registry as it stood when it was made, so the order of planning and applying
 * matters.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "config/install_settings.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

using Hive = RegistryHive;
using Given = std::vector<std::optional<std::string>>;

const PolicyDefinition& policy_named(std::string_view name) {
  for (const PolicyDefinition& policy : POLICIES) {
    if (policy.name == name) return policy;
  }
  // A misspelt name fails the test but does not stop it, so a valid reference still has to be
  // returned.
  ADD_FAILURE() << "no policy value " << name;
  return POLICIES[0];
}

// The properties in the order of POLICIES, those named here given.
Given given(std::initializer_list<std::pair<std::string_view, std::string>> properties) {
  // One slot for each policy, absent until named. An empty text is a given property and differs
  // from an absent one; a name that matches no policy is dropped silently.
  Given texts(std::size(POLICIES));
  for (const auto& [name, text] : properties) {
    for (std::size_t i = 0; i < std::size(POLICIES); ++i) {
      if (property_name(POLICIES[i]) == name) texts[i] = text;
    }
  }
  return texts;
}

// Every value under HKLM's policy key and the package's record, by key and name.
std::map<std::pair<std::string, std::string>, RegistryValue> machine_values(const testing::TestPlatform& platform) {
  std::map<std::pair<std::string, std::string>, RegistryValue> values;
  for (const auto& [place, value] : platform.registry) {
    const auto& [hive, key, name] = place;
    // Only the machine's hive counts here; values of the current user have to be asked for
    // separately.
    if (hive == Hive::local_machine && (key == POLICY_KEY || key == PACKAGE_POLICY_RECORD_KEY)) {
      values[{key, name}] = value;
    }
  }
  return values;
}

void make_changes(testing::TestPlatform& platform, const std::vector<SettingsChange>& changes) {
  // Through the script's text, as the package passes them on.
  const auto decoded = decode_settings_changes(encode_settings_changes(changes));
  // ASSERT leaves this helper only, not the test that called it.
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, changes);
  // A key of the test's registry is there while a value lies in it or below it.
  const auto remove_empty_key = [&platform](std::string_view key) {
    // True means the key is gone. The test's registry has no empty keys, so nothing needs deleting
    // here.
    return !platform.registry_key_exists(Hive::local_machine, key);
  };
  EXPECT_TRUE(apply_settings_changes(platform, *decoded, remove_empty_key));
}

TEST(InstallSettings, EveryPolicyValueHasItsPropertyInCapitals) {
  std::set<std::string> names;
  for (const PolicyDefinition& policy : POLICIES) {
    const std::string name = property_name(policy);
    EXPECT_TRUE(names.insert(name).second) << name;
    ASSERT_EQ(name.size(), policy.name.size());
    for (std::size_t i = 0; i < name.size(); ++i) EXPECT_EQ(name[i], std::toupper(policy.name[i])) << name;
  }
  EXPECT_EQ(property_name(policy_named("CountdownSeconds")), "COUNTDOWNSECONDS");
  EXPECT_EQ(property_name(policy_named("GuardWindowsShutdown")), "GUARDWINDOWSSHUTDOWN");
}

TEST(InstallSettings, APropertyIsTakenOnlyAsTheWidgetTakesTheValue) {
  struct Case {
    std::string_view policy;
    std::string text;
    std::optional<RegistryValue> value;
  };
  const std::string longest(255, 'x');
  // Numbers are plain decimal digits. Leading zeros do not make them octal: 017 is 17 and over the
  // limit of 16, where octal would give an acceptable 15. The two largest numbers are 2^32 and
  // 2^32 + 16, which cut to 32 bits would pass as 0 and 16.
  const Case cases[] = {
      {"Frame", "0", 0u},
      {"Frame", "16", 16u},
      {"Frame", "017", std::nullopt},
      {"Frame", "004", 4u},
      {"Frame", "17", std::nullopt},
      {"Frame", "-1", std::nullopt},
      {"Frame", "+4", std::nullopt},
      {"Frame", " 4", std::nullopt},
      {"Frame", "4 ", std::nullopt},
      {"Frame", "0x10", std::nullopt},
      {"Frame", "4.0", std::nullopt},
      {"Frame", "four", std::nullopt},
      {"Frame", "", std::nullopt},
      {"Frame", "4294967296", std::nullopt},  // past a DWORD: not taken as 0
      {"Frame", "4294967312", std::nullopt},
      {"CountdownSeconds", "0", std::nullopt},
      {"CountdownSeconds", "1", 1u},
      {"CountdownSeconds", "86400", 86400u},
      {"CountdownSeconds", "86401", std::nullopt},
      {"AlwaysOnTop", "1", 1u},
      {"AlwaysOnTop", "2", std::nullopt},
      {"RequireTypedName", "2", 2u},
      {"Role", "Build server", std::string("Build server")},
      {"Role", "Say \"no\" & C:\\temp %PATH% [ProductName]", std::string("Say \"no\" & C:\\temp %PATH% [ProductName]")},
      {"Role", "   ", std::nullopt},
      {"Role", longest, longest},
      {"Role", longest + "x", std::nullopt},
      {"Accent", "red", std::string("red")},
      {"Accent", "#FF0000", std::string("#FF0000")},
      {"Accent", "purple-ish", std::nullopt},
      {"Accent", "1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_property_value(policy_named(c.policy), c.text), c.value) << c.policy << " " << c.text;
  }
}

TEST(InstallSettings, TheRefusalNamesThePropertyItsValueAndWhatIsAccepted) {
  EXPECT_EQ(refused_property_line(policy_named("Frame"), "40"), "FRAME=\"40\" is not accepted: 0 to 16");
  EXPECT_EQ(refused_property_line(policy_named("AlwaysOnTop"), "yes"), "ALWAYSONTOP=\"yes\" is not accepted: 0 or 1");
  EXPECT_EQ(refused_property_line(policy_named("Role"), "  "),
            "ROLE=\"  \" is not accepted: not blank, at most 255 characters");
  // Quotes and control characters are escaped, so that this refusal stays on one line although the
  // property ends in a newline.
  EXPECT_EQ(refused_property_line(policy_named("Accent"), "\"red\"\n"),
            "ACCENT=\"\\\"red\\\"\\u000a\" is not accepted: a colour name or six hex digits");
  EXPECT_EQ(refused_property_line(policy_named("CountdownSeconds"), "0"),
            "COUNTDOWNSECONDS=\"0\" is not accepted: 1 to 86400");
}

TEST(InstallSettings, AnInstallWritesExactlyTheGivenValuesAndItsRecord) {
  testing::TestPlatform platform;
  platform.set_policy(Hive::local_machine, "Purpose", std::string("By hand"));
  // PURPOSE is given but empty, which is neither refused nor written: the value set by hand stays
  // and gets no record.
  const SettingsPlan plan = plan_install_settings(platform, given({{"ROLE", "Build server"}, {"ACCENT", "red"},
                                                                   {"FRAME", "4"}, {"PURPOSE", ""}}));
  EXPECT_TRUE(plan.refusals.empty());
  make_changes(platform, plan.changes);
  const std::string policy(POLICY_KEY), record(PACKAGE_POLICY_RECORD_KEY);
  const std::map<std::pair<std::string, std::string>, RegistryValue> expected = {
      {{policy, "Role"}, std::string("Build server")}, {{policy, "Accent"}, std::string("red")},
      {{policy, "Frame"}, 4u},                         {{policy, "Purpose"}, std::string("By hand")},
      {{record, "Role"}, std::string("Build server")}, {{record, "Accent"}, std::string("red")},
      {{record, "Frame"}, 4u}};
  EXPECT_EQ(machine_values(platform), expected);

  // Rolled back, everything is as before.
  make_changes(platform, plan.undo);
  // The undo removes the record too, since it was not there before the install.
  EXPECT_EQ(machine_values(platform), (std::map<std::pair<std::string, std::string>, RegistryValue>{
                                          {{policy, "Purpose"}, std::string("By hand")}}));
}

TEST(InstallSettings, OneRefusedPropertyChangesNothingAndEachRefusalIsALine) {
  testing::TestPlatform platform;
  const SettingsPlan plan =
      plan_install_settings(platform, given({{"ROLE", "Build server"}, {"FRAME", "40"}, {"ALWAYSONTOP", "yes"}}));
  // In the order of the policy values.
  EXPECT_EQ(plan.refusals, (std::vector<std::string>{"ALWAYSONTOP=\"yes\" is not accepted: 0 or 1",
                                                     "FRAME=\"40\" is not accepted: 0 to 16"}));
  // ROLE was acceptable, yet it is not planned either: with one refusal the plan has no changes
  // and no undo.
  EXPECT_TRUE(plan.changes.empty());
  EXPECT_TRUE(plan.undo.empty());
}

TEST(InstallSettings, AnUpgradeWithoutPropertiesKeepsThemAndOneGivenAgainReplacesJustThat) {
  testing::TestPlatform platform;
  make_changes(platform, plan_install_settings(platform, given({{"ROLE", "Build server"}, {"FRAME", "4"}})).changes);
  platform.set_policy(Hive::local_machine, "Purpose", std::string("By hand"));
  const auto installed = machine_values(platform);
  // The upgrade plans before the older product goes; that product's removal may take the values
  // (Windows Installer leaves them, since it runs with UPGRADINGPRODUCTCODE), and they come back.
  const SettingsPlan upgrade = plan_install_settings(platform, given({}));
  // Takes the values and their record away before the upgrade's changes are applied, so those
  // changes have to carry the kept values themselves and cannot rely on the registry.
  make_changes(platform, plan_removal_of_install_settings(platform).changes);
  make_changes(platform, upgrade.changes);
  EXPECT_EQ(machine_values(platform), installed);
  make_changes(platform, upgrade.changes);
  EXPECT_EQ(machine_values(platform), installed);
  // A value changed since by hand is no longer the package's: not written again.
  platform.set_policy(Hive::local_machine, "Role", std::string("Changed"));
  // The policy key now says Changed while the record still says Build server. That difference
  // marks the value as no longer the package's, and both are left as they are.
  auto changed = machine_values(platform);
  make_changes(platform, plan_install_settings(platform, given({})).changes);
  EXPECT_EQ(machine_values(platform), changed);
  // Back to the recorded text, so the value counts as the package's again and the registry equals
  // installed.
  platform.set_policy(Hive::local_machine, "Role", std::string("Build server"));

  const SettingsPlan repair = plan_install_settings(platform, given({{"FRAME", "8"}}));
  make_changes(platform, repair.changes);
  auto expected = installed;
  expected[{std::string(POLICY_KEY), "Frame"}] = 8u;
  expected[{std::string(PACKAGE_POLICY_RECORD_KEY), "Frame"}] = 8u;
  EXPECT_EQ(machine_values(platform), expected);
  // Its rollback puts the earlier install's value back, in the record too.
  make_changes(platform, repair.undo);
  // Frame goes from 8 back to 4 and is not removed, because the undo was planned while 4 was
  // there.
  EXPECT_EQ(machine_values(platform), installed);
}

TEST(InstallSettings, TheUninstallRemovesWhatThePackageWroteAndStillHoldsAndNothingElse) {
  testing::TestPlatform platform;
  make_changes(platform, plan_install_settings(platform, given({{"ROLE", "Build server"}, {"FRAME", "4"},
                                                         {"SHOWADDRESSES", "1"}})).changes);
  platform.set_policy(Hive::local_machine, "Purpose", std::string("By hand"));
  platform.set_policy(Hive::local_machine, "Frame", 2u);  // replaced since: no longer the package's
  platform.set_policy(Hive::current_user, "Role", std::string("The user's"));
  const auto before = platform.registry;

  const SettingsPlan removal = plan_removal_of_install_settings(platform);
  make_changes(platform, removal.changes);
  const std::string policy(POLICY_KEY);
  // Frame holds 2 while its record said 4, so the value stays; the record goes all the same.
  EXPECT_EQ(machine_values(platform), (std::map<std::pair<std::string, std::string>, RegistryValue>{
                                          {{policy, "Purpose"}, std::string("By hand")}, {{policy, "Frame"}, 2u}}));
  EXPECT_EQ(platform.registry_value(Hive::current_user, POLICY_KEY, "Role"), RegistryValue(std::string("The user's")));

  // A failed uninstall puts back what it removed.
  make_changes(platform, removal.undo);
  EXPECT_EQ(platform.registry, before);
  // Without a record the uninstall plans nothing.
  platform.delete_registry_key(Hive::local_machine, PACKAGE_POLICY_RECORD_KEY);
  // The policy values alone do not show who wrote them, so nothing may be taken away.
  EXPECT_TRUE(plan_removal_of_install_settings(platform).changes.empty());
}

TEST(InstallSettings, TheUninstallDropsTheKeysItLeavesEmptyUpToSoftwareOrPolicies) {
  testing::TestPlatform platform;
  make_changes(platform, plan_install_settings(platform, given({{"FRAME", "4"}})).changes);
  platform.set_policy(Hive::local_machine, "Purpose", std::string("By hand"));
  const SettingsPlan removal = plan_removal_of_install_settings(platform);
  // The record's key and its parents are empty; the policy key holds the value written by hand.
  struct Keys {
    std::vector<std::string> asked;
    const testing::TestPlatform* platform;
  } keys{{}, &platform};
  const auto remove_empty_key = [&keys](std::string_view key) {
    keys.asked.emplace_back(key);
    // A false answer ends the climb to the parents.
    return !keys.platform->registry_key_exists(Hive::local_machine, key) &&
           key != "Software\\Tavrolen";  // as if something else of ours lived there
  };
  EXPECT_TRUE(apply_settings_changes(platform, removal.changes, remove_empty_key));
  // The record's key and its parent are gone, so the next parent is asked for and kept, which ends
  // that branch. The policy key still holds Purpose, so its parents are not asked for. A key that
  // stays is no failure, hence the true above.
  EXPECT_EQ(keys.asked, (std::vector<std::string>{"Software\\Tavrolen\\Marquell\\PackagePolicyValues",
                                                  "Software\\Tavrolen\\Marquell", "Software\\Tavrolen",
                                                  "Software\\Policies\\Tavrolen\\Marquell"}));
}

TEST(InstallSettings, TheScriptsTextKeepsAnyValueAndRefusesAnythingElse) {
  const std::vector<SettingsChange> changes = {
      {SettingsChange::Kind::set, SettingsPlace::policy, "Role", std::string("12:34;\"x\" \\ \n S\xC3\xBC" "d [A]")},
      {SettingsChange::Kind::set, SettingsPlace::record, "Frame", 4294967295u},
      {SettingsChange::Kind::set, SettingsPlace::record, "Role", std::string()},
      {SettingsChange::Kind::remove, SettingsPlace::policy, "Accent"},
      {SettingsChange::Kind::remove_key_if_empty, SettingsPlace::policy, ""},
  };
  EXPECT_EQ(decode_settings_changes(encode_settings_changes(changes)), changes);
  // An empty text is a valid list without changes, not a failure.
  EXPECT_EQ(decode_settings_changes(""), std::vector<SettingsChange>());
  const std::string good = encode_settings_changes(changes);
  // sP4:Rol promises four characters and holds three, T9:x promises nine and holds one, and others
  // have an unknown letter or a length that is negative or not a number. A bad entry yields
  // nullopt, not a partial list.
  for (const std::string_view bad : {"s", "sP", "sP4:Rol", "sP4:RoleT9:x", "sP4:RoleD4", "sP4:RoleX1:x", "xQ4:Role",
                                     "xP0:", "kP4:Role", "zP4:Role", "sP-1:x", "xPa:Role"}) {
    EXPECT_EQ(decode_settings_changes(bad), std::nullopt) << bad;
  }
  // A text cut short by one character is refused as a whole, although the changes before the cut
  // are complete.
  EXPECT_EQ(decode_settings_changes(good.substr(0, good.size() - 1)), std::nullopt);
}

}  // namespace
}  // namespace marquell
