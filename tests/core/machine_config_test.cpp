#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/color.h"
#include "config/json.h"
#include "config/machine_config.h"

namespace marquell {
namespace {

JsonValue json(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(JsonValue());
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(IntegerConversion, FollowsTheRulesForEveryKindOfValue) {
  struct Case {
    JsonValue given;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {7, 7}, {true, 1}, {false, 0}, {2.9, 2}, {-2.9, -2}, {0.5, 0}, {-0.0, 0},
      {"+7", 7}, {" 45 ", 45}, {"007", 7}, {"-12", -12}, {"1_000", 1000}, {"1_0_0", 100},
      {"\t\n 9 \r\v\f", 9},
      {"_1", std::nullopt}, {"1_", std::nullopt}, {"1__0", std::nullopt}, {"+_1", std::nullopt},
      {"4.5", std::nullopt}, {"ten", std::nullopt}, {"0x10", std::nullopt}, {"- 5", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"\x1c" "5", std::nullopt},
      {nullptr, std::nullopt}, {JsonArray{}, std::nullopt}, {JsonObject{}, std::nullopt},
      {NaN, std::nullopt}, {Inf, std::nullopt}, {-Inf, std::nullopt},
      // The 64-bit range is the limit, for texts and doubles alike.
      {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt}, {1e19, std::nullopt}, {-9.3e18, std::nullopt},
      {-9223372036854775808.0, INT64_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert_to_integer(c.given), c.expected) << format_json(c.given, "");
  }
}

TEST(Truthiness, OnlyEmptyZeroFalseAndNullAreFalse) {
  for (const JsonValue& falsy : {JsonValue(false), JsonValue(nullptr), JsonValue(0), JsonValue(0.0), JsonValue(-0.0),
                                 JsonValue(""), JsonValue(JsonArray{}), JsonValue(JsonObject{})}) {
    EXPECT_FALSE(is_truthy(falsy)) << format_json(falsy, "");
  }
  for (const JsonValue& truthy : {JsonValue(true), JsonValue(-1), JsonValue(0.1), JsonValue("false"), JsonValue(NaN),
                                  JsonValue(Inf), JsonValue(JsonArray{nullptr}), json(R"({"a":0})")}) {
    EXPECT_TRUE(is_truthy(truthy)) << format_json(truthy, "");
  }
}

TEST(MachineIdentity, DetectsAndSlugifiesTheHostName) {
  EXPECT_EQ(get_environment_machine_name("WS-01", "net"), "WS-01");
  EXPECT_EQ(get_environment_machine_name("", "net"), "net");
  EXPECT_EQ(get_environment_machine_name(std::nullopt, " net \t"), "net");
  EXPECT_EQ(get_environment_machine_name(std::nullopt, ""), "UNKNOWN MACHINE");
  EXPECT_EQ(get_environment_machine_name("   ", "net"), "");

  const std::pair<std::string_view, std::string_view> slugs[] = {
      {"ws_01 Lab", "ws-01-lab"}, {"a _ b", "a-b"}, {"_-_", "local-machine"}, {"", "local-machine"},
      {" Srv.Example.COM ", "srv.example.com"}, {"JÜRGEN-PC", "jürgen-pc"}, {"UNKNOWN MACHINE", "unknown-machine"},
  };
  for (const auto& [name, slug] : slugs) EXPECT_EQ(slugify_hostname(name), slug) << name;

  const MachineConfig lab = detected_machine_defaults("ws_01 Lab");
  EXPECT_EQ(lab.machine_id, "ws-01-lab");
  EXPECT_EQ(lab.display_name, "WS_01 LAB");
  EXPECT_EQ(lab.hostname, "ws_01 Lab");
  EXPECT_EQ(detected_machine_defaults("jürgen-pc").display_name, "JÜRGEN-PC");
  const MachineConfig blank = detected_machine_defaults("");
  EXPECT_EQ(blank.display_name, "UNKNOWN MACHINE");
  EXPECT_EQ(blank.machine_id, "local-machine");
  EXPECT_EQ(blank.hostname, "");
}

TEST(Colours, RecogniseNamesAndSixDigitHex) {
  const std::pair<JsonValue, std::optional<Rgb>> colours[] = {
      {"cyan", Rgb{0x00, 0xff, 0xff}}, {" Gray\t", Rgb{0x9c, 0xa3, 0xaf}}, {"grey", Rgb{0x9c, 0xa3, 0xaf}},
      {"#ABCDEF", Rgb{0xab, 0xcd, 0xef}}, {"ABCDEF", Rgb{0xab, 0xcd, 0xef}}, {"  ff8800 ", Rgb{0xff, 0x88, 0x00}},
      {"#abc", std::nullopt}, {"abc", std::nullopt}, {"##abcdef", std::nullopt}, {"#abcdeg", std::nullopt},
      {"#abcdef0", std::nullopt}, {"", std::nullopt}, {12, std::nullopt}, {nullptr, std::nullopt},
  };
  for (const auto& [given, expected] : colours) {
    if (given.is_string()) {
      EXPECT_EQ(parse_color(given.as_string()), expected) << format_json(given, "");
    }
    EXPECT_EQ(is_valid_accent(given), expected.has_value());
  }
  const std::pair<JsonValue, std::string> accents[] = {
      {"#ABCDEF", "#abcdef"}, {"ABCDEF", "abcdef"}, {"Gray", "gray"}, {" Blue ", "blue"},
      {"#abc", "cyan"}, {12, "cyan"}, {nullptr, "cyan"},
  };
  for (const auto& [given, expected] : accents) EXPECT_EQ(normalize_accent_value(given), expected);
  EXPECT_EQ(normalize_accent_value("nope", "red"), "red");
}

TEST(CustomPositionNormalization, KeepsOnlyConsistentCoordinates) {
  const CustomPosition fallback{true, 1, 2};
  struct Case {
    std::string_view given;
    CustomPosition expected;
  };
  const Case cases[] = {
      {R"({"enabled": "no", "x": "10", "y": 20})", {true, 10, 20}},
      {R"({"enabled": true, "x": 10})", {false, std::nullopt, std::nullopt}},
      {R"({"enabled": true})", {true, std::nullopt, std::nullopt}},
      {R"({"enabled": true, "x": NaN, "y": 5})", {false, std::nullopt, std::nullopt}},
      {R"({"enabled": 1, "x": 1.9, "y": -1.9, "z": 3})", {true, 1, -1}},
      {R"({"x": -50, "y": 10})", {false, -50, 10}},
      {R"({"enabled": true, "x": null, "y": null})", {true, std::nullopt, std::nullopt}},
      {R"([1, 2])", fallback},
      {R"("custom")", fallback},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_custom_position(json(c.given), fallback), c.expected) << c.given;
}

TEST(DelayNormalization, TakesIntegersOfAtLeastOne) {
  const std::pair<JsonValue, std::int64_t> cases[] = {
      {"45", 45}, {"007", 7}, {"1_000", 1000}, {12.9, 12}, {true, 1}, {1, 1},
      {0, 30}, {0.5, 30}, {-3, 30}, {"ten", 30}, {false, 30}, {nullptr, 30}, {"99999999999999999999", 30},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(normalize_safe_shutdown_delay(given), expected) << format_json(given, "");
  }
  EXPECT_EQ(normalize_safe_shutdown_delay("x", 5), 5);
}

TEST(ConfigNormalization, AnyNonObjectGivesTheDefaults) {
  const MachineConfig defaults = detected_machine_defaults("WS-01");
  for (std::string_view text : {"[]", "\"text\"", "3", "null", "{}", "[{\"role\": \"x\"}]"}) {
    EXPECT_EQ(normalize_config(json(text), "WS-01"), defaults) << text;
  }
  EXPECT_EQ(normalize_config(JsonValue(), "WS-01"), defaults);
  EXPECT_EQ(defaults.role, "Computer");
  EXPECT_EQ(defaults.purpose, "Local machine");
  EXPECT_EQ(defaults.safe_shutdown_delay_seconds, 30);
  EXPECT_TRUE(defaults.start_with_windows);
  EXPECT_FALSE(defaults.always_on_top);
}

TEST(ConfigNormalization, RepairsEachKeyOnItsOwn) {
  struct Case {
    std::string_view given;
    void (*check)(const MachineConfig&);
  };
  const Case cases[] = {
      {R"({"machine_role": "Build server"})", [](const MachineConfig& c) { EXPECT_EQ(c.role, "Build server"); }},
      {R"({"role": "", "machine_role": "X"})", [](const MachineConfig& c) { EXPECT_EQ(c.role, "Computer"); }},
      {R"({"machine_role": 0})", [](const MachineConfig& c) { EXPECT_EQ(c.role, "Computer"); }},
      {R"({"machine_role": 5})", [](const MachineConfig& c) { EXPECT_EQ(c.role, "Computer"); }},
      {R"({"role": "  Lab PC "})", [](const MachineConfig& c) { EXPECT_EQ(c.role, "  Lab PC "); }},
      {R"({"role": " \u001c\u001f\t"})", [](const MachineConfig& c) { EXPECT_EQ(c.role, "Computer"); }},
      {R"({"purpose": 4})", [](const MachineConfig& c) { EXPECT_EQ(c.purpose, "Local machine"); }},
      {R"({"hostname": "OTHER", "display_name": "OTHER", "machine_id": "other"})",
       [](const MachineConfig& c) {
         EXPECT_EQ(c.hostname, "WS-01");
         EXPECT_EQ(c.display_name, "WS-01");
         EXPECT_EQ(c.machine_id, "ws-01");
       }},
      {R"({"accent_mode": "manual"})", [](const MachineConfig& c) { EXPECT_EQ(c.accent_mode, AccentMode::manual); }},
      {R"({"accent_mode": "Manual"})", [](const MachineConfig& c) { EXPECT_EQ(c.accent_mode, AccentMode::system); }},
      {R"({"accent_mode": " manual"})", [](const MachineConfig& c) { EXPECT_EQ(c.accent_mode, AccentMode::system); }},
      {R"({"accent": "#ABCDEF"})", [](const MachineConfig& c) { EXPECT_EQ(c.accent, "#abcdef"); }},
      {R"({"accent": "#abc"})", [](const MachineConfig& c) { EXPECT_EQ(c.accent, "cyan"); }},
      {R"({"widget_position": "default"})",
       [](const MachineConfig& c) { EXPECT_EQ(c.widget_position, WidgetPosition::standard); }},
      {R"({"widget_position": "Default"})",
       [](const MachineConfig& c) { EXPECT_EQ(c.widget_position, WidgetPosition::custom); }},
      {R"({"custom_position": [1]})", [](const MachineConfig& c) { EXPECT_EQ(c.custom_position, CustomPosition{}); }},
      {R"({"safe_shutdown_delay_seconds": "45"})",
       [](const MachineConfig& c) { EXPECT_EQ(c.safe_shutdown_delay_seconds, 45); }},
      {R"({"start_with_windows": 1, "always_on_top": 1})",
       [](const MachineConfig& c) {
         EXPECT_TRUE(c.start_with_windows);
         EXPECT_FALSE(c.always_on_top);
       }},
      {R"({"start_with_windows": "false", "always_on_top": true})",
       [](const MachineConfig& c) {
         EXPECT_TRUE(c.start_with_windows);
         EXPECT_TRUE(c.always_on_top);
       }},
      {R"({"start_with_windows": false})", [](const MachineConfig& c) { EXPECT_FALSE(c.start_with_windows); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    c.check(normalize_config(json(c.given), "WS-01"));
  }
}

TEST(ConfigNormalization, IsIdempotentAndDropsForeignKeys) {
  const JsonValue input = json(R"({"role": "Lab", "extra": 1, "machine_role": "x", "accent": " Blue ",
      "accent_mode": "manual", "widget_position": "default",
      "custom_position": {"enabled": "yes", "x": "5", "y": 6.5, "w": 1}, "safe_shutdown_delay_seconds": 2.5})");
  const MachineConfig once = normalize_config(input, "host");
  EXPECT_EQ(normalize_config(once, "host"), once);
  EXPECT_EQ(normalize_config(config_to_json(once), "host"), once);
  const JsonValue written = config_to_json(once);
  ASSERT_EQ(written.as_object().size(), 12u);
  EXPECT_EQ(written.find("extra"), nullptr);
  EXPECT_EQ(written.find("machine_role"), nullptr);
  EXPECT_EQ(written.as_object()[8].first, "custom_position");
  EXPECT_EQ(*written.find("accent_mode"), JsonValue("manual"));
  EXPECT_EQ(*written.find("widget_position"), JsonValue("default"));
  EXPECT_EQ(once.custom_position, (CustomPosition{true, 5, 6}));
  EXPECT_EQ(once.accent, "blue");
  EXPECT_EQ(once.safe_shutdown_delay_seconds, 2);
}

}  // namespace
}  // namespace marquell
