#pragma once
// Which monitor a window belongs to, the one rule for the plaque, the warning, the settings window
// and every display change: the monitor that holds the largest part of it.

#include <cstddef>
#include <vector>

#include "layout/placement.h"
#include "layout/scale.h"

namespace marquell {

struct Monitor {
  ScreenRect area;       // the whole monitor
  ScreenRect work_area;  // less the taskbar and docked bars
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The monitors of the desktop, the primary first.
using Monitors = std::vector<Monitor>;

// The index of the monitor holding the largest part of `window`, or, where it lies on none, the
// nearest one; a tie goes to the earlier monitor. 0 for an empty list.
std::size_t monitor_of(const Monitors& monitors, const ScreenRect& window);

// The plaque's rectangle: `plaque` at the saved position, or at its default corner of the primary
// monitor when no position is saved.
ScreenRect plaque_rect(const Monitors& monitors, const CustomPosition& saved, WindowSize plaque, int dpi);

// The plaque's monitor: the one holding the largest part of the plaque's rectangle.
std::size_t plaque_monitor(const Monitors& monitors, const CustomPosition& saved, WindowSize plaque, int dpi);

// Whether `monitor` is still one of `monitors`, as it was.
bool monitor_remains(const Monitors& monitors, const Monitor& monitor);

// Whether a window at `window` has lost its monitor at a change from `before` to `now`: the one it
// stood on is gone, or no part of it is on any monitor now.
bool lost_its_monitor(const Monitors& before, const Monitors& now, const ScreenRect& window);

// Where a window dragged across into a monitor of another scale goes once it is built for that
// scale: at the suggested rectangle's top-left corner with its new `size`, moved toward
// `monitor` (the one it was dragged into) only as far as it takes for the largest part of it to be
// there, so that the new size cannot send it back to the scale it came from.
ScreenRect settle_on_monitor(const Monitors& monitors, std::size_t monitor, ScreenPoint suggested, WindowSize size);

}  // namespace marquell
