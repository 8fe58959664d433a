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

// The frame is drawn by one window per edge, each no larger than what it shows, so that no window
// holds a surface of the whole monitor: the top one holds the top band and the tab hanging from it,
// the side ones the bands between the top and the bottom.
enum class FrameEdge { top, bottom, left, right };
inline constexpr FrameEdge FRAME_EDGES[] = {FrameEdge::top, FrameEdge::bottom, FrameEdge::left, FrameEdge::right};

// The part of the monitor that the window of `edge` covers, relative to the monitor's top-left.
Box frame_piece(const FrameLayout& layout, FrameEdge edge);

}  // namespace marquell
