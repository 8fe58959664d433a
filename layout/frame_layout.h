#pragma once
// The environment frame along a monitor's edges: four bands and a tab at the middle of the top
// edge naming the machine. Every result is in pixels at `dpi`, relative to the monitor's top-left.

#include <array>

#include "layout/view_layout.h"

namespace marquell {

// The widest frame an administrator can ask for, at 96 DPI.
inline constexpr int MAX_FRAME_WIDTH = 16;

struct FrameLayout {
  std::array<Box, 4> bands;  // top, bottom, left, right
  Box tab;                   // hanging from the top band
  Box tab_text;
};

// `width` is the frame's width at 96 DPI (1 to 16), `text` the tab text's extent on one line; a tab
// text too wide for the monitor is given the width there is.
FrameLayout layout_frame(int dpi, Extent monitor, int width, Extent text);

}  // namespace marquell
