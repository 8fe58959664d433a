#pragma once
// The maintenance hours of the policy value RestartHours: one range of local time, "22:00-06:00",
// which may pass midnight, optionally on some days of the week only, "Sat-Sun 00:00-24:00". A
// range on given days begins on those days: "Fri 22:00-06:00" holds until Saturday 06:00.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace marquell {

struct MaintenanceHours {
  // Minutes since midnight: `start` from 0 to 1439, `end` from 0 to 1440 (24:00), never equal.
  int start = 0;
  int end = 0;
  // The days a range may begin on, bit 0 Sunday to bit 6 Saturday; all of them without days.
  unsigned days = 0x7F;
  friend bool operator==(const MaintenanceHours&, const MaintenanceHours&) = default;
};

// The hours `text` gives: "HH:MM-HH:MM", hours of one or two digits and 24:00 only as an end, an
// en dash in place of a hyphen, white space around the parts, and before them one day or a range
// of days by their English three-letter names in any case ("Sat-Sun", "mon"). None for anything
// else, equal ends included (00:00-24:00 is the whole day).
std::optional<MaintenanceHours> parse_maintenance_hours(std::string_view text);

// Whether `now` lies within the hours: from the start (inclusive) to the end (exclusive).
bool within_maintenance_hours(const MaintenanceHours& hours, LocalTime now);

// "22:00–06:00", "Sat–Sun 00:00–24:00": as the warning and the reason Windows shows name them;
// `day_names`: the seven days' short names from Sunday on, separated by spaces.
std::string maintenance_hours_text(const MaintenanceHours& hours,
                                   std::string_view day_names = "Sun Mon Tue Wed Thu Fri Sat");

}  // namespace marquell
