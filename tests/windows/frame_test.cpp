#include "widget_fixture.h"

namespace marquell {
namespace {

class FrameTest : public MarquellTest {
 protected:
  const FrameWindow& only_frame() const {
    EXPECT_EQ(widget->frames().size(), 1u);  // the test display has one monitor
    return *widget->frames().front();
  }
};

TEST_F(FrameTest, ThePolicyPutsAFrameOnEveryMonitorThatTakesNothing) {
  platform.set_policy(RegistryHive::local_machine, "Frame", std::uint32_t{4});
  start();
  const FrameWindow& frame = only_frame();
  RECT bounds{};
  GetWindowRect(frame.hwnd(), &bounds);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(frame.look(), (FrameLook{4, RGB(0x00, 0xff, 0xff), RGB(0x10, 0x13, 0x17), L"WS-01 \u00b7 Computer"}));

  // Above other windows, never active, clicked through, not in Alt+Tab or the taskbar.
  const LONG_PTR ex_style = GetWindowLongPtrW(frame.hwnd(), GWL_EXSTYLE);
  for (const LONG_PTR flag : std::initializer_list<LONG_PTR>{WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE,
                                                            WS_EX_TRANSPARENT, WS_EX_LAYERED}) {
    EXPECT_TRUE(ex_style & flag) << std::hex << flag;
  }
  EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
  EXPECT_FALSE(GetWindow(frame.hwnd(), GW_OWNER));
  EXPECT_EQ(SendMessageW(frame.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(2, 300)), HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(frame.hwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame.hwnd()), 0), MA_NOACTIVATE);
  EXPECT_NE(GetForegroundWindow(), frame.hwnd());
  EXPECT_FALSE(IsWindowEnabled(frame.hwnd()) && GetFocus() == frame.hwnd());
  // Only the bands and the tab belong to the window: the monitor's middle is not its own.
  RECT shape{};
  ASSERT_NE(GetWindowRgnBox(frame.hwnd(), &shape), ERROR);
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(frame.hwnd(), region);
  EXPECT_TRUE(PtInRegion(region, 1, 500));
  EXPECT_FALSE(PtInRegion(region, 500, 500));
  DeleteObject(region);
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
  EXPECT_EQ(widget->frames().size(), 1u);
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
