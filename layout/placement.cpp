#include "layout/placement.h"

#include <algorithm>

#include "layout/scale.h"

namespace marquell {
namespace {

// `start` moved as little as needed for `length` from it to end by `high`, but not before `low`.
std::int64_t within(std::int64_t start, std::int64_t length, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

std::optional<ScreenPoint> saved_window_position(const CustomPosition& position) {
  if (!position.enabled || !position.x || !position.y) return std::nullopt;
  return ScreenPoint{*position.x, *position.y};
}

ScreenPoint place_window(const ScreenRect& screen, WindowSize size, const CustomPosition& saved, int dpi) {
  const auto px = [dpi](std::int64_t pixels) { return scale(pixels, dpi); };
  ScreenPoint point{screen.right - size.width - px(20), screen.bottom - size.height - px(60)};
  if (const auto position = saved_window_position(saved)) point = *position;
  return {within(point.x, size.width, screen.left, screen.right),
          within(point.y, size.height + px(48), screen.top, screen.bottom)};
}

ScreenPoint keep_inside(const ScreenRect& area, ScreenPoint point, WindowSize size) {
  return {within(point.x, size.width, area.left, area.right), within(point.y, size.height, area.top, area.bottom)};
}

ScreenPoint place_beside(const ScreenRect& work_area, const ScreenRect& anchor, WindowSize size, std::int64_t gap) {
  // Inside where it fits; a window larger than the work area keeps its top-left corner inside.
  const auto inside_x = [&](std::int64_t x) { return within(x, size.width, work_area.left, work_area.right); };
  const auto inside_y = [&](std::int64_t y) { return within(y, size.height, work_area.top, work_area.bottom); };
  const auto fits = [&](ScreenPoint p) {
    return p.x >= work_area.left && p.y >= work_area.top && p.x + size.width <= work_area.right &&
           p.y + size.height <= work_area.bottom;
  };
  const bool right_half = anchor.left + anchor.right > work_area.left + work_area.right;
  const bool lower_half = anchor.top + anchor.bottom > work_area.top + work_area.bottom;
  const std::int64_t x_along = inside_x(right_half ? anchor.right - size.width : anchor.left);
  const std::int64_t y_along = inside_y(lower_half ? anchor.bottom - size.height : anchor.top);
  const ScreenPoint above{x_along, anchor.top - gap - size.height};
  const ScreenPoint right{anchor.right + gap, y_along};
  const ScreenPoint left{anchor.left - gap - size.width, y_along};
  const ScreenPoint below{x_along, anchor.bottom + gap};
  for (const ScreenPoint candidate : {above, right_half ? left : right, right_half ? right : left, below}) {
    if (fits(candidate)) return candidate;
  }
  return {x_along, inside_y(above.y)};
}

}  // namespace marquell
