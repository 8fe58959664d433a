/*
 * Turns a weekly range of local time from text into a day mask and two minute counts, tests a
 * moment against it and writes it back as text. The take_ helpers share one cursor: each cuts what
 * it recognises off the front of the caller's view, so they must be called in the order of the
 * grammar. The other two functions rely on the parser's limits and check nothing themselves.
 */
#include "config/maintenance_hours.h"

#include "config/machine_config.h"

namespace marquell {
namespace {

constexpr int DAY = 24 * 60;
constexpr char DAY_NAMES[] = "sunmontuewedthufrisat";
constexpr std::string_view EN_DASH = "\xE2\x80\x93";

void skip_space(std::string_view& text) {
  while (!text.empty() && is_config_space(text.front())) text.remove_prefix(1);
}

bool take_dash(std::string_view& text) {
  skip_space(text);
  const std::size_t length = text.starts_with('-') ? 1 : text.starts_with(EN_DASH) ? EN_DASH.size() : 0;
  text.remove_prefix(length);
  return length != 0;
}

// A day's three-letter name in any case, before a space or a dash: 0 Sunday to 6 Saturday; -1 for none.
int take_day(std::string_view& text) {
  skip_space(text);
  // The fourth character must be there and end the name, so "Sunday" and a bare "Sun" both fail. A
  // failure takes nothing but leading space, so the parser can still read a time from the same
  // text.
  if (text.size() < 4 || !(is_config_space(text[3]) || text[3] == '-' || text.substr(3).starts_with(EN_DASH))) {
    return -1;
  }
  for (int day = 0; day < 7; ++day) {
    if ((text[0] | 0x20) == DAY_NAMES[3 * day] && (text[1] | 0x20) == DAY_NAMES[3 * day + 1] &&
        (text[2] | 0x20) == DAY_NAMES[3 * day + 2]) {
      text.remove_prefix(3);
      return day;
    }
  }
  return -1;
}

// "H:MM" or "HH:MM" in minutes; -1 for anything else.
int take_time(std::string_view& text) {
  skip_space(text);
  const std::size_t colon = text.find(':');
  if (colon < 1 || colon > 2 || text.size() < colon + 3) return -1;
  int hour = 0, minute = 0;
  for (std::size_t i = 0; i < colon + 3; ++i) {
    if (i == colon) continue;
    if (text[i] < '0' || text[i] > '9') return -1;
    int& part = i < colon ? hour : minute;
    part = part * 10 + (text[i] - '0');
  }
  text.remove_prefix(colon + 3);
  // The hour is not limited here: 24:00 gives 1440 and 99:59 gives 5999, for the caller to judge.
  return minute > 59 ? -1 : hour * 60 + minute;
}

}  // namespace

std::optional<MaintenanceHours> parse_maintenance_hours(std::string_view text) {
  MaintenanceHours hours;
  if (const int first = take_day(text); first >= 0) {
    int last = first;
    if (take_dash(text) && (last = take_day(text)) < 0) return std::nullopt;
    hours.days = 0;
    // Wraps past Saturday: Fri-Mon sets bits 5, 6, 0 and 1. A single day ends the loop after its
    // own bit.
    for (int day = first;; day = (day + 1) % 7) {
      hours.days |= 1u << day;
      if (day == last) break;
    }
  }
  hours.start = take_time(text);
  if (hours.start < 0 || hours.start >= DAY || !take_dash(text)) return std::nullopt;
  hours.end = take_time(text);
  skip_space(text);
  if (hours.end < 0 || hours.end > DAY || hours.end == hours.start || !text.empty()) return std::nullopt;
  return hours;
}

bool within_maintenance_hours(const MaintenanceHours& hours, LocalTime now) {
  const auto begins_on = [&](int weekday) { return (hours.days >> ((weekday % 7 + 7) % 7)) & 1u; };
  if (hours.start < hours.end) return begins_on(now.weekday) && now.minutes >= hours.start && now.minutes < hours.end;
  // Past midnight: the evening's part begins today, the morning's began yesterday.
  if (now.minutes >= hours.start) return begins_on(now.weekday);
  // With "Fri 22:00-06:00", Saturday 05:00 is 300, below 360, so Friday's bit decides. On Sunday
  // the day before is -1, which begins_on wraps to 6.
  return now.minutes < hours.end && begins_on(now.weekday - 1);
}

std::string maintenance_hours_text(const MaintenanceHours& hours, std::string_view day_names) {
  std::string text;
  const auto day_name = [&](int day) {
    std::string_view names = day_names;
    // After the last name find gives npos, and npos + 1 is 0, so too short a list stays on its
    // last name.
    for (; day > 0; --day) names.remove_prefix(std::min(names.size(), names.find(' ') + 1));
    text += names.substr(0, names.find(' '));
  };
  // The search below needs one day set and one clear: in a full week every day has its predecessor
  // set, and no first day would be found.
  if (hours.days != 0x7F) {
    // The days are one range: its first is the one whose day before is not among them.
    int first = 0;
    while (!((hours.days >> first) & 1u) || ((hours.days >> ((first + 6) % 7)) & 1u)) ++first;
    int last = first;
    while ((hours.days >> ((last + 1) % 7)) & 1u) last = (last + 1) % 7;
    day_name(first);
    if (last != first) {
      text += EN_DASH;
      day_name(last);
    }
    text += ' ';
  }
  const auto clock = [&](int minutes) {
    // 1440 comes out as 24:00: 1440 / 600 is 2, and 24 % 10 is 4.
    const char digits[] = {static_cast<char>('0' + minutes / 600), static_cast<char>('0' + minutes / 60 % 10), ':',
                           static_cast<char>('0' + minutes % 60 / 10), static_cast<char>('0' + minutes % 10)};
    text.append(digits, sizeof digits);
  };
  clock(hours.start);
  text += EN_DASH;
  clock(hours.end);
  return text;
}

}  // namespace marquell
