#include "layout/monitors.h"

#include <algorithm>
#include <cstdlib>

namespace marquell {
namespace {

// Far enough for any desktop, near enough that sums and products of coordinates stay in 64 bits.
constexpr std::int64_t COORDINATE_LIMIT = std::int64_t{1} << 30;

std::int64_t bounded(std::int64_t v) { return std::clamp(v, -COORDINATE_LIMIT, COORDINATE_LIMIT); }

std::int64_t overlap(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The gap between two rectangles, squared; 0 where they touch or overlap.
std::int64_t distance_squared(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t dx = std::max<std::int64_t>({0, b.left - a.right, a.left - b.right});
  const std::int64_t dy = std::max<std::int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

ScreenRect at(ScreenPoint corner, WindowSize size) {
  const std::int64_t x = bounded(corner.x), y = bounded(corner.y);
  return {x, y, x + size.width, y + size.height};
}

}  // namespace

std::size_t monitor_of(const Monitors& monitors, const ScreenRect& window) {
  const ScreenRect bounded_window{bounded(window.left), bounded(window.top), bounded(window.right),
                                  bounded(window.bottom)};
  std::size_t best = 0;
  std::int64_t best_overlap = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::int64_t part = overlap(monitors[i].area, bounded_window);
    if (part > best_overlap) {
      best = i;
      best_overlap = part;
    }
  }
  if (best_overlap > 0 || monitors.empty()) return best;
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    if (distance_squared(monitors[i].area, bounded_window) < distance_squared(monitors[best].area, bounded_window)) {
      best = i;
    }
  }
  return best;
}

ScreenRect plaque_rect(const Monitors& monitors, const CustomPosition& saved, WindowSize plaque, int dpi) {
  if (const auto position = saved_window_position(saved)) return at(*position, plaque);
  const ScreenRect primary = monitors.empty() ? ScreenRect{} : monitors.front().area;
  return at(place_window(primary, plaque, saved, dpi), plaque);
}

std::size_t plaque_monitor(const Monitors& monitors, const CustomPosition& saved, WindowSize plaque, int dpi) {
  return monitor_of(monitors, plaque_rect(monitors, saved, plaque, dpi));
}

bool monitor_remains(const Monitors& monitors, const Monitor& monitor) {
  return std::ranges::find(monitors, monitor) != monitors.end();
}

bool lost_its_monitor(const Monitors& before, const Monitors& now, const ScreenRect& window) {
  if (now.empty()) return false;
  if (overlap(now[monitor_of(now, window)].area, window) == 0) return true;
  return !before.empty() && !monitor_remains(now, before[monitor_of(before, window)]);
}

ScreenRect settle_on_monitor(const Monitors& monitors, std::size_t monitor, ScreenPoint suggested, WindowSize size) {
  const ScreenRect start = at(suggested, size);
  if (monitor >= monitors.size() || monitor_of(monitors, start) == monitor) return start;
  // Wholly inside the monitor (its top-left corner inside when larger) the window is surely there;
  // the least part of the way toward that which is enough, found by halving.
  const ScreenRect& area = monitors[monitor].area;
  const ScreenPoint inside = keep_inside(area, {start.left, start.top}, size);
  const auto step = [&](std::int64_t moved, std::int64_t whole) {
    const std::int64_t dx = inside.x - start.left, dy = inside.y - start.top;
    return at({start.left + dx * moved / whole, start.top + dy * moved / whole}, size);
  };
  const std::int64_t whole = std::max<std::int64_t>({1, std::abs(inside.x - start.left), std::abs(inside.y - start.top)});
  std::int64_t low = 0, high = whole;  // not enough at `low`, enough at `high`
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    (monitor_of(monitors, step(middle, whole)) == monitor ? high : low) = middle;
  }
  return step(high, whole);
}

}  // namespace marquell
