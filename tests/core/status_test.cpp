#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "app/command_line.h"
#include "app/status.h"
#include "app/version.h"
#include "config/config_store.h"
#include "config/json.h"
#include "config/policy.h"
#include "desktop/machine_state.h"
#include "desktop/startup_launcher.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

class StatusTest : public ::testing::Test {
 protected:
  StatusTest() {
    platform.environment["COMPUTERNAME"] = "WS-01";
    platform.environment["LOCALAPPDATA"] = scratch.path("Local");
    platform.environment["APPDATA"] = scratch.path("Roaming");
  }
  ~StatusTest() override {
    std::error_code ignored;
    std::filesystem::permissions(testing::path_of(file()), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }

  std::string file() const { return locate_config(platform).file; }
  void write_file(std::string_view text) {
    platform.SystemPlatform::create_folders(locate_config(platform).folder);
    testing::write_whole_file(file(), text);
  }
  // What --status --json prints, read back as a script would; and what --status prints.
  JsonValue json_status(std::optional<WidgetWindow> widget = std::nullopt) {
    const std::string printed = format_json(status_json(read_status(platform, std::move(widget))), TEXT_LINE_ENDING);
    const auto parsed = parse_json(printed);
    EXPECT_TRUE(parsed) << printed;
    return parsed.value_or(JsonValue());
  }
  std::string text_status(std::optional<WidgetWindow> widget = std::nullopt) {
    return status_text(ENGLISH, read_status(platform, std::move(widget)));
  }
  // Every file and folder under the profile (the test's unless told), with the files' bytes: what
  // --status must leave as it was.
  std::map<std::string, std::string> profile(std::optional<std::string> folder = std::nullopt) const {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::path_of(folder.value_or(scratch.path())))) {
      const std::string path = testing::utf8_of(entry.path());
      found[path] = entry.is_regular_file() ? testing::read_whole_file(path) : "(folder)";
    }
    return found;
  }

  testing::ScratchFolder scratch;
  testing::HeldFilePlatform platform;
};

constexpr const char* PROGRAM = "C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe";

const JsonValue& at(const JsonValue& value, std::string_view key) {
  const JsonValue* found = value.find(key);
  EXPECT_TRUE(found) << key;
  static const JsonValue none;
  return found ? *found : none;
}

// key: (value, source) of the record's entries.
std::map<std::string, std::pair<JsonValue, std::string>> record_of(const JsonValue& status) {
  std::map<std::string, std::pair<JsonValue, std::string>> record;
  for (const auto& [key, entry] : at(status, "record").as_object()) {
    record[key] = {at(entry, "value"), at(entry, "source").as_string()};
  }
  return record;
}

TEST_F(StatusTest, EachValueOfTheFileNamesItsSourceAndTheFileItsState) {
  write_file(
      "{\"role\": \"Build box\", \"accent_mode\": \"manual\", \"accent\": \" Red \", \"hostname\": \"elsewhere\","
      " \"custom_position\": {\"enabled\": true, \"x\": 10, \"y\": 20}, \"safe_shutdown_delay_seconds\": \"soon\","
      " \"start_with_windows\": false, \"always_on_top\": \"yes\", \"widget_position\": \"default\"}");
  const auto before = profile();
  JsonValue status = json_status();
  EXPECT_EQ(at(at(status, "settings_file"), "state"), JsonValue("not_canonical"));
  EXPECT_EQ(at(at(status, "settings_file"), "path"), JsonValue(file()));
  const auto record = record_of(status);
  const std::map<std::string, std::pair<JsonValue, std::string>> expected = {
      {"machine_id", {"ws-01", "detected"}},
      {"display_name", {"WS-01", "detected"}},
      {"role", {"Build box", "file"}},
      {"purpose", {"Local machine", "default"}},
      {"hostname", {"WS-01", "detected"}},
      {"accent_mode", {"manual", "file"}},
      {"accent", {"red", "file"}},
      {"widget_position", {"default", "file"}},
      {"custom_position", {JsonObject{{"enabled", true}, {"x", 10}, {"y", 20}}, "file"}},
      {"safe_shutdown_delay_seconds", {30, "default"}},  // not a number of seconds
      {"start_with_windows", {false, "file"}},
      {"always_on_top", {false, "default"}},  // not a boolean
  };
  EXPECT_EQ(record, expected);
  // The keys stand in file order.
  std::vector<std::string> keys;
  for (const auto& [key, entry] : at(status, "record").as_object()) keys.push_back(key);
  std::vector<std::string> file_order;
  const JsonValue any_record = config_to_json(MachineConfig{});
  for (const auto& [key, value] : any_record.as_object()) file_order.push_back(key);
  EXPECT_EQ(keys, file_order);
  EXPECT_EQ(profile(), before);  // --status never writes

  // The same values written in canonical form; a value equal to its default still comes from the file.
  ConfigStore store(platform);
  (void)store.load_config();
  status = json_status();
  EXPECT_EQ(at(at(status, "settings_file"), "state"), JsonValue("canonical"));
  EXPECT_EQ(record_of(status)["custom_position"].second, "file");
  EXPECT_EQ(record_of(status)["purpose"], std::make_pair(JsonValue("Local machine"), std::string("file")));
  EXPECT_EQ(status_exit_code(read_status(platform, std::nullopt)), EXIT_DONE);
}

TEST_F(StatusTest, EveryPolicyValueSetIsListedWithItsTypeAndWhetherItApplies) {
  ConfigStore store(platform);
  (void)store.load_config();
  ASSERT_TRUE(set_start_with_windows(platform, true));
  platform.set_policy(RegistryHive::local_machine, "Role", std::string("Build server"));
  platform.set_policy(RegistryHive::current_user, "Role", std::string("Lab PC"));  // the machine's wins
  platform.set_policy_of_type(RegistryHive::current_user, "Purpose", "REG_BINARY");
  platform.set_policy(RegistryHive::current_user, "Accent", std::string("red"));
  platform.set_policy(RegistryHive::local_machine, "CountdownSeconds", std::uint32_t{60});
  platform.set_policy(RegistryHive::current_user, "CountdownSeconds", std::string("45"));  // not a REG_DWORD
  platform.set_policy(RegistryHive::local_machine, "AlwaysOnTop", std::uint32_t{7});       // out of range
  platform.set_policy(RegistryHive::current_user, "AlwaysOnTop", std::uint32_t{1});
  platform.set_policy(RegistryHive::local_machine, "RequireTypedName", std::uint32_t{1});
  platform.set_policy(RegistryHive::local_machine, "RequireReason", std::uint32_t{2});
  platform.set_policy(RegistryHive::local_machine, "RestartHours", std::string("06:00-06:00"));  // equal ends
  platform.set_policy(RegistryHive::current_user, "RestartHours", std::string("Sat-Sun 00:00-24:00"));
  const auto before = profile();

  const JsonValue status = json_status(WidgetWindow{.process_id = 4321, .program = PROGRAM, .placement = std::nullopt});
  const auto record = record_of(status);
  EXPECT_EQ(record.at("role"), std::make_pair(JsonValue("Build server"), std::string("machine_policy")));
  EXPECT_EQ(record.at("purpose"), std::make_pair(JsonValue("Local machine"), std::string("file")));
  EXPECT_EQ(record.at("accent_mode"), std::make_pair(JsonValue("manual"), std::string("user_policy")));
  EXPECT_EQ(record.at("accent"), std::make_pair(JsonValue("red"), std::string("user_policy")));
  EXPECT_EQ(record.at("safe_shutdown_delay_seconds"), std::make_pair(JsonValue(60), std::string("machine_policy")));
  EXPECT_EQ(record.at("always_on_top"), std::make_pair(JsonValue(true), std::string("user_policy")));

  const auto policy = [](const char* hive, const char* name, const char* type, JsonValue value, bool accepted,
                         bool in_effect) {
    return JsonValue(JsonObject{{"hive", hive}, {"name", name}, {"type", type}, {"value", std::move(value)},
                                {"accepted", accepted}, {"in_effect", in_effect}});
  };
  const JsonValue policies = JsonArray{
      policy("HKLM", "Role", "REG_SZ", "Build server", true, true),
      policy("HKCU", "Role", "REG_SZ", "Lab PC", true, false),
      policy("HKCU", "Purpose", "REG_BINARY", nullptr, false, false),
      policy("HKCU", "Accent", "REG_SZ", "red", true, true),
      policy("HKLM", "CountdownSeconds", "REG_DWORD", 60, true, true),
      policy("HKCU", "CountdownSeconds", "REG_SZ", "45", false, false),
      policy("HKLM", "AlwaysOnTop", "REG_DWORD", 7, false, false),
      policy("HKCU", "AlwaysOnTop", "REG_DWORD", 1, true, true),
      policy("HKLM", "RequireTypedName", "REG_DWORD", 1, true, true),
      policy("HKLM", "RequireReason", "REG_DWORD", 2, true, true),
      policy("HKLM", "RestartHours", "REG_SZ", "06:00-06:00", false, false),
      policy("HKCU", "RestartHours", "REG_SZ", "Sat-Sun 00:00-24:00", true, true),
  };
  EXPECT_EQ(at(status, "policies"), policies);
  EXPECT_EQ(at(status, "start_at_logon"), JsonValue(true));
  EXPECT_EQ(at(status, "widget"),
            JsonValue(JsonObject{{"running", true}, {"process_id", 4321}, {"program", PROGRAM},
                                 {"version", MARQUELL_VERSION_TEXT}, {"placement", nullptr},
                                 {"draws", JsonObject{{"frame_width", 0}, {"addresses", false}, {"machine_state", false}}}}));
  EXPECT_EQ(at(status, "version"), JsonValue(MARQUELL_VERSION_TEXT));

  const std::string nl(TEXT_LINE_ENDING);
  EXPECT_EQ(text_status(WidgetWindow{.process_id = 4321, .program = PROGRAM, .placement = std::nullopt}),
            "Tavrolen Marquell " + at(status, "version").as_string() + nl +
            "Settings file: " + file() + nl +
            "  read, in canonical form" + nl +
            "Record in effect:" + nl +
            "  machine_id: \"ws-01\" (detected)" + nl +
            "  display_name: \"WS-01\" (detected)" + nl +
            "  role: \"Build server\" (machine policy)" + nl +
            "  purpose: \"Local machine\" (from the file)" + nl +
            "  hostname: \"WS-01\" (detected)" + nl +
            "  accent_mode: \"manual\" (user policy)" + nl +
            "  accent: \"red\" (user policy)" + nl +
            "  widget_position: \"custom\" (from the file)" + nl +
            "  custom_position: {\"enabled\": false, \"x\": null, \"y\": null} (from the file)" + nl +
            "  safe_shutdown_delay_seconds: 60 (machine policy)" + nl +
            "  start_with_windows: true (from the file)" + nl +
            "  always_on_top: true (user policy)" + nl +
            "Policy values set:" + nl +
            "  HKLM Role: REG_SZ \"Build server\", in effect" + nl +
            "  HKCU Role: REG_SZ \"Lab PC\", accepted, but the machine's value applies" + nl +
            "  HKCU Purpose: REG_BINARY, not accepted" + nl +
            "  HKCU Accent: REG_SZ \"red\", in effect" + nl +
            "  HKLM CountdownSeconds: REG_DWORD 60, in effect" + nl +
            "  HKCU CountdownSeconds: REG_SZ \"45\", not accepted" + nl +
            "  HKLM AlwaysOnTop: REG_DWORD 7, not accepted" + nl +
            "  HKCU AlwaysOnTop: REG_DWORD 1, in effect" + nl +
            "  HKLM RequireTypedName: REG_DWORD 1, in effect" + nl +
            "  HKLM RequireReason: REG_DWORD 2, in effect" + nl +
            "  HKLM RestartHours: REG_SZ \"06:00-06:00\", not accepted" + nl +
            "  HKCU RestartHours: REG_SZ \"Sat-Sun 00:00-24:00\", in effect" + nl +
            "Start at logon: on" + nl +
            "Widget: runs in this session, process 4321" + nl +
            "  Program: " + PROGRAM + ", version " + MARQUELL_VERSION_TEXT + nl +
            "  Draws: the plaque" + nl +
            "Machine: Up 3 hours, restart pending: none" + nl);
  EXPECT_EQ(profile(), before);
}

TEST_F(StatusTest, TheRunningWidgetsProgramPlaceAndLinesAreToldBothWays) {
  const std::string nl(TEXT_LINE_ENDING);
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::uint32_t>> machine_policies;
    std::optional<WidgetWindow> widget;
    JsonValue json;      // the "widget" member
    std::string text;    // from "Widget:" to the machine's line
  };
  const WidgetPlacement second{.monitor = "\\\\.\\DISPLAY2", .primary_monitor = false, .dpi = 144,
                               .x = 3528, .y = 849, .width = 438, .height = 231};
  const WidgetPlacement primary{.monitor = "\\\\.\\DISPLAY1", .primary_monitor = true, .dpi = 96,
                                .x = 1608, .y = 866, .width = 292, .height = 154};
  const auto placement_json = [](const WidgetPlacement& p, int scale) {
    return JsonValue(JsonObject{{"monitor", p.monitor}, {"primary_monitor", p.primary_monitor},
                                {"dpi", static_cast<std::int64_t>(p.dpi)}, {"scale_percent", scale},
                                {"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}});
  };
  const auto draws = [](int frame, bool addresses, bool state) {
    return JsonValue(JsonObject{{"frame_width", frame}, {"addresses", addresses}, {"machine_state", state}});
  };
  const std::string program_line = std::string("  Program: ") + PROGRAM + ", version " + MARQUELL_VERSION_TEXT + nl;
  const Case cases[] = {
      {"none runs", {}, std::nullopt, JsonObject{{"running", false}, {"process_id", nullptr}},
       "Widget: not running in this session" + nl},
      {"no policy: the plaque alone", {}, WidgetWindow{.process_id = 77, .program = PROGRAM, .placement = primary},
       JsonObject{{"running", true}, {"process_id", 77}, {"program", PROGRAM}, {"version", MARQUELL_VERSION_TEXT},
                  {"placement", placement_json(primary, 100)}, {"draws", draws(0, false, false)}},
       "Widget: runs in this session, process 77" + nl + program_line +
           "  On \\\\.\\DISPLAY1 (primary) at 100% scale (96 DPI): 292 x 154 pixels at 1608, 866" + nl +
           "  Draws: the plaque" + nl},
      {"every line, on a second monitor scaled higher",
       {{"Frame", 4}, {"ShowAddresses", 1}, {"ShowMachineState", 1}},
       WidgetWindow{.process_id = 78, .program = PROGRAM, .placement = second},
       JsonObject{{"running", true}, {"process_id", 78}, {"program", PROGRAM}, {"version", MARQUELL_VERSION_TEXT},
                  {"placement", placement_json(second, 150)}, {"draws", draws(4, true, true)}},
       "Widget: runs in this session, process 78" + nl + program_line +
           "  On \\\\.\\DISPLAY2 at 150% scale (144 DPI): 438 x 231 pixels at 3528, 849" + nl +
           "  Draws: the plaque, the frame (4 pixels), the address line, the machine's state line" + nl},
      {"values out of range draw nothing more; a window gone reads as null",
       {{"Frame", 17}, {"ShowAddresses", 2}},
       WidgetWindow{.process_id = 79, .program = "C:\\Tools\u202etxt.exe", .placement = std::nullopt},
       JsonObject{{"running", true}, {"process_id", 79}, {"program", "C:\\Tools\u202etxt.exe"},
                  {"version", MARQUELL_VERSION_TEXT}, {"placement", nullptr}, {"draws", draws(0, false, false)}},
       "Widget: runs in this session, process 79" + nl + "  Program: C:\\Tools\\u202etxt.exe, version " +
           MARQUELL_VERSION_TEXT + nl + "  Draws: the plaque" + nl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"Frame", "ShowAddresses", "ShowMachineState"}) {
      platform.remove_policy(RegistryHive::local_machine, name);
    }
    for (const auto& [name, value] : c.machine_policies) platform.set_policy(RegistryHive::local_machine, name, value);
    const JsonValue status = json_status(c.widget);
    EXPECT_EQ(at(status, "format"), JsonValue(1));
    EXPECT_EQ(status.as_object().front().first, "format");  // first, so that a script can check it before all else
    EXPECT_EQ(at(status, "widget"), c.json);
    const std::string text = text_status(c.widget);
    const std::size_t from = text.find("Widget:"), to = text.find("Machine:");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(text.substr(from, to - from), c.text);
  }
}

TEST_F(StatusTest, TheTextShowsEveryControlAndDirectionMarkEscapedAsTheJsonDoes) {
  struct Case {
    const char* raw;
    const char* shown;  // between the quotation marks
  };
  const Case cases[] = {
      {"tab\there\r\nend", "tab\\u0009here\\u000d\\u000aend"},
      {"a \"quote\" and C:\\path", "a \\\"quote\\\" and C:\\\\path"},
      {"DEL\x7F", "DEL\\u007f"},
      {"CSI\u009B2J NEL\u0085", "CSI\\u009b2J NEL\\u0085"},  // C1: a terminal acts on them
      {"Build \u202Erevres\u202C ok", "Build \\u202erevres\\u202c ok"},
      {"\u202A\u202B\u202D x \u2066\u2067\u2068\u2069", "\\u202a\\u202b\\u202d x \\u2066\\u2067\\u2068\\u2069"},
      {"marks \u061C\u200E\u200F, lines \u2028\u2029", "marks \\u061c\\u200e\\u200f, lines \\u2028\\u2029"},
      // Every other text stands as it is: a right-to-left script, a dot, an emoji.
      {"\u05D1\u05E0\u05D9\u05D9\u05D4 \u00B7 \U0001F525", "\u05D1\u05E0\u05D9\u05D9\u05D4 \u00B7 \U0001F525"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    write_file(format_json(JsonValue(JsonObject{{"role", c.raw}}), "\n"));
    platform.set_policy(RegistryHive::local_machine, "Purpose", std::string(c.raw));
    const std::string text = text_status();
    const std::string shown = std::string("\"") + c.shown + "\"";
    EXPECT_NE(text.find("  role: " + shown + " (from the file)"), std::string::npos) << text;
    EXPECT_NE(text.find("  HKLM Purpose: REG_SZ " + shown + ", in effect"), std::string::npos) << text;
    EXPECT_EQ(record_of(json_status())["role"].first, JsonValue(c.raw));  // the JSON keeps the text
  }

  // The folders of the file's path too (a name may reverse what follows it), outside quotation marks.
  platform.environment["LOCALAPPDATA"] = scratch.path("Local\u202Etxt.exe");
  EXPECT_NE(text_status().find("Settings file: " + scratch.path("Local\\u202etxt.exe")), std::string::npos);
  EXPECT_EQ(at(at(json_status(), "settings_file"), "path"), JsonValue(file()));
}

TEST_F(StatusTest, TheMachinesUptimeAndWhatWaitsForARestartAreTold) {
  platform.since_start = 41ull * 24 * 3600 * 1000 + 999;
  EXPECT_EQ(at(json_status(), "machine"),
            JsonValue(JsonObject{{"uptime_seconds", 41 * 24 * 3600}, {"restart_pending", JsonArray{}}}));
  platform.registry[{RegistryHive::local_machine, std::string(WINDOWS_UPDATE_REBOOT_KEY), "{1}"}] = std::uint32_t{1};
  platform.registry_strings[{RegistryHive::local_machine, std::string(SESSION_MANAGER_KEY),
                             "PendingFileRenameOperations"}] = std::string("\\??\\C:\\x.dll\0\0", 14);
  EXPECT_EQ(at(json_status(), "machine"),
            JsonValue(JsonObject{{"uptime_seconds", 41 * 24 * 3600},
                                 {"restart_pending", JsonArray{"windows_update", "file_operations"}}}));
  const std::string text = text_status();
  EXPECT_TRUE(text.ends_with("Machine: Up 41 days, restart pending: windows_update, file_operations" +
                             std::string(TEXT_LINE_ENDING)))
      << text;
}

TEST_F(StatusTest, TheKeysNamedForAPolicyAreTheOnesItsValueChanges) {
  // A value for each policy unlike the defaults: the keys apply_policies changes with it alone are
  // those the status gives the policy as their source.
  const std::pair<std::string_view, RegistryValue> values[] = {
      {"Role", std::string("Build server")}, {"Purpose", std::string("Nightly")}, {"Accent", std::string("red")},
      {"CountdownSeconds", std::uint32_t{60}}, {"AlwaysOnTop", std::uint32_t{1}}, {"RequireTypedName", std::uint32_t{1}},
      {"RequireReason", std::uint32_t{1}}, {"RestartHours", std::string("22:00-06:00")}, {"Frame", std::uint32_t{4}},
      {"ShowAddresses", std::uint32_t{1}}, {"GuardWindowsShutdown", std::uint32_t{1}}, {"ShowPowerButtons", std::uint32_t{0}},
      {"ShowMachineState", std::uint32_t{1}}};
  ASSERT_EQ(std::size(values), std::size(POLICIES));
  const JsonValue defaults = config_to_json(normalize_config(JsonValue(JsonObject{}), "WS-01"));
  for (const auto& [name, value] : values) {
    platform.set_policy(RegistryHive::local_machine, name, value);
    const JsonValue status = json_status();
    std::vector<std::string> changed, sourced;
    for (const auto& [key, entry] : at(status, "record").as_object()) {
      if (at(entry, "value") != at(defaults, key)) changed.push_back(key);
      if (at(entry, "source") == JsonValue("machine_policy")) sourced.push_back(key);
    }
    EXPECT_EQ(changed, sourced) << name;
    platform.remove_policy(RegistryHive::local_machine, name);
  }
}

TEST_F(StatusTest, InvalidHeldReadOnlyAndMissingFilesAreToldApartAndLeftAsTheyAre) {
  const std::string nl(TEXT_LINE_ENDING);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* state;
    bool read_only;
    bool copy_kept;
    std::vector<std::string> lines;  // under "Settings file:"; {copy} is the refused copy's path
    int exit_code;
  };
  const Case cases[] = {
      {"missing", [] {}, "missing", false, false, {"  missing: the widget writes the defaults"}, EXIT_DONE},
      {"invalid", [this] { write_file("{\"role\": \"x\",}"); }, "invalid", false, false,
       {"  invalid (not JSON, or not UTF-8): the widget keeps it as {copy} and uses the defaults"}, EXIT_DONE},
      {"refused earlier",
       [this] {
         write_file("not json");
         ConfigStore(platform).load_config();  // the widget keeps it and writes the defaults
       },
       "canonical", false, true, {"  read, in canonical form", "  a file refused earlier is kept as {copy}"},
       EXIT_DONE},
      {"held",
       [this] {
         write_file(format_config(normalize_config(JsonValue(JsonObject{{"role", "Lab"}}), "WS-01")));
         platform.held = true;
       },
       "held", false, false,
       {"  cannot be read: another program holds it, or access is denied; the widget shows the defaults and "
        "changes nothing"},
       EXIT_UNREADABLE},
      {"read-only",
       [this] {
         write_file(format_config(normalize_config(JsonValue(JsonObject{{"role", "Lab"}}), "WS-01")));
         std::filesystem::permissions(testing::path_of(file()), std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
       },
       "canonical", true, false, {"  read, in canonical form", "  read-only: the widget follows it but never replaces it"},
       EXIT_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder profile_folder;
    platform.environment["LOCALAPPDATA"] = profile_folder.path("Local");
    platform.held = false;
    const std::string copy = locate_config(platform).refused_copy;
    c.arrange();
    const auto before = profile(profile_folder.path());

    const JsonValue status = json_status();
    const JsonValue& settings_file = at(status, "settings_file");
    EXPECT_EQ(at(settings_file, "state"), JsonValue(c.state));
    EXPECT_EQ(at(settings_file, "read_only"), JsonValue(c.read_only));
    EXPECT_EQ(at(settings_file, "refused_copy"), c.copy_kept ? JsonValue(copy) : JsonValue(nullptr));
    // What the file cannot give comes from the defaults; the role of a held file is not read.
    const bool from_file = std::string_view(c.state) == "canonical";
    EXPECT_EQ(record_of(status)["role"].second, from_file ? "file" : "default");
    EXPECT_EQ(status_exit_code(read_status(platform, std::nullopt)), c.exit_code);

    const std::string text = text_status();
    std::string expected_block = "Settings file: " + file() + nl;
    for (std::string line : c.lines) {
      if (const auto at = line.find("{copy}"); at != std::string::npos) line.replace(at, 6, copy);
      expected_block += line + nl;
    }
    expected_block += "Record in effect:" + nl;
    EXPECT_NE(text.find(expected_block), std::string::npos) << text;
    EXPECT_NE(text.find("Widget: not running in this session" + nl), std::string::npos) << text;

    // Nothing was written, made or removed, not even the folder of a missing file.
    EXPECT_EQ(profile(profile_folder.path()), before);
    std::error_code error;
    EXPECT_EQ(std::filesystem::exists(testing::path_of(locate_config(platform).folder), error),
              std::string_view(c.name) != "missing");
    std::filesystem::permissions(testing::path_of(file()), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
  }
}

}  // namespace
}  // namespace marquell
