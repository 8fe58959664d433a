// RestartHours: how its text is read, when a time lies within it, and what the warning asks then.

#include <gtest/gtest.h>

#include "config/maintenance_hours.h"
#include "config/policy.h"
#include "power/warning_lines.h"

namespace marquell {
namespace {

// Times are minutes since midnight: at(5, 30) is 330. at(24) is 1440, one past the day's last
// minute, and serves only as an end.
constexpr int at(int hour, int minute = 0) { return hour * 60 + minute; }
// One bit for each weekday, with Sunday as bit 0 and Saturday as bit 6, so Saturday and Sunday
// together are 0x40 + 0x01 = 0x41.
constexpr unsigned EVERY_DAY = 0x7F, SATURDAY_SUNDAY = 0x41;
// The order must match the bits of the day mask, since these numbers are also the weekday in
// LocalTime.
enum Day { sunday, monday, tuesday, wednesday, thursday, friday, saturday };

TEST(MaintenanceHours, TheParserTakesOneRangeAndOptionallyItsDays) {
  struct Case {
    const char* text;
    std::optional<MaintenanceHours> expected;
  };
  // A day range may run over the end of the week: Fri-Mon sets bits 5, 6, 0 and 1, which is 0x20 +
  // 0x40 + 0x01 + 0x02 = 0x63. An end before the start is accepted and means the next morning. An
  // hour may have one digit, but minutes need two. The literals are split after \x93 because a hex
  // escape takes in every hex digit that follows, and would swallow the 06.
  const Case cases[] = {
      {"22:00-06:00", MaintenanceHours{at(22), at(6), EVERY_DAY}},
      {"01:00-05:30", MaintenanceHours{at(1), at(5, 30), EVERY_DAY}},
      {"0:00-24:00", MaintenanceHours{0, at(24), EVERY_DAY}},
      {"22:00-24:00", MaintenanceHours{at(22), at(24), EVERY_DAY}},
      {"  2:05 - 4:45\t", MaintenanceHours{at(2, 5), at(4, 45), EVERY_DAY}},
      {"22:00\xE2\x80\x93" "06:00", MaintenanceHours{at(22), at(6), EVERY_DAY}},  // the en dash the note shows
      {"23:59-00:00", MaintenanceHours{at(23, 59), 0, EVERY_DAY}},
      {"Sat-Sun 00:00-24:00", MaintenanceHours{0, at(24), SATURDAY_SUNDAY}},
      {"sat - SUN 00:00-24:00", MaintenanceHours{0, at(24), SATURDAY_SUNDAY}},
      {"Sun 02:00-04:00", MaintenanceHours{at(2), at(4), 0x01}},
      {"Fri-Mon 22:00-06:00", MaintenanceHours{at(22), at(6), 0x63}},
      {"Mon-Sun 01:00-02:00", MaintenanceHours{at(1), at(2), EVERY_DAY}},
      // Equal ends say neither "never" nor "always" plainly: not set. The whole day is 00:00-24:00.
      {"06:00-06:00", std::nullopt},
      {"00:00-00:00", std::nullopt},
      {"24:00-24:00", std::nullopt},
      {"24:00-06:00", std::nullopt},  // 24:00 is only an end
      {"22:00-24:01", std::nullopt},
      {"22:00-25:00", std::nullopt},
      {"22:60-06:00", std::nullopt},
      {"22:0-06:00", std::nullopt},
      {"022:00-06:00", std::nullopt},
      {"22-06", std::nullopt},
      {"22:00", std::nullopt},
      {"22:00-", std::nullopt},
      {"22:00-06:00 23:00-01:00", std::nullopt},
      {"22:00-06:00,", std::nullopt},
      {"10pm-6am", std::nullopt},
      {"-1:00-06:00", std::nullopt},
      {"Satx 00:00-24:00", std::nullopt},
      {"Saturday 00:00-24:00", std::nullopt},
      {"Sat-Sun", std::nullopt},
      {"Sat- 00:00-24:00", std::nullopt},
      {"Sat,Sun 00:00-24:00", std::nullopt},
      {"00:00-24:00 Sat", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  // The quotes make the empty and the blank rows visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(parse_maintenance_hours(c.text), c.expected) << "\"" << c.text << "\"";
}

TEST(MaintenanceHours, OnlyAValueThatParsesIsAcceptedAsThePolicy) {
  // The table is indexed by the enum's number, so its entries have to stay in the order of Policy.
  const PolicyDefinition& policy = POLICIES[static_cast<std::size_t>(Policy::restart_hours)];
  EXPECT_TRUE(is_acceptable(policy, std::string("22:00-06:00")));
  // Well formed, but equal ends parse to nothing, so the policy refuses it too.
  EXPECT_FALSE(is_acceptable(policy, std::string("06:00-06:00")));
  EXPECT_FALSE(is_acceptable(policy, std::string("nightly")));
  // A number is refused for its type, whatever hour it may look like.
  EXPECT_FALSE(is_acceptable(policy, std::uint32_t{2200}));
}

TEST(MaintenanceHours, TheStartIsWithinAndTheEndIsNot) {
  struct Case {
    const char* hours;
    LocalTime now;
    bool within;
  };
  // For 22:00-06:00 the start, 1320, is greater than the end, 360, so a time is within when it is
  // at least 1320 or below 360: Thursday 05:59 is minute 359 and within, 06:00 is not. The minutes
  // after midnight belong to the day before. With Fri, Saturday 05:59 is therefore within, while
  // Friday 05:00 is not, as it would be part of Thursday's night.
  const Case cases[] = {
      {"22:00-06:00", {wednesday, at(21, 59)}, false},
      {"22:00-06:00", {wednesday, at(22)}, true},
      {"22:00-06:00", {wednesday, at(23, 59)}, true},
      {"22:00-06:00", {thursday, 0}, true},
      {"22:00-06:00", {thursday, at(5, 59)}, true},
      {"22:00-06:00", {thursday, at(6)}, false},
      {"22:00-06:00", {thursday, at(12)}, false},
      {"01:00-05:30", {monday, at(0, 59)}, false},
      {"01:00-05:30", {monday, at(1)}, true},
      {"01:00-05:30", {monday, at(5, 29)}, true},
      {"01:00-05:30", {monday, at(5, 30)}, false},
      {"00:00-24:00", {tuesday, 0}, true},
      {"00:00-24:00", {tuesday, at(23, 59)}, true},
      {"22:00-24:00", {tuesday, at(23, 59)}, true},
      {"22:00-24:00", {wednesday, 0}, false},
      {"23:59-00:00", {tuesday, at(23, 59)}, true},
      {"23:59-00:00", {wednesday, 0}, false},
      // Days: the range begins on them, and one past midnight ends the next morning.
      {"Sat-Sun 00:00-24:00", {friday, at(23, 59)}, false},
      {"Sat-Sun 00:00-24:00", {saturday, 0}, true},
      {"Sat-Sun 00:00-24:00", {sunday, at(23, 59)}, true},
      {"Sat-Sun 00:00-24:00", {monday, 0}, false},
      {"Fri 22:00-06:00", {thursday, at(23)}, false},
      {"Fri 22:00-06:00", {friday, at(5)}, false},
      {"Fri 22:00-06:00", {friday, at(22)}, true},
      {"Fri 22:00-06:00", {saturday, at(5, 59)}, true},
      {"Fri 22:00-06:00", {saturday, at(6)}, false},
      {"Fri 22:00-06:00", {saturday, at(22)}, false},
      {"Sat-Sun 23:00-01:00", {monday, at(0, 30)}, true},  // Sunday's night
      {"Sat-Sun 23:00-01:00", {saturday, at(0, 30)}, false},
  };
  for (const Case& c : cases) {
    const auto hours = parse_maintenance_hours(c.hours);
    // The assertion stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(hours) << c.hours;
    EXPECT_EQ(within_maintenance_hours(*hours, c.now), c.within)
        << c.hours << " on day " << c.now.weekday << " at minute " << c.now.minutes;
  }
}

TEST(MaintenanceHours, TheirTextIsTheCanonicalForm) {
  // Input that differs in spacing, case or digits comes out in one form: two-digit hours,
  // capitalised days and an en dash in place of the hyphen. A mask of all seven days is shown
  // without days, so Mon-Sun 01:00-02:00 gives only the times.
  const std::pair<const char*, const char*> cases[] = {
      {"22:00-06:00", "22:00\xE2\x80\x93" "06:00"},
      {" 2:05 - 4:45 ", "02:05\xE2\x80\x93" "04:45"},
      {"sat-sun 0:00-24:00", "Sat\xE2\x80\x93Sun 00:00\xE2\x80\x93" "24:00"},
      {"Sun 02:00-04:00", "Sun 02:00\xE2\x80\x93" "04:00"},
      {"Fri-Mon 22:00-06:00", "Fri\xE2\x80\x93Mon 22:00\xE2\x80\x93" "06:00"},
      {"Mon-Sun 01:00-02:00", "01:00\xE2\x80\x93" "02:00"},
  };
  // The result is dereferenced unchecked, so every text in the table has to be one the parser
  // accepts.
  for (const auto& [text, shown] : cases) EXPECT_EQ(maintenance_hours_text(*parse_maintenance_hours(text)), shown);
  // In the user's language the days take its names; the value is still written in English.
  EXPECT_EQ(maintenance_hours_text(*parse_maintenance_hours("fri-mon 22:00-06:00"), "So Mo Di Mi Do Fr Sa"),
            "Fr\xE2\x80\x93Mo 22:00\xE2\x80\x93" "06:00");
  // The day names are one list separated by spaces that starts with Sunday, and a weekday's number
  // picks its word. Names of any length therefore work, where cutting out a fixed number of bytes
  // would not.
  EXPECT_EQ(maintenance_hours_text(*parse_maintenance_hours("Sun 02:00-04:00"), "周日 周一 周二 周三 周四 周五 周六"),
            "周日 02:00\xE2\x80\x93" "04:00");
}

TEST(MaintenanceHours, OutsideThemTheWarningAsksForTheNameAndTheReasonWhereOneIsRequired) {
  // Both times are on the same weekday, so only the minute tells them apart: 1380 is within
  // 22:00-06:00 and 720 is not.
  const LocalTime night{wednesday, at(23)}, noon{wednesday, at(12)};
  // Stands for a policy that is not set, which is different from one set to 0.
  const std::optional<std::uint32_t> unset;
  struct Case {
    std::optional<std::uint32_t> typed_name, reason;
    std::optional<std::string> hours;
    LocalTime now;
    bool remote;
    bool asks_name, asks_reason;
    std::optional<bool> within;
  };
  // As the rows show, 0 does not ask, 1 asks, and 2 asks in a remote session but not at the
  // console. Outside the hours the name is asked for whatever its own policy says, even 0. The
  // reason is asked for there only when its policy is 1 or 2, and then at the console as well. The
  // last column has three states: empty means there are no usable hours, so neither within nor
  // outside applies.
  const Case cases[] = {
      {unset, unset, std::nullopt, noon, false, false, false, std::nullopt},  // nothing set: as ever
      {unset, unset, "nightly", noon, false, false, false, std::nullopt},     // not parsed: as not set
      {unset, unset, "22:00-06:00", night, false, false, false, true},
      {1u, 1u, "22:00-06:00", night, false, true, true, true},  // within: the rules as they are
      {unset, 2u, "22:00-06:00", night, true, false, true, true},
      {unset, unset, "22:00-06:00", noon, false, true, false, false},
      {0u, 0u, "22:00-06:00", noon, false, true, false, false},  // a reason "never" stays never
      {0u, 1u, "22:00-06:00", noon, false, true, true, false},
      {0u, 2u, "22:00-06:00", noon, false, true, true, false},   // at the console too, outside the hours
      {2u, unset, std::nullopt, noon, true, true, false, std::nullopt},
      {unset, 2u, std::nullopt, noon, false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const WarningDemands demands = warning_demands(ENGLISH, c.typed_name, c.reason, c.hours, c.now, c.remote, false);
    // Names the row in a failure of any check below it, since none of them prints the row itself.
    SCOPED_TRACE(c.hours.value_or("(no hours)") + " at minute " + std::to_string(c.now.minutes));
    EXPECT_EQ(demands.typed_name, c.asks_name);
    EXPECT_EQ(demands.reason, c.asks_reason);
    EXPECT_EQ(demands.within_hours, c.within);
    // Comparing the optional with false holds only when it contains false. An empty one, where no
    // hours apply, therefore expects no note, which a plain negation would get wrong.
    EXPECT_EQ(demands.hours_note,
              c.within == false ? "Outside the maintenance hours (22:00\xE2\x80\x93" "06:00)" : "");
  }
}

}  // namespace
}  // namespace marquell
