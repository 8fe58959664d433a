#include "widget_fixture.h"

namespace marquell {
namespace {

TEST_F(MarquellTest, StartUpWritesTheFileOnceAndShowsThePlaque) {
  Marquell& marquell = start();
  EXPECT_EQ(platform.writes[config_file()], 1);
  EXPECT_EQ(marquell.config(), detected_machine_defaults("WS-01"));
  ASSERT_TRUE(marquell.main_view());
  EXPECT_EQ(marquell.main_view()->content().display_name, L"WS-01");
  EXPECT_EQ(marquell.main_view()->content().role, L"Computer");
  EXPECT_EQ(marquell.main_view()->content().accent, (Rgb{0x00, 0xff, 0xff}));
  EXPECT_TRUE(launcher_exists());
  EXPECT_EQ(marquell.main_view()->startup_toggle().text(), L"Start: ON");

  RECT bounds{};
  GetWindowRect(root.hwnd(), &bounds);
  EXPECT_EQ(bounds.right - bounds.left, PLAQUE_GEOMETRY.size.width);
  EXPECT_EQ(bounds.bottom - bounds.top, PLAQUE_GEOMETRY.size.height);
  EXPECT_TRUE(GetWindowLongPtrW(root.hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(GetWindowLongPtrW(root.hwnd(), GWL_STYLE) & WS_CAPTION);

  // Reloads of a file already in canonical form write nothing.
  clock.advance(60s);
  EXPECT_EQ(platform.writes[config_file()], 1);
}

TEST_F(MarquellTest, ReloadFollowsAnOutsideEditAndIgnoresOneThatNormalizationUndoes) {
  Marquell& marquell = start();
  const MainView* before = marquell.main_view();
  edit_config("hostname", "ELSEWHERE");
  clock.advance(10s);
  EXPECT_EQ(marquell.main_view(), before);
  EXPECT_EQ(saved_record().hostname, "WS-01");

  edit_config("role", "Build server");
  clock.advance(9999ms);
  EXPECT_EQ(marquell.main_view()->content().role, L"Computer");
  clock.advance(1ms);
  EXPECT_EQ(saved_record().role, "Build server");
  EXPECT_EQ(marquell.main_view()->content().role, L"Build server");

  edit_config("accent", "nonsense");
  edit_config("accent_mode", "manual");
  clock.advance(10s);
  EXPECT_EQ(saved_record().accent, "cyan");
  EXPECT_EQ(marquell.main_view()->content().accent, (Rgb{0x00, 0xff, 0xff}));
}

TEST_F(MarquellTest, AnOutsideEditShowsAtOnceAndTheWidgetsOwnWritesAreIgnored) {
  Marquell& marquell = start();
  drag(root, {1700, 900}, {1700, 900});
  wait_for_folder_changes(500ms);
  const int reads = platform.reads[config_file()];
  clock.advance(1s);
  EXPECT_EQ(platform.reads[config_file()], reads);  // no reload

  const auto edited = std::chrono::steady_clock::now();
  edit_config("role", "Watched");
  while (marquell.config().role != "Watched" && std::chrono::steady_clock::now() - edited < 1500ms) {
    wait_for_folder_changes(50ms);
    clock.advance(FOLDER_CHANGE_SETTLE);
  }
  EXPECT_EQ(marquell.main_view()->content().role, L"Watched");
  EXPECT_LT(std::chrono::steady_clock::now() - edited, 1000ms);

  // The ten-second reload stays as the fallback.
  edit_config("role", "Unwatched");
  clock.advance(10s);
  EXPECT_EQ(marquell.config().role, "Unwatched");
}

TEST_F(MarquellTest, AFileThatCannotBeWrittenIsStillFollowed) {
  // A folder where new files cannot be made: every save fails.
  Marquell& marquell = start();
  platform.fail_writes = true;
  write_config("{\"role\": \"Unseen\"}");
  clock.advance(10s);
  EXPECT_EQ(marquell.config().role, "Unseen");
  EXPECT_EQ(marquell.main_view()->content().role, L"Unseen");
  EXPECT_EQ(clock.pending(), 1u);

  // A drag that cannot be saved holds until the file itself changes.
  drag(root, {1700, 900}, {1000, 500});
  const CustomPosition dropped = marquell.config().custom_position;
  clock.advance(30s);
  EXPECT_EQ(marquell.config().custom_position, dropped);
  write_config("{\"role\": \"Edited again\"}");
  clock.advance(10s);
  EXPECT_EQ(marquell.config().role, "Edited again");
  EXPECT_FALSE(marquell.config().custom_position.enabled);

  platform.fail_writes = false;
  clock.advance(10s);
  EXPECT_NE(read_config().find("Edited again"), std::string::npos);
}

TEST_F(MarquellTest, AReadOnlyFileIsFollowedAndLeftAsItIs) {
  write_config("{\"role\": \"Locked by the admin\", \"start_with_windows\": false}");
  const std::wstring path = to_wide(config_file());
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  Marquell& marquell = start();
  EXPECT_EQ(marquell.config().role, "Locked by the admin");
  EXPECT_FALSE(launcher_exists());
  click(marquell.main_view()->startup_toggle());
  EXPECT_TRUE(marquell.config().start_with_windows);
  EXPECT_EQ(read_config(), "{\"role\": \"Locked by the admin\", \"start_with_windows\": false}");

  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  write_config("{\"role\": \"Unlocked for a moment\"}");
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  clock.advance(10s);
  EXPECT_EQ(marquell.main_view()->content().role, L"Unlocked for a moment");
  EXPECT_EQ(read_config(), "{\"role\": \"Unlocked for a moment\"}");
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(MarquellTest, AFileHeldAtStartChangesNothingOutsideTheWidgetUntilItIsRead) {
  const std::string mine = "{\"role\": \"Mine\", \"start_with_windows\": false, \"safe_shutdown_delay_seconds\": 7}";
  write_config(mine);
  HANDLE holder = CreateFileW(to_wide(config_file()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Marquell& marquell = start();
  EXPECT_TRUE(marquell.main_view());
  EXPECT_FALSE(launcher_exists());
  click(marquell.main_view()->startup_toggle());  // a change before the file is read is not saved over it
  clock.advance(3s);
  EXPECT_EQ(platform.writes[config_file()], 0);
  CloseHandle(holder);
  EXPECT_EQ(read_config(), mine);

  clock.advance(1s);
  EXPECT_EQ(marquell.config().role, "Mine");
  EXPECT_EQ(marquell.config().safe_shutdown_delay_seconds, 7);
  EXPECT_FALSE(launcher_exists());
  EXPECT_EQ(marquell.main_view()->content().role, L"Mine");
  EXPECT_EQ(platform.writes[config_file()], 1);
}

TEST_F(MarquellTest, AnUnwritableProfileStillShowsThePlaque) {
  platform.fail_writes = true;
  Marquell& marquell = start();
  ASSERT_TRUE(marquell.main_view());
  EXPECT_EQ(marquell.main_view()->content().display_name, L"WS-01");
  click(marquell.main_view()->startup_toggle());
  drag(root, {10, 10}, {10, 10});
  EXPECT_TRUE(marquell.main_view());
}

TEST_F(MarquellTest, TheStartToggleSwitchesTheRecordAndTheLauncher) {
  Marquell& marquell = start();
  click(marquell.main_view()->startup_toggle());
  EXPECT_FALSE(launcher_exists());
  EXPECT_FALSE(saved_record().start_with_windows);
  EXPECT_NE(read_config().find("\"start_with_windows\": false"), std::string::npos);
  EXPECT_EQ(marquell.main_view()->startup_toggle().text(), L"Start: OFF");

  click(marquell.main_view()->startup_toggle());
  EXPECT_TRUE(launcher_exists());
  EXPECT_NE(read_config().find("\"start_with_windows\": true"), std::string::npos);
  EXPECT_EQ(marquell.main_view()->startup_toggle().text(), L"Start: ON");
}

TEST_F(MarquellTest, ADropSavesThePositionUnclampedAndTheNextPlacementClampsIt) {
  Marquell& marquell = start();
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  // Taken by its top-left corner and dropped with the pointer in the screen's last pixel.
  const POINT origin = root.position();
  drag(root, {origin.x + 1, origin.y + 1}, {screen.right - 1, screen.bottom - 1});
  const CustomPosition dropped = saved_record().custom_position;
  EXPECT_TRUE(dropped.enabled);
  EXPECT_EQ(dropped.x, screen.right - 2);
  EXPECT_EQ(dropped.y, screen.bottom - 2);
  EXPECT_NE(read_config().find("\"x\": " + std::to_string(*dropped.x)), std::string::npos);

  marquell.abort_action();  // Escape: rebuild and place
  EXPECT_EQ(root.position().x, screen.right - PLAQUE_GEOMETRY.size.width);
  EXPECT_EQ(root.position().y, screen.bottom - PLAQUE_GEOMETRY.size.height - 48);
  EXPECT_EQ(saved_record().custom_position, dropped);
}

TEST_F(MarquellTest, AScaleChangeDuringADragLeavesTheWindowUnderThePointer) {
  Marquell& marquell = start();
  SendMessageW(root.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ASSERT_TRUE(root.dragging());
  POINT cursor{};
  GetCursorPos(&cursor);
  SetCursorPos(cursor.x - 700, cursor.y - 500);
  SendMessageW(root.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, 0);
  const POINT dragged = root.position();
  RECT suggested{};  // at the same scale, where it stands
  GetWindowRect(root.hwnd(), &suggested);
  SendMessageW(root.hwnd(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  pump_messages();
  EXPECT_EQ(root.position().x, dragged.x);
  EXPECT_EQ(root.position().y, dragged.y);
  SendMessageW(root.hwnd(), WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(saved_record().custom_position, (CustomPosition{true, dragged.x, dragged.y}));
}

}  // namespace
}  // namespace marquell
