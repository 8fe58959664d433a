#pragma once
// Where the widget's window goes on its screen. Sizes and margins are pixels at `dpi`; the
// margins are 20 from the right, 60 from the bottom and, for any position, 48 kept free at the
// bottom (the taskbar's usual place), all at 96 DPI.

#include <cstdint>

#include "config/machine_config.h"

namespace marquell {

struct ScreenRect {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenPoint {
  std::int64_t x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct WindowSize {
  std::int64_t width = 0, height = 0;
};

// The saved position when it is enabled and complete.
std::optional<ScreenPoint> saved_window_position(const CustomPosition& position);

// The top-left corner for a window of `size` on `screen`: the saved position or the default
// corner, kept inside the screen and out of its bottom margin.
ScreenPoint place_window(const ScreenRect& screen, WindowSize size, const CustomPosition& saved, int dpi);

// `point` moved as little as needed for a window of `size` there to lie inside `area`; one larger
// than the area keeps its top-left corner inside.
ScreenPoint keep_inside(const ScreenRect& area, ScreenPoint point, WindowSize size);

// The top-left corner for a window of `size` next to `anchor` (the plaque), `gap` apart, wholly
// inside `work_area`: above the anchor, else beside it (first on the side toward the work area's
// middle), else below it; lined up with the anchor's edge nearer that middle. Where no side has
// room, above it as far as the work area allows, its top-left corner always inside.
ScreenPoint place_beside(const ScreenRect& work_area, const ScreenRect& anchor, WindowSize size, std::int64_t gap);

}  // namespace marquell
