#include "widget_fixture.h"

namespace marquell {
namespace {

class FrameTest : public MarquellTest {
 protected:
  // The window of the top edge, which names the machine, on the test display's one monitor.
  const FrameWindow& only_frame() const {
    EXPECT_EQ(widget->frames().size(), std::size(FRAME_EDGES));
    return *widget->frames().front();
  }
};

TEST_F(FrameTest, ThePolicyPutsAFrameOnEveryMonitorThatTakesNothing) {
  platform.set_policy(RegistryHive::local_machine, "Frame", std::uint32_t{4});
  start();
  const FrameWindow& frame = only_frame();
  EXPECT_EQ(frame.edge(), FrameEdge::top);
  EXPECT_EQ(frame.look(), (FrameLook{4, RGB(0x00, 0xff, 0xff), RGB(0x10, 0x13, 0x17), L"WS-01 \u00b7 Computer"}));

  // One window per edge, each no larger than its band (the top one's with the tab), together
  // along every edge of the monitor and nowhere in its middle.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const HRGN covered = CreateRectRgn(0, 0, 0, 0);
  long pixels = 0;
  for (const auto& piece : widget->frames()) {
    RECT bounds{};
    GetWindowRect(piece->hwnd(), &bounds);
    pixels += static_cast<long>(bounds.right - bounds.left) * (bounds.bottom - bounds.top);
    const HRGN shape = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(piece->hwnd(), shape) == ERROR) SetRectRgn(shape, 0, 0, bounds.right - bounds.left,
                                                                 bounds.bottom - bounds.top);
    OffsetRgn(shape, bounds.left, bounds.top);
    CombineRgn(covered, covered, shape, RGN_OR);
    DeleteObject(shape);
  }
  for (const POINT point : {POINT{1, height / 2}, POINT{width - 2, height / 2}, POINT{width / 2, 1},
                            POINT{width / 2, height - 2}, POINT{1, 1}, POINT{width - 1, height - 1}}) {
    EXPECT_TRUE(PtInRegion(covered, point.x, point.y)) << point.x << ", " << point.y;
  }
  EXPECT_FALSE(PtInRegion(covered, width / 2, height / 2));
  EXPECT_FALSE(PtInRegion(covered, 10, 40));  // beside the tab, below the top band
  DeleteObject(covered);
  EXPECT_LT(pixels * 4, 1'000'000);  // the surfaces at 32 bits a pixel

  // Above other windows, never active, clicked through, not in Alt+Tab or the taskbar.
  for (const auto& piece : widget->frames()) {
    const LONG_PTR ex_style = GetWindowLongPtrW(piece->hwnd(), GWL_EXSTYLE);
    for (const LONG_PTR flag : std::initializer_list<LONG_PTR>{WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE,
                                                              WS_EX_TRANSPARENT, WS_EX_LAYERED}) {
      EXPECT_TRUE(ex_style & flag) << std::hex << flag;
    }
    EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
    EXPECT_FALSE(GetWindow(piece->hwnd(), GW_OWNER));
    EXPECT_EQ(SendMessageW(piece->hwnd(), WM_NCHITTEST, 0, MAKELPARAM(2, 2)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(piece->hwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(piece->hwnd()), 0),
              MA_NOACTIVATE);
    EXPECT_NE(GetForegroundWindow(), piece->hwnd());
  }
}

TEST_F(FrameTest, FollowsTheRecordTheAccentHighContrastAndThePolicy) {
  platform.set_policy(RegistryHive::local_machine, "Frame", std::uint32_t{16});
  start();
  const FrameWindow* frame = &only_frame();
  edit_config("role", "Build server");
  edit_config("accent_mode", "manual");
  edit_config("accent", "blue");
  clock.advance(10s);
  ASSERT_EQ(&only_frame(), frame);  // the same window, painted anew
  for (const auto& piece : widget->frames()) EXPECT_EQ(piece->look(), frame->look());
  EXPECT_EQ(frame->look(), (FrameLook{16, RGB(0x3b, 0x82, 0xf6), RGB(0xff, 0xff, 0xff), L"WS-01 \u00b7 Build server"}));
  // The tab shows the role as the plaque does: U+202E as a space, not reversing what follows it.
  edit_config("role", "Build \u202Eserver\tnightly");
  clock.advance(10s);
  EXPECT_EQ(frame->look().tab_text, L"WS-01 \u00b7 Build  server nightly");

  platform.high_contrast_on = true;
  SendMessageW(root.hwnd(), WM_SYSCOLORCHANGE, 0, 0);
  pump_messages();
  EXPECT_EQ(frame->look().band, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(frame->look().text, GetSysColor(COLOR_HIGHLIGHTTEXT));

  // A display change keeps it on every monitor; the policy's end takes it away.
  change_the_display(root);
  EXPECT_EQ(widget->frames().size(), std::size(FRAME_EDGES));
  platform.remove_policy(RegistryHive::local_machine, "Frame");
  clock.advance(10s);
  EXPECT_TRUE(widget->frames().empty());
}

TEST_F(FrameTest, AWidthOutsideZeroToSixteenCountsAsNotSet) {
  for (const std::uint32_t width : {0u, 17u}) {
    platform.set_policy(RegistryHive::local_machine, "Frame", width);
    start();
    EXPECT_TRUE(widget->frames().empty()) << width;
    widget.reset();
  }
}

}  // namespace
}  // namespace marquell
