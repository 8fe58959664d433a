#include <gtest/gtest.h>

#include <vector>

#include "layout/placement.h"
#include "power/power_action.h"

namespace marquell {
namespace {

TEST(Placement, StandsAtTheBottomRightOrWhereItWasDroppedButStaysOnScreen) {
  const ScreenRect screen{0, 0, 1920, 1080};
  const WindowSize plaque{292, 154};
  struct Case {
    CustomPosition saved;
    ScreenPoint expected;
  };
  const Case cases[] = {
      {{}, {1608, 866}},
      {{true, std::nullopt, std::nullopt}, {1608, 866}},
      {{false, 100, 100}, {1608, 866}},
      {{true, 100, 200}, {100, 200}},
      {{true, 5000, 5000}, {1628, 878}},
      {{true, -50, 10}, {0, 10}},
      {{true, 10, 1000}, {10, 878}},  // out of the bottom 48 pixels
      {{true, INT64_MIN, INT64_MAX}, {0, 878}},
  };
  for (const auto& c : cases) EXPECT_EQ(place_window(screen, plaque, c.saved, 96), c.expected);
}

TEST(Placement, KeepInsideMovesAWindowOnlyAsFarAsItMust) {
  const ScreenRect work{0, 0, 1920, 1040};
  struct Case {
    ScreenPoint point;
    WindowSize size;
    ScreenPoint expected;
  };
  const Case cases[] = {
      {{100, 200}, {334, 500}, {100, 200}},
      {{1608, 866}, {334, 500}, {1586, 540}},
      {{-10, -10}, {334, 500}, {0, 0}},
      {{1608, 700}, {334, 1040}, {1586, 0}},   // as tall as the work area
      {{1608, 700}, {334, 1200}, {1586, 0}},   // taller: its top stays inside
      {{1608, 700}, {2400, 300}, {0, 700}},
  };
  for (const Case& c : cases) EXPECT_EQ(keep_inside(work, c.point, c.size), c.expected);
  EXPECT_EQ(keep_inside({1920, -200, 3200, 824}, {1900, 900}, {300, 400}), (ScreenPoint{1920, 424}));
}

TEST(Placement, ScalesItsMarginsAndKeepsToItsOwnMonitor) {
  // 144 DPI: a 438 x 231 plaque, margins of 30, 90 and 72.
  EXPECT_EQ(place_window({0, 0, 1920, 1080}, {438, 231}, {}, 144), (ScreenPoint{1452, 759}));
  EXPECT_EQ(place_window({0, 0, 1920, 1080}, {438, 231}, {true, 1900, 1000}, 144), (ScreenPoint{1482, 777}));
  // A second monitor to the right, and one above the primary with negative coordinates.
  EXPECT_EQ(place_window({1920, 0, 3200, 1024}, {292, 154}, {true, 2000, 300}, 96), (ScreenPoint{2000, 300}));
  EXPECT_EQ(place_window({1920, 0, 3200, 1024}, {292, 154}, {true, 1900, 5000}, 96), (ScreenPoint{1920, 822}));
  EXPECT_EQ(place_window({-200, -1080, 1720, 0}, {292, 154}, {true, -500, -2000}, 96), (ScreenPoint{-200, -1080}));
  // A window larger than its screen keeps to the top-left corner.
  EXPECT_EQ(place_window({0, 0, 200, 100}, {292, 154}, {}, 96), (ScreenPoint{0, 0}));
}

TEST(SettingsPlacement, AboveThePlaqueElseBesideItElseBelowAlwaysInsideTheWorkArea) {
  const ScreenRect work{0, 0, 1920, 1040};  // a taskbar of 40 at the bottom
  const WindowSize settings{400, 260};
  struct Case {
    const char* what;
    ScreenRect work_area;
    ScreenRect plaque;
    WindowSize size;
    std::int64_t gap;
    ScreenPoint expected;
  };
  const Case cases[] = {
      {"default place: above, right edges lined up", work, {1608, 866, 1900, 1020}, settings, 8, {1500, 598}},
      {"top left: no room above, to the right", work, {0, 0, 292, 154}, settings, 8, {300, 0}},
      {"top right: no room above, to the left", work, {1628, 0, 1920, 154}, settings, 8, {1220, 0}},
      {"left edge, low: above, left edges lined up", work, {0, 700, 292, 854}, settings, 8, {0, 432}},
      {"right of the middle, top: to the left, tops lined up", work, {1000, 100, 1292, 254}, settings, 8, {592, 100}},
      {"just room above", work, {700, 268, 992, 422}, settings, 8, {700, 0}},
      {"one pixel short above: beside", work, {700, 267, 992, 421}, settings, 8, {1000, 267}},
      {"a plaque as wide as its monitor: below", {0, 0, 800, 600}, {0, 0, 800, 154}, settings, 8, {0, 162}},
      {"no room anywhere: above, pushed inside", {0, 0, 500, 300}, {0, 100, 500, 254}, settings, 8, {0, 0}},
      {"larger than the work area: top-left corner inside", {0, 0, 300, 200}, {0, 0, 100, 50}, settings, 8, {0, 0}},
      {"a plaque dropped partly off: lined up as far as the edge", work, {1800, 900, 2092, 1054}, settings, 8,
       {1520, 632}},
      {"144 DPI at its default place", work, {1452, 759, 1890, 990}, {600, 390}, 12, {1290, 357}},
      {"a monitor left of the primary", {-1920, 0, 0, 1040}, {-300, 800, -8, 954}, settings, 8, {-408, 532}},
      {"a monitor above the primary, work area off its top", {0, -1000, 1600, -40}, {0, -1000, 292, -846}, settings,
       8, {300, -1000}},
  };
  for (const Case& c : cases) {
    const ScreenPoint placed = place_beside(c.work_area, c.plaque, c.size, c.gap);
    EXPECT_EQ(placed, c.expected) << c.what << ": " << placed.x << ", " << placed.y;
  }
}

TEST(PowerCommand, NamesItsArgumentsAndCountsInSeconds) {
  EXPECT_EQ(traits_of(PowerAction::shutdown).arguments, "/s /t 0");
  EXPECT_EQ(traits_of(PowerAction::restart).arguments, "/r /t 0");
  EXPECT_EQ(countdown_text(ENGLISH, 30), "30 seconds");
  EXPECT_EQ(countdown_text(ENGLISH, 2), "2 seconds");
  EXPECT_EQ(countdown_text(ENGLISH, 1), "1 second");
  EXPECT_EQ(countdown_text(ENGLISH, 0), "0 seconds");
}

TEST(PowerCommand, AnnouncesTheStartTenAndTheLastFiveCounts) {
  const auto announced = [](std::int64_t start) {
    std::vector<std::int64_t> counts;
    for (std::int64_t n = start; n >= 0; --n) {
      if (is_announced_count(n, start)) counts.push_back(n);
    }
    return counts;
  };
  EXPECT_EQ(announced(30), (std::vector<std::int64_t>{30, 10, 5, 4, 3, 2, 1}));
  EXPECT_EQ(announced(10), (std::vector<std::int64_t>{10, 5, 4, 3, 2, 1}));
  EXPECT_EQ(announced(7), (std::vector<std::int64_t>{7, 5, 4, 3, 2, 1}));
  EXPECT_EQ(announced(3), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(announced(1), (std::vector<std::int64_t>{1}));
}

}  // namespace
}  // namespace marquell
