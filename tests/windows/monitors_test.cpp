#include "widget_fixture.h"

namespace marquell {
namespace {

// The system tells the window its monitor's scale changed, with where it would have it.
void change_the_scale(const RootWindow& root, int dpi, RECT suggested) {
  SendMessageW(root.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  pump_messages();
}

RECT bounds_of(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  return bounds;
}

using MonitorsTest = MarquellTest;

TEST_F(MonitorsTest, ANewScaleRebuildsThePlaqueForItAndPlacesItOnItsMonitor) {
  start();
  change_the_scale(root, 144, {0, 0, 438, 231});
  const RECT bounds = bounds_of(root.hwnd());
  EXPECT_EQ(root.dpi(), 144);
  EXPECT_EQ(bounds.right - bounds.left, 438);
  EXPECT_EQ(bounds.bottom - bounds.top, 231);
  EXPECT_EQ(bounds.left, 1920 - 438 - 30);  // the default corner, its margins scaled too
  EXPECT_EQ(bounds.top, 1080 - 231 - 90);
}

TEST_F(MonitorsTest, ANewScaleDuringADragTakesTheSuggestedPlaceAndKeepsThePointerThere) {
  start();
  const RECT before = bounds_of(root.hwnd());
  SetCursorPos(before.left + 250, before.top + 50);
  pump_messages();  // the move the system makes of it, with no button held, before the press
  SendMessageW(root.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ASSERT_TRUE(root.dragging());
  // Scaled around the pointer, as the system suggests it.
  const RECT suggested{before.left + 250 - 375, before.top + 50 - 75, before.left + 250 - 375 + 438,
                       before.top + 50 - 75 + 231};
  change_the_scale(root, 144, suggested);
  RECT bounds = bounds_of(root.hwnd());
  EXPECT_EQ(bounds.left, suggested.left);
  EXPECT_EQ(bounds.top, suggested.top);
  EXPECT_EQ(bounds.right - bounds.left, 438);

  // The next move carries the window with the pointer, without a jump.
  SetCursorPos(before.left + 240, before.top + 60);
  SendMessageW(root.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, 0);
  bounds = bounds_of(root.hwnd());
  EXPECT_EQ(bounds.left, suggested.left - 10);
  EXPECT_EQ(bounds.top, suggested.top + 10);
  SendMessageW(root.hwnd(), WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(saved_record().custom_position, (CustomPosition{true, bounds.left, bounds.top}));
}

TEST_F(MonitorsTest, ASettingsWindowLeftOnNoMonitorComesBackBesideThePlaque) {
  start();
  click(widget->main_view()->settings_button());
  SettingsWindow* settings = widget->settings_window();
  ASSERT_TRUE(settings);
  const RECT placed = bounds_of(settings->hwnd());
  SetWindowPos(settings->hwnd(), nullptr, 5000, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  change_the_display(root);
  ASSERT_EQ(widget->settings_window(), settings);
  const RECT back = bounds_of(settings->hwnd());
  EXPECT_EQ(back.left, placed.left);
  EXPECT_EQ(back.top, placed.top);

  // One that stands on a monitor stays where the user put it.
  SetWindowPos(settings->hwnd(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  change_the_display(root);
  EXPECT_EQ(bounds_of(settings->hwnd()).left, 100);
}

}  // namespace
}  // namespace marquell
