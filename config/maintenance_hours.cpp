#include "config/maintenance_hours.h"

#include <array>

#include "config/machine_config.h"
#include "config/unicode.h"

namespace marquell {
namespace {

constexpr int DAY = 24 * 60;
constexpr std::array<std::string_view, 7> DAY_NAMES = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view EN_DASH = "\xE2\x80\x93";

// Reads from the front of `text`, which shrinks as it goes.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() { return skip_space(), text_.empty(); }
  bool dash() {
    skip_space();
    for (const std::string_view dash : {std::string_view("-"), EN_DASH}) {
      if (text_.starts_with(dash)) {
        text_.remove_prefix(dash.size());
        return true;
      }
    }
    return false;
  }
  std::optional<int> day() {
    skip_space();
    if (text_.size() < 3) return std::nullopt;
    const std::string name = to_lower(text_.substr(0, 3));
    for (std::size_t i = 0; i < DAY_NAMES.size(); ++i) {
      if (to_lower(DAY_NAMES[i]) == name) {
        text_.remove_prefix(3);
        return static_cast<int>(i);
      }
    }
    return std::nullopt;
  }
  // "H:MM" or "HH:MM", 24:00 only when `end`.
  std::optional<int> time(bool end) {
    skip_space();
    const auto digits = [&](std::size_t most) {
      std::optional<int> value;
      std::size_t count = 0;
      while (count < most && !text_.empty() && text_.front() >= '0' && text_.front() <= '9') {
        value = value.value_or(0) * 10 + (text_.front() - '0');
        text_.remove_prefix(1);
        ++count;
      }
      return count ? value : std::nullopt;
    };
    const std::size_t before = text_.size();
    const std::optional<int> hour = digits(2);
    if (!hour || text_.empty() || text_.front() != ':') return std::nullopt;
    text_.remove_prefix(1);
    const std::size_t minute_at = text_.size();
    const std::optional<int> minute = digits(2);
    if (!minute || minute_at - text_.size() != 2 || before - text_.size() < 4) return std::nullopt;
    const int minutes = *hour * 60 + *minute;
    if (*minute > 59 || minutes > (end ? DAY : DAY - 1)) return std::nullopt;
    return minutes;
  }
  // A day's name glued to what follows ("Satx") is not a day.
  bool at_space_or_dash() const {
    return text_.empty() || is_config_space(text_.front()) || text_.front() == '-' || text_.starts_with(EN_DASH);
  }

 private:
  void skip_space() {
    while (!text_.empty() && is_config_space(text_.front())) text_.remove_prefix(1);
  }
  std::string_view text_;
};

std::string time_text(int minutes) {
  std::string text;
  for (const int part : {minutes / 60, minutes % 60}) {
    if (!text.empty()) text += ':';
    text += static_cast<char>('0' + part / 10);
    text += static_cast<char>('0' + part % 10);
  }
  return text;
}

}  // namespace

std::optional<MaintenanceHours> parse_maintenance_hours(std::string_view text) {
  Reader reader(text);
  MaintenanceHours hours;
  if (const std::optional<int> first = reader.day()) {
    if (!reader.at_space_or_dash()) return std::nullopt;
    int last = *first;
    if (reader.dash()) {
      const std::optional<int> second = reader.day();
      if (!second || !reader.at_space_or_dash()) return std::nullopt;
      last = *second;
    }
    hours.days = 0;
    for (int day = *first;; day = (day + 1) % 7) {
      hours.days |= 1u << day;
      if (day == last) break;
    }
  }
  const std::optional<int> start = reader.time(false);
  if (!start || !reader.dash()) return std::nullopt;
  const std::optional<int> end = reader.time(true);
  if (!end || !reader.done() || *end == *start) return std::nullopt;
  hours.start = *start;
  hours.end = *end;
  return hours;
}

bool within_maintenance_hours(const MaintenanceHours& hours, LocalTime now) {
  const auto begins_on = [&](int weekday) { return (hours.days >> ((weekday % 7 + 7) % 7)) & 1u; };
  if (hours.start < hours.end) return begins_on(now.weekday) && now.minutes >= hours.start && now.minutes < hours.end;
  // Past midnight: the evening's part begins today, the morning's began yesterday.
  if (now.minutes >= hours.start) return begins_on(now.weekday);
  return now.minutes < hours.end && begins_on(now.weekday - 1);
}

std::string maintenance_hours_text(const MaintenanceHours& hours) {
  std::string text;
  if (hours.days != 0x7F) {
    // The days as one range: its first day is the one whose day before is not among them.
    int first = 0;
    while (!((hours.days >> first) & 1u) || ((hours.days >> ((first + 6) % 7)) & 1u)) {
      if (++first == 7) break;
    }
    int last = first;
    while (((hours.days >> ((last + 1) % 7)) & 1u) && (last + 1) % 7 != first) last = (last + 1) % 7;
    text += DAY_NAMES[first];
    if (last != first) (text += EN_DASH) += DAY_NAMES[last];
    text += ' ';
  }
  (text += time_text(hours.start)) += EN_DASH;
  return text += time_text(hours.end);
}

}  // namespace marquell
