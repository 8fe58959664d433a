#include "widget_fixture.h"

namespace marquell {
namespace {

class SettingsTest : public MarquellTest {
 protected:
  SettingsWindow& open() {
    click(widget->main_view()->settings_button());
    SettingsWindow* window = widget->settings_window();
    EXPECT_TRUE(window);
    return *window;
  }
  static void type(HWND entry, const std::wstring& text) { SetWindowTextW(entry, text.c_str()); }
  // A click, as the user makes it, where the box does not show `checked` yet.
  static void check(ui::CheckBox& check_box, bool checked) {
    if (check_box.checked() != checked) click(check_box);
    EXPECT_EQ(check_box.checked(), checked);
  }
  void save(SettingsWindow& window) { click(window.save_button()); }
};

TEST_F(SettingsTest, OpensOneWindowWithTheRecordsValues) {
  start();
  SettingsWindow& window = open();
  wchar_t title[64] = {};
  GetWindowTextW(window.hwnd(), title, 64);
  EXPECT_STREQ(title, L"Machine Widget Settings");
  EXPECT_EQ(GetWindow(window.hwnd(), GW_OWNER), root.hwnd());
  EXPECT_FALSE(GetWindowLongPtrW(window.hwnd(), GWL_STYLE) & WS_THICKFRAME);
  const SettingsValues values = window.values();
  EXPECT_EQ(values.display_name, L"WS-01");
  EXPECT_EQ(values.hostname, L"WS-01");
  EXPECT_EQ(values.role, L"Computer");
  EXPECT_EQ(values.purpose, L"Local machine");
  EXPECT_EQ(values.countdown, L"30");
  EXPECT_TRUE(values.start_with_windows);
  EXPECT_FALSE(values.always_on_top);

  const HWND first = window.hwnd();
  EXPECT_EQ(&open(), &window);
  EXPECT_EQ(widget->settings_window()->hwnd(), first);
}

TEST_F(SettingsTest, SaveNormalizesWhatWasTyped) {
  start();
  const std::pair<std::wstring, std::int64_t> countdowns[] = {{L" 12 ", 12}, {L"abc", 30}, {L"0", 30}, {L"-5", 30}};
  for (const auto& [typed, stored] : countdowns) {
    SettingsWindow& window = open();
    type(window.countdown_entry(), typed);
    type(window.role_entry(), L"   ");
    type(window.purpose_entry(), L"  Render farm \u00fc ");
    save(window);
    EXPECT_FALSE(widget->settings_window());
    EXPECT_EQ(saved_record().safe_shutdown_delay_seconds, stored);
    EXPECT_EQ(saved_record().role, "Computer");
    EXPECT_EQ(saved_record().purpose, "Render farm \xC3\xBC");
    EXPECT_NE(read_config().find("\"safe_shutdown_delay_seconds\": " + std::to_string(stored)), std::string::npos);
  }
}

TEST_F(SettingsTest, SaveAppliesAtOnceAndReturnsTheAccentToTheSystem) {
  start();
  edit_config("accent_mode", "manual");
  edit_config("accent", "red");
  clock.advance(10s);
  EXPECT_EQ(widget->main_view()->content().accent, (Rgb{0xef, 0x44, 0x44}));

  SettingsWindow& window = open();
  type(window.role_entry(), L"Build server");
  check(window.topmost_check_box(), true);
  save(window);
  EXPECT_EQ(saved_record().accent_mode, AccentMode::system);
  EXPECT_EQ(widget->main_view()->content().accent, (Rgb{0x00, 0xff, 0xff}));
  EXPECT_EQ(widget->main_view()->content().role, L"Build server");
  EXPECT_TRUE(GetWindowLongPtrW(root.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  SettingsWindow& again = open();
  EXPECT_TRUE(GetWindowLongPtrW(again.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  type(again.role_entry(), L"Not kept");
  click(again.cancel_button());
  EXPECT_FALSE(widget->settings_window());
  EXPECT_EQ(saved_record().role, "Build server");
}

TEST_F(SettingsTest, SaveTakesTheCheckBoxOverTheToggleAndRestoresTheLauncher) {
  start();
  SettingsWindow& window = open();
  click(widget->main_view()->startup_toggle());
  EXPECT_FALSE(launcher_exists());
  save(window);
  EXPECT_TRUE(saved_record().start_with_windows);
  EXPECT_TRUE(launcher_exists());
  EXPECT_NE(read_config().find("\"start_with_windows\": true"), std::string::npos);

  // A launcher deleted by hand: the box still shows the record, and Save brings it back.
  ASSERT_TRUE(platform.delete_registry_value(RegistryHive::current_user, RUN_KEY, RUN_VALUE_NAME));
  SettingsWindow& reopened = open();
  EXPECT_TRUE(reopened.values().start_with_windows);
  save(reopened);
  EXPECT_TRUE(launcher_exists());
}

TEST_F(SettingsTest, ADragWhileOpenSurvivesSaveAndAnUnreadEditDoesNot) {
  start();
  SettingsWindow& window = open();
  drag(root, {1700, 900}, {800, 400});
  edit_config("purpose", "Edited outside");
  save(window);
  EXPECT_EQ(saved_record().custom_position, (CustomPosition{true, 708, 366}));
  EXPECT_EQ(saved_record().purpose, "Local machine");
  EXPECT_EQ(root.position().x, 708);
}

TEST_F(SettingsTest, EveryTeardownOfThePlaqueClosesTheWindowWithoutSaving) {
  start();
  type(open().role_entry(), L"Typed");
  widget->abort_action();  // Escape
  EXPECT_FALSE(widget->settings_window());

  type(open().role_entry(), L"Typed");
  click(widget->main_view()->power_button(PowerAction::shutdown));
  EXPECT_FALSE(widget->settings_window());
  widget->abort_action();

  type(open().role_entry(), L"Typed");
  edit_config("purpose", "Changed");
  clock.advance(10s);
  EXPECT_FALSE(widget->settings_window());
  EXPECT_EQ(saved_record().role, "Computer");

  SettingsWindow& closed = open();
  SendMessageW(closed.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(widget->settings_window());
}

TEST_F(SettingsTest, ADisplayChangeKeepsTheWindowAndWhatWasTyped) {
  start();
  SettingsWindow& window = open();
  type(window.role_entry(), L"Typed, not saved");
  const int writes = platform.writes[config_file()];
  const POINT placed = root.position();
  root.move_to({0, 0});
  change_the_display(root);
  ASSERT_EQ(widget->settings_window(), &window);
  EXPECT_EQ(window.values().role, L"Typed, not saved");
  EXPECT_TRUE(widget->main_view());
  EXPECT_EQ(root.position().x, placed.x);  // placed again, and nothing written
  EXPECT_EQ(root.position().y, placed.y);
  EXPECT_EQ(platform.writes[config_file()], writes);
}

TEST_F(SettingsTest, ASaveThatCannotBeWrittenKeepsTheWindowAndWhatWasTyped) {
  start();
  SettingsWindow& window = open();
  type(window.role_entry(), L"Kept");
  platform.fail_writes = true;
  EXPECT_EQ(window.write_failure_text(), L"");
  RECT before{};
  GetWindowRect(window.hwnd(), &before);
  save(window);
  ASSERT_TRUE(widget->settings_window());
  EXPECT_EQ(widget->settings_window()->values().role, L"Kept");
  EXPECT_EQ(widget->settings_window()->write_failure_text(), L"The settings file could not be written.");
  RECT after{};
  GetWindowRect(window.hwnd(), &after);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  // The change holds in memory and on the plaque.
  EXPECT_EQ(widget->config().role, "Kept");
  EXPECT_EQ(widget->main_view()->content().role, L"Kept");
  EXPECT_EQ(read_config().find("Kept"), std::string::npos);

  platform.fail_writes = false;
  save(window);
  EXPECT_FALSE(widget->settings_window());
  EXPECT_EQ(widget->config().role, "Kept");
  EXPECT_NE(read_config().find("Kept"), std::string::npos);
}

TEST_F(SettingsTest, FocusingAnEntryPutsTheCaretAtTheEnd) {
  start();
  SettingsWindow& window = open();
  SetFocus(window.purpose_entry());
  DWORD start_of_selection = 0, end_of_selection = 0;
  SendMessageW(window.purpose_entry(), EM_GETSEL, reinterpret_cast<WPARAM>(&start_of_selection),
               reinterpret_cast<LPARAM>(&end_of_selection));
  EXPECT_EQ(start_of_selection, 13u);
  EXPECT_EQ(end_of_selection, 13u);
  SendMessageW(window.role_entry(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(window.role_entry(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(GetFocus(), window.role_entry());
  SendMessageW(window.role_entry(), EM_GETSEL, reinterpret_cast<WPARAM>(&start_of_selection),
               reinterpret_cast<LPARAM>(&end_of_selection));
  EXPECT_EQ(start_of_selection, 8u);
}

TEST_F(SettingsTest, OpensNextToThePlaqueInsideItsMonitorsWorkArea) {
  enum class Side { above, right, left };
  struct Case {
    const char* where;
    std::optional<POINT> dropped;  // none: the default place at the bottom right
    Side side;
  };
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  const Case cases[] = {
      {"bottom right", std::nullopt, Side::above},
      {"top left", POINT{work.left, work.top}, Side::right},
      {"top right", POINT{work.right - PLAQUE_GEOMETRY.size.width, work.top}, Side::left},
  };
  start();
  for (const Case& c : cases) {
    if (c.dropped) {
      drag(root, root.position(), *c.dropped);
    }
    const SettingsWindow& window = open();
    RECT plaque{}, settings{};
    GetWindowRect(root.hwnd(), &plaque);
    GetWindowRect(window.hwnd(), &settings);
    EXPECT_GE(settings.left, work.left) << c.where;
    EXPECT_GE(settings.top, work.top) << c.where;
    EXPECT_LE(settings.right, work.right) << c.where;
    EXPECT_LE(settings.bottom, work.bottom) << c.where;
    switch (c.side) {
      case Side::above:
        EXPECT_EQ(settings.bottom, plaque.top - 8) << c.where;
        EXPECT_EQ(settings.right, plaque.right) << c.where;
        break;
      case Side::right:
        EXPECT_EQ(settings.left, plaque.right + 8) << c.where;
        EXPECT_EQ(settings.top, plaque.top) << c.where;
        break;
      case Side::left:
        EXPECT_EQ(settings.right, plaque.left - 8) << c.where;
        EXPECT_EQ(settings.top, plaque.top) << c.where;
        break;
    }
    click(widget->settings_window()->cancel_button());
  }
}

}  // namespace
}  // namespace marquell
