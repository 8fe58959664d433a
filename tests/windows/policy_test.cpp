#include "widget_fixture.h"

namespace marquell {
namespace {

using Hive = RegistryHive;

class PolicyTest : public MarquellTest {
 protected:
  // The user's own record: a role, an accent and a countdown of their choosing.
  void start_with_users_record() {
    start();
    edit_config("role", "Rack 4");
    edit_config("accent_mode", "manual");
    edit_config("accent", "blue");
    clock.advance(10s);
    ASSERT_EQ(shown_role(), L"Rack 4");
  }
  std::wstring shown_role() const { return widget->main_view()->content().role; }
  JsonValue file_value(const std::string& key) const { return *parse_json(read_config())->find(key); }
  void announce(const wchar_t* area) {
    SendMessageW(root.hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
    pump_messages();
  }
  // The texts of the window's static controls.
  static std::vector<std::wstring> static_texts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM found) {
          wchar_t class_name[16] = {}, text[256] = {};
          GetClassNameW(child, class_name, 16);
          GetWindowTextW(child, text, 256);
          if (lstrcmpiW(class_name, L"STATIC") == 0) reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(text);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
  }
};

TEST_F(PolicyTest, WithoutAPolicyTheWidgetRunsOnTheFilesRecord) {
  platform.registry[{Hive::local_machine, "Software\\Policies\\Tavrolen\\Other", "Role"}] = std::string("Not ours");
  start_with_users_record();
  EXPECT_EQ(widget->policies(), PolicyValues());
  EXPECT_EQ(widget->config(), widget->user_config());
  EXPECT_EQ(widget->main_view()->content().accent, (Rgb{0x3b, 0x82, 0xf6}));
  const std::string file = read_config();
  announce(L"Policy");
  EXPECT_EQ(read_config(), file);
  EXPECT_EQ(widget->config(), widget->user_config());
}

TEST_F(PolicyTest, MachineOverUserOverFileAtEachReloadWhileTheFileKeepsTheUsersValues) {
  start_with_users_record();
  platform.set_policy(Hive::current_user, "Role", std::string("Lab PC"));
  clock.advance(10s);
  EXPECT_EQ(shown_role(), L"Lab PC");
  platform.set_policy(Hive::local_machine, "Role", std::string("Build server"));
  platform.set_policy(Hive::local_machine, "Accent", std::string("red"));
  clock.advance(10s);
  EXPECT_EQ(shown_role(), L"Build server");
  EXPECT_EQ(widget->main_view()->content().accent, (Rgb{0xef, 0x44, 0x44}));
  EXPECT_EQ(file_value("role"), JsonValue("Rack 4"));
  EXPECT_EQ(file_value("accent"), JsonValue("blue"));

  // What the user commits meanwhile goes to the file without the policy's values.
  click(widget->main_view()->startup_toggle());
  drag(root, {10, 10}, {10, 10});
  EXPECT_EQ(file_value("role"), JsonValue("Rack 4"));
  EXPECT_EQ(file_value("start_with_windows"), JsonValue(false));
  EXPECT_EQ(shown_role(), L"Build server");

  platform.remove_policy(Hive::local_machine, "Role");
  clock.advance(10s);
  EXPECT_EQ(shown_role(), L"Lab PC");
  platform.remove_policy(Hive::current_user, "Role");
  platform.remove_policy(Hive::local_machine, "Accent");
  clock.advance(10s);
  EXPECT_EQ(shown_role(), L"Rack 4");
  EXPECT_EQ(widget->main_view()->content().accent, (Rgb{0x3b, 0x82, 0xf6}));
  EXPECT_EQ(widget->config(), widget->user_config());
}

TEST_F(PolicyTest, APolicyRefreshIsFollowedAtOnce) {
  start_with_users_record();
  platform.set_policy(Hive::local_machine, "AlwaysOnTop", 1u);
  announce(L"Environment");
  EXPECT_FALSE(GetWindowLongPtrW(root.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  announce(L"Policy");
  EXPECT_TRUE(GetWindowLongPtrW(root.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(file_value("always_on_top"), JsonValue(false));
  // The next reload is ten seconds after the refresh, and there is one.
  EXPECT_EQ(clock.pending(), 1u);
  // A reload reads the file once (and writes it only when it is not canonical).
  const int reads = platform.reads[config_file()];
  clock.advance(9999ms);
  EXPECT_EQ(platform.reads[config_file()], reads);
  clock.advance(1ms);
  EXPECT_EQ(platform.reads[config_file()], reads + 1);
}

TEST_F(PolicyTest, TheCountdownTakesThePolicysLengthAndAPolicyChangeEndsIt) {
  start_with_users_record();
  platform.set_policy(Hive::local_machine, "CountdownSeconds", 5u);
  clock.advance(10s);
  click(widget->main_view()->power_button(PowerAction::shutdown));
  EXPECT_EQ(widget->warning_view()->count(), to_wide(countdown_text(ENGLISH, 5)));
  clock.advance(5s);
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(file_value("safe_shutdown_delay_seconds"), JsonValue(30));

  widget->abort_action();
  click(widget->main_view()->power_button(PowerAction::restart));
  platform.set_policy(Hive::local_machine, "CountdownSeconds", 60u);
  announce(L"Policy");
  EXPECT_TRUE(widget->main_view());
  EXPECT_FALSE(widget->warning_view());
  clock.advance(60s);
  EXPECT_EQ(platform.started.size(), 1u);
}

TEST_F(PolicyTest, TheSettingsWindowShowsManagedFieldsReadOnlyAndSaveKeepsTheUsersValues) {
  start_with_users_record();
  platform.set_policy(Hive::local_machine, "Role", std::string("Build server"));
  platform.set_policy(Hive::local_machine, "Accent", std::string("red"));
  platform.set_policy(Hive::current_user, "CountdownSeconds", 5u);
  platform.set_policy(Hive::local_machine, "AlwaysOnTop", 1u);
  clock.advance(10s);

  click(widget->main_view()->settings_button());
  SettingsWindow* window = widget->settings_window();
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->role_entry());
  EXPECT_FALSE(window->countdown_entry());
  ASSERT_TRUE(window->purpose_entry());
  EXPECT_EQ(GetFocus(), window->purpose_entry());
  const auto texts = static_texts(window->hwnd());
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"Build server"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"5"), texts.end());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), to_wide(format_text(ENGLISH, TextId::managed_note))), 3);
  EXPECT_TRUE(window->topmost_check_box().checked());
  EXPECT_FALSE(IsWindowEnabled(window->topmost_check_box().hwnd()));
  EXPECT_TRUE(IsWindowEnabled(window->startup_check_box().hwnd()));

  SetWindowTextW(window->purpose_entry(), L"Nightly builds");
  click(window->save_button());
  EXPECT_FALSE(widget->settings_window());
  EXPECT_EQ(file_value("purpose"), JsonValue("Nightly builds"));
  EXPECT_EQ(file_value("role"), JsonValue("Rack 4"));
  EXPECT_EQ(file_value("accent_mode"), JsonValue("manual"));
  EXPECT_EQ(file_value("accent"), JsonValue("blue"));
  EXPECT_EQ(file_value("safe_shutdown_delay_seconds"), JsonValue(30));
  EXPECT_EQ(file_value("always_on_top"), JsonValue(false));
  EXPECT_EQ(shown_role(), L"Build server");
  EXPECT_EQ(widget->config().purpose, "Nightly builds");
  EXPECT_TRUE(GetWindowLongPtrW(root.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(PolicyTest, WithoutPowerButtonsThePlaqueIsShorterByTheirRowAndAWarningEnds) {
  // The plaque as it stands, and how much of it its power row takes.
  start_with_users_record();
  MainView* view = widget->main_view();
  ASSERT_TRUE(view->has_power_buttons());
  const SIZE full = view->size();
  EXPECT_EQ(full.cx, PLAQUE_GEOMETRY.size.width);
  EXPECT_EQ(full.cy, PLAQUE_GEOMETRY.size.height);
  const auto top_of = [](HWND child) {
    RECT box{};
    GetWindowRect(child, &box);
    return box.top;
  };
  const LONG row = top_of(view->startup_toggle().hwnd()) - top_of(view->power_button(PowerAction::shutdown).hwnd());
  const std::string full_pixels = screenshot_pixels(root.hwnd());
  click(view->power_button(PowerAction::restart));

  for (const auto& [hive, value] : {std::pair{Hive::current_user, 0u}, std::pair{Hive::local_machine, 0u}}) {
    platform.set_policy(hive, "ShowPowerButtons", value);
    announce(L"Policy");
    ASSERT_TRUE(widget->main_view());
    view = widget->main_view();
    EXPECT_FALSE(view->has_power_buttons());
    // The window has no child of a power button: only the toggle and Settings.
    std::vector<HWND> children;
    for (HWND child = GetWindow(root.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      children.push_back(child);
    }
    EXPECT_EQ(children.size(), 2u);
    EXPECT_EQ(view->size().cx, full.cx);
    EXPECT_EQ(view->size().cy, full.cy - row);
    RECT bounds{};
    GetWindowRect(root.hwnd(), &bounds);
    EXPECT_EQ(bounds.bottom - bounds.top, full.cy - row);
    EXPECT_EQ(view->content().role, L"Rack 4");
  }
  save_screenshot(root.hwnd(), "plaque-policy-without-power-buttons");
  // Escape on the plaque starts nothing; the toggle and Settings work as before.
  widget->abort_action();
  click(widget->main_view()->settings_button());
  EXPECT_TRUE(widget->settings_window());
  clock.advance(60s);
  EXPECT_TRUE(platform.started.empty());

  // 1, or no value, brings them back as they were.
  platform.set_policy(Hive::local_machine, "ShowPowerButtons", 1u);
  platform.remove_policy(Hive::current_user, "ShowPowerButtons");
  announce(L"Policy");
  ASSERT_TRUE(widget->main_view()->has_power_buttons());
  EXPECT_EQ(screenshot_pixels(root.hwnd()), full_pixels);
}

TEST_F(PolicyTest, TheNewValuesAtTheirDefaultsLeaveThePlaqueAndTheWarningAsTheyWere) {
  // What the widget shows with no policy at all and the default purpose.
  start();
  const auto shots = [&] {
    std::vector<std::string> pixels{screenshot_pixels(root.hwnd())};
    click(widget->main_view()->power_button(PowerAction::shutdown));
    pixels.push_back(screenshot_pixels(root.hwnd()));
    widget->abort_action();
    return pixels;
  };
  const std::vector<std::string> without = shots();
  EXPECT_EQ(widget->main_view()->size().cy, PLAQUE_GEOMETRY.size.height);

  // The same values set where they are their defaults: nothing differs, and Windows is told nothing.
  platform.set_policy(Hive::local_machine, "GuardWindowsShutdown", 0u);
  platform.set_policy(Hive::local_machine, "ShowPowerButtons", 1u);
  platform.set_policy(Hive::local_machine, "RequireTypedName", 0u);
  platform.set_policy(Hive::current_user, "Purpose", std::string("Local machine"));
  announce(L"Policy");
  EXPECT_EQ(shots(), without);
  EXPECT_TRUE(SendMessageW(root.hwnd(), WM_QUERYENDSESSION, 0, 0));
  EXPECT_TRUE(platform.block_reasons.empty());
  EXPECT_EQ(clock.pending(), 1u);  // the reload, and nothing else
}

}  // namespace
}  // namespace marquell
