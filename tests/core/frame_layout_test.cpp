#include <gtest/gtest.h>

#include "layout/frame_layout.h"

namespace marquell {
namespace {

TEST(FrameLayout, BandsAlongEveryEdgeAndATabAtTheMiddleOfTheTop) {
  const FrameLayout frame = layout_frame(96, {1920, 1080}, 4, {120, 15});
  EXPECT_EQ(frame.bands[0], (Box{0, 0, 1920, 4}));
  EXPECT_EQ(frame.bands[1], (Box{0, 1076, 1920, 1080}));
  EXPECT_EQ(frame.bands[2], (Box{0, 0, 4, 1080}));
  EXPECT_EQ(frame.bands[3], (Box{1916, 0, 1920, 1080}));
  EXPECT_EQ(frame.tab, (Box{892, 0, 1028, 4 + 2 + 15 + 2}));
  EXPECT_EQ(frame.tab_text, (Box{900, 6, 1020, 21}));
}

TEST(FrameLayout, ScalesWithTheMonitorAndKeepsItsTabOnIt) {
  struct Case {
    const char* what;
    int dpi;
    Extent monitor;
    int width;
    Extent text;
    int band;
    Box tab;
  };
  const Case cases[] = {
      {"144 DPI: half as wide again", 144, {2880, 1620}, 4, {180, 22}, 6, {1338, 0, 1542, 6 + 3 + 22 + 3}},
      {"the widest", 96, {1920, 1080}, 16, {120, 15}, 16, {892, 0, 1028, 16 + 19}},
      {"beyond the widest: the widest", 96, {1920, 1080}, 40, {120, 15}, 16, {892, 0, 1028, 16 + 19}},
      {"1 at 96 DPI on a small monitor", 96, {640, 480}, 1, {120, 15}, 1, {252, 0, 388, 1 + 19}},
      {"a text wider than the monitor is cut", 96, {300, 200}, 4, {1000, 15}, 4, {8, 0, 292, 4 + 19}},
  };
  for (const Case& c : cases) {
    const FrameLayout frame = layout_frame(c.dpi, c.monitor, c.width, c.text);
    EXPECT_EQ(frame.bands[0].height(), c.band) << c.what;
    EXPECT_EQ(frame.bands[3].width(), c.band) << c.what;
    EXPECT_EQ(frame.tab, c.tab) << c.what << ": " << frame.tab.left << ", " << frame.tab.right << ", "
                                << frame.tab.bottom;
    EXPECT_GE(frame.tab.left, 0) << c.what;
    EXPECT_LE(frame.tab.right, c.monitor.width) << c.what;
  }
}

TEST(FrameLayout, OneWindowPerEdgeCoversEveryBandAndTheTabAndLittleMore) {
  for (const int width : {1, 4, 16}) {
    const FrameLayout frame = layout_frame(96, {1920, 1080}, width, {120, 15});
    EXPECT_EQ(frame_piece(frame, FrameEdge::top), (Box{0, 0, 1920, frame.tab.bottom})) << width;
    EXPECT_EQ(frame_piece(frame, FrameEdge::bottom), frame.bands[1]) << width;
    EXPECT_EQ(frame_piece(frame, FrameEdge::left), (Box{0, width, width, 1080 - width})) << width;
    EXPECT_EQ(frame_piece(frame, FrameEdge::right), (Box{1920 - width, width, 1920, 1080 - width})) << width;
    // At 32 bits a pixel, the four surfaces of a 1080p monitor stay well under a megabyte.
    long pixels = 0;
    for (const FrameEdge edge : FRAME_EDGES) {
      const Box piece = frame_piece(frame, edge);
      pixels += static_cast<long>(piece.width()) * piece.height();
    }
    EXPECT_LT(pixels * 4, 1'000'000) << width;
  }
}

}  // namespace
}  // namespace marquell
