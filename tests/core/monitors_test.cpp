#include <gtest/gtest.h>

#include "layout/monitors.h"

namespace marquell {
namespace {

Monitor monitor(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return {{left, top, right, bottom}, {left, top, right, bottom - 40}};
}

// The primary first, as the desktop lists them.
const Monitors SIDE_BY_SIDE{monitor(0, 0, 1920, 1080), monitor(1920, 0, 3840, 1080)};
const Monitors BELOW{monitor(0, 0, 1920, 1080), monitor(0, 1080, 1920, 2160)};
const Monitors PRIMARY_ON_THE_RIGHT{monitor(0, 0, 1920, 1080), monitor(-1920, 0, 0, 1080)};
const Monitors SECOND_REMOVED{monitor(0, 0, 1920, 1080)};
const WindowSize PLAQUE{292, 154};

TEST(MonitorRule, TheMonitorHoldingTheLargestPartOfThePlaque) {
  struct Case {
    const char* what;
    const Monitors& monitors;
    CustomPosition saved;
    std::size_t expected;
  };
  const Case cases[] = {
      {"no saved position: the primary", SIDE_BY_SIDE, {}, 0},
      {"wholly on the second", SIDE_BY_SIDE, {true, 2500, 300}, 1},
      {"corner on the primary, 272 of 292 on the second", SIDE_BY_SIDE, {true, 1900, 300}, 1},
      {"corner on the primary, most of it there", SIDE_BY_SIDE, {true, 1700, 300}, 0},
      {"half and half: the primary", SIDE_BY_SIDE, {true, 1774, 300}, 0},
      {"one pixel more on the second", SIDE_BY_SIDE, {true, 1775, 300}, 1},
      {"corner on the second, most on the primary", SIDE_BY_SIDE, {true, 1921 - 292 + 100, 300}, 0},
      {"straddling downward onto the second below", BELOW, {true, 400, 1060}, 1},
      {"straddling upward onto the primary", BELOW, {true, 400, 1000}, 0},
      {"negative coordinates: on the second at the left", PRIMARY_ON_THE_RIGHT, {true, -1000, 300}, 1},
      {"negative coordinates: straddling, most on the left", PRIMARY_ON_THE_RIGHT, {true, -272, 300}, 1},
      {"negative coordinates: straddling, most on the primary", PRIMARY_ON_THE_RIGHT, {true, -20, 300}, 0},
      {"on no monitor, right of both: the nearest", SIDE_BY_SIDE, {true, 5000, 300}, 1},
      {"on no monitor, far up and left: the nearest", SIDE_BY_SIDE, {true, -5000, -5000}, 0},
      {"the second removed: onto the primary", SECOND_REMOVED, {true, 2500, 300}, 0},
      {"beyond any coordinate", SIDE_BY_SIDE, {true, INT64_MAX, INT64_MIN}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(plaque_monitor(c.monitors, c.saved, PLAQUE, 96), c.expected) << c.what;
}

TEST(MonitorRule, PlacesThePlaqueAndTheWarningOnThePlaquesMonitor) {
  // The plaque dropped across the edge stays on the second; the warning opens there, at any size.
  const CustomPosition straddling{true, 1900, 300};
  const Monitor& second = SIDE_BY_SIDE[plaque_monitor(SIDE_BY_SIDE, straddling, PLAQUE, 96)];
  EXPECT_EQ(place_window(second.area, PLAQUE, straddling, 96), (ScreenPoint{1920, 300}));
  EXPECT_EQ(place_window(second.area, {420, 330}, straddling, 96), (ScreenPoint{1920, 300}));
  // Gone with its monitor, it comes onto the primary and keeps its record for the monitor's return.
  const Monitor& primary = SECOND_REMOVED[plaque_monitor(SECOND_REMOVED, {true, 2500, 300}, PLAQUE, 96)];
  EXPECT_EQ(place_window(primary.area, PLAQUE, {true, 2500, 300}, 96), (ScreenPoint{1628, 300}));
  // The default corner at another scale is measured at that scale's size.
  EXPECT_EQ(plaque_rect(SIDE_BY_SIDE, {}, {438, 231}, 144), (ScreenRect{1452, 759, 1890, 990}));
}

TEST(MonitorRule, AWindowLosesItsMonitorWhenItGoesOrChangesOrItStandsOnNone) {
  EXPECT_TRUE(monitor_remains(SIDE_BY_SIDE, SIDE_BY_SIDE[1]));
  EXPECT_FALSE(monitor_remains(SECOND_REMOVED, SIDE_BY_SIDE[1]));
  EXPECT_FALSE(monitor_remains(SIDE_BY_SIDE, monitor(1920, 0, 3200, 1024)));  // another mode

  const ScreenRect on_second{2500, 300, 2900, 560}, on_primary{500, 300, 900, 560};
  EXPECT_TRUE(lost_its_monitor(SIDE_BY_SIDE, SECOND_REMOVED, on_second));
  EXPECT_FALSE(lost_its_monitor(SIDE_BY_SIDE, SECOND_REMOVED, on_primary));
  EXPECT_FALSE(lost_its_monitor(SECOND_REMOVED, SIDE_BY_SIDE, on_second));  // a monitor added under it
  EXPECT_TRUE(lost_its_monitor(SIDE_BY_SIDE, SIDE_BY_SIDE, {5000, 300, 5400, 560}));  // moved off every one
  EXPECT_FALSE(lost_its_monitor(SIDE_BY_SIDE, SIDE_BY_SIDE, {1800, 300, 2200, 560}));  // across the edge
}

TEST(ScaleChangeDuringDrag, TheNewSizeNeverSendsTheWindowBack) {
  struct Case {
    const char* what;
    const Monitors& monitors;
    std::size_t into;
    ScreenPoint suggested;
    WindowSize size;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"into the right one, grown, still mostly there", SIDE_BY_SIDE, 1, {1760, 300}, {438, 231},
       {1760, 300, 2198, 531}},
      {"into the right one, grown mostly back: moved just past the middle", SIDE_BY_SIDE, 1, {1700, 300}, {438, 231},
       {1702, 300, 2140, 531}},
      {"into the left one, shrunk mostly back: moved to the middle, a tie going to the primary", SIDE_BY_SIDE, 0, {1800, 300}, {292, 154},
       {1774, 300, 2066, 454}},
      {"into the one below, grown mostly back", BELOW, 1, {400, 900}, {438, 231}, {400, 965, 838, 1196}},
      {"into the left one at negative coordinates", PRIMARY_ON_THE_RIGHT, 1, {-200, 300}, {438, 231},
       {-220, 300, 218, 531}},
      {"onto a monitor that went away: as suggested", SECOND_REMOVED, 1, {1700, 300}, {438, 231},
       {1700, 300, 2138, 531}},
  };
  for (const Case& c : cases) {
    const ScreenRect settled = settle_on_monitor(c.monitors, c.into, c.suggested, c.size);
    EXPECT_EQ(settled, c.expected) << c.what << ": " << settled.left << ", " << settled.top;
    if (c.into < c.monitors.size()) EXPECT_EQ(monitor_of(c.monitors, settled), c.into) << c.what;
  }
}

TEST(ScaleChangeDuringDrag, DraggingOverTheEdgeChangesTheScaleOnceEachWay) {
  // Monitors at 96 and 144 DPI side by side; the window is dragged one pixel at a time across the
  // edge and back, the pointer 250 pixels into the plaque (past its middle, where scaling around
  // the pointer alone would move it back over the edge).
  const int dpis[] = {96, 144};
  int dpi = 96;
  int changes = 0;
  std::int64_t offset = 250;
  const auto size = [&] { return WindowSize{scale(292, dpi), scale(154, dpi)}; };
  ScreenRect window{0, 300, 0, 0};
  const auto walk = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t pointer = from; pointer != to; pointer += from < to ? 1 : -1) {
      window = {pointer - offset, 300, pointer - offset + size().width, 300 + size().height};
      const std::size_t monitor = monitor_of(SIDE_BY_SIDE, window);
      if (dpis[monitor] == dpi) continue;
      // The system suggests the window scaled around the pointer.
      const int old_dpi = dpi;
      dpi = dpis[monitor];
      ++changes;
      const std::int64_t scaled_offset = offset * dpi / old_dpi;
      window = settle_on_monitor(SIDE_BY_SIDE, monitor, {pointer - scaled_offset, 300}, size());
      offset = pointer - window.left;
      ASSERT_EQ(monitor_of(SIDE_BY_SIDE, window), monitor) << "at " << pointer;
    }
  };
  walk(1500, 2600);
  EXPECT_EQ(dpi, 144);
  walk(2600, 1200);
  EXPECT_EQ(dpi, 96);
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace marquell
