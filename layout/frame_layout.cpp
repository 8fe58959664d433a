#include "layout/frame_layout.h"

#include <algorithm>

#include "layout/scale.h"

namespace marquell {

FrameLayout layout_frame(int dpi, Extent monitor, int width, Extent text) {
  const int band = std::max(1, scale(std::clamp(width, 1, MAX_FRAME_WIDTH), dpi));
  const int w = monitor.width, h = monitor.height;
  FrameLayout layout;
  layout.bands = {{{0, 0, w, band}, {0, h - band, w, h}, {0, 0, band, h}, {w - band, 0, w, h}}};
  const int pad_x = scale(8, dpi), pad_y = scale(2, dpi);
  // The tab keeps clear of the side bands.
  const int text_width = std::max(0, std::min(text.width, w - 4 * band - 2 * pad_x));
  const int tab_width = text_width + 2 * pad_x;
  const int left = (w - tab_width) / 2;
  layout.tab = {left, 0, left + tab_width, band + pad_y + text.height + pad_y};
  layout.tab_text = {left + pad_x, band + pad_y, left + pad_x + text_width, band + pad_y + text.height};
  return layout;
}

Box frame_piece(const FrameLayout& layout, FrameEdge edge) {
  const Box& top = layout.bands[0];
  const Box& bottom = layout.bands[1];
  switch (edge) {
    case FrameEdge::top:
      return {top.left, top.top, top.right, std::max(top.bottom, layout.tab.bottom)};
    case FrameEdge::bottom:
      return bottom;
    case FrameEdge::left:
      return {layout.bands[2].left, top.bottom, layout.bands[2].right, bottom.top};
    case FrameEdge::right:
      break;
  }
  return {layout.bands[3].left, top.bottom, layout.bands[3].right, bottom.top};
}

}  // namespace marquell
