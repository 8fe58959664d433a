// Every view built at 96 and 144 DPI on a window of its own, as the controller shows it, with
// each line and control it can have. The shots are kept beside the other tests' screenshots.

#include "widget_fixture.h"

namespace marquell {
namespace {

// The root window showing one view, without the controller.
class ShownView final : public RootWindow::Listener {
 public:
  View* view = nullptr;

  void paint(HDC dc) override {
    if (view) view->paint(dc);
  }
  bool begin_drag(POINT) override { return false; }
  void drag_to(POINT) override {}
  void end_drag() override {}
  void display_changed() override {}
  void colors_changed() override {}
  ui::AccessibleFacts describe() override { return view ? view->describe() : ui::AccessibleFacts{}; }
  void policy_changed() override {}
  void show_widget() override {}
};

constexpr Rgb CYAN{0x00, 0xff, 0xff};

// A click on a check box as the user makes it.
void check(ui::CheckBox& check_box) {
  SendMessageW(check_box.hwnd(), BM_CLICK, 0, 0);
  pump_messages();
}
constexpr int SCALES[] = {96, 144};

class ViewScaleTest : public ::testing::Test {
 protected:
  ViewScaleTest() {
    root.set_listener(&shown);
    root.make_transparent();
  }
  ~ViewScaleTest() override {
    root.set_listener(nullptr);
    pump_messages();
  }

  // Shows `view` at the plaque's usual place and keeps a shot of it as `name`.
  void show(View& view, const std::string& name) {
    shown.view = &view;
    root.set_bounds({1000, 600}, view.size());
    ShowWindow(root.hwnd(), SW_SHOWNOACTIVATE);
    RedrawWindow(root.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HideCaret(nullptr);  // a blinking caret would make two shots of the same view differ
    save_screenshot(root.hwnd(), name);
    shown.view = nullptr;
  }
  static WarningViewContent warning(PowerAction action, std::vector<std::wstring> notes = {},
                                    std::wstring prompt = L"") {
    return {L"WS-01", L"Computer", action, CYAN, to_wide(countdown_text(ENGLISH, 30)), std::move(notes), std::move(prompt)};
  }

  std::unique_ptr<RootWindow> root_window = ui::make_window<RootWindow>();
  RootWindow& root = *root_window;
  ShownView shown;
};

TEST_F(ViewScaleTest, ThePlaque) {
  for (const int dpi : SCALES) {
    for (const bool startup : {true, false}) {
      MainView view(root, dpi, ENGLISH, {L"WS-01", L"Computer", CYAN, startup}, {}, std::nullopt);
      show(view, "view-" + std::to_string(dpi) + "-plaque" + (startup ? "" : "-start-off"));
    }
  }
}

TEST_F(ViewScaleTest, TheWarningWithEachOfItsLines) {
  const std::vector<std::wstring> notes = {L"2 other users are signed in: alice, bob",
                                           L"You are connected remotely from LAPTOP-7."};
  for (const int dpi : SCALES) {
    const std::string prefix = "view-" + std::to_string(dpi) + "-warning";
    {
      WarningView view(root, dpi, ENGLISH, warning(PowerAction::shutdown), std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 30)));
      show(view, prefix);
    }
    {
      WarningView view(root, dpi, ENGLISH, warning(PowerAction::restart, notes), std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 9)));
      show(view, prefix + "-notes");
    }
    {
      WarningView view(root, dpi, ENGLISH, warning(PowerAction::shutdown, notes, L"Type WS-01 to continue"), std::nullopt, {},
                       {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 30)));
      view.typed_name_entry()->set_text(L"ws-0");
      show(view, prefix + "-guard");
      view.show_failure(L"Shutdown did not start: Access is denied.");
      show(view, prefix + "-guard-failure");
    }
  }
}

TEST_F(ViewScaleTest, TheSettingsWindow) {
  for (const int dpi : SCALES) {
    const std::string prefix = "view-" + std::to_string(dpi) + "-settings";
    root.set_bounds({1000, 600}, {scale(PLAQUE_GEOMETRY.size.width, dpi), scale(PLAQUE_GEOMETRY.size.height, dpi)});
    SettingsValues values{L"WS-01", L"WS-01", L"Computer", L"Local machine", L"30", true, false, {}};
    {
      const auto window = ui::make_window<SettingsWindow>(root.hwnd(), dpi, ENGLISH, values, std::nullopt, nullptr, nullptr);
      ASSERT_TRUE(window);
      HideCaret(nullptr);
      save_screenshot(window->hwnd(), prefix);
    }
    values.managed = {true, false, true, true};
    {
      const auto window = ui::make_window<SettingsWindow>(root.hwnd(), dpi, ENGLISH, values, std::nullopt, nullptr, nullptr);
      ASSERT_TRUE(window);
      window->show_write_failure();
      HideCaret(nullptr);
      save_screenshot(window->hwnd(), prefix + "-managed");
    }
  }
}

TEST_F(ViewScaleTest, TheSettingsWindowMovedToAnotherScaleIsLaidOutAgainAndKeepsWhatWasTyped) {
  root.set_bounds({1000, 600}, {PLAQUE_GEOMETRY.size.width, PLAQUE_GEOMETRY.size.height});
  SettingsValues values{L"WS-01", L"WS-01", L"Computer", L"Local machine", L"30", true, false, {}};
  SettingsValues typed = values;
  typed.role = L"Typed, not saved";
  // What the window looks like when made at 144 DPI.
  RECT made_at_144{};
  std::string expected;
  {
    const auto window = ui::make_window<SettingsWindow>(root.hwnd(), 144, ENGLISH, typed, std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(window);
    GetWindowRect(window->hwnd(), &made_at_144);
    HideCaret(nullptr);
    expected = screenshot_pixels(window->hwnd());
  }

  const auto window = ui::make_window<SettingsWindow>(root.hwnd(), 96, ENGLISH, values, std::nullopt, nullptr, nullptr);
  ASSERT_TRUE(window);
  SetWindowTextW(window->role_entry(), typed.role.c_str());
  check(window->startup_check_box());  // unchecked, then checked again: a change of state is kept too
  check(window->startup_check_box());
  SIZE asked{};
  ASSERT_TRUE(SendMessageW(window->hwnd(), WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&asked)));
  EXPECT_EQ(asked.cx, made_at_144.right - made_at_144.left);
  EXPECT_EQ(asked.cy, made_at_144.bottom - made_at_144.top);

  const RECT suggested{300, 200, 300 + asked.cx, 200 + asked.cy};
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT bounds{};
  GetWindowRect(window->hwnd(), &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &suggested));
  EXPECT_EQ(window->dpi(), 144);
  EXPECT_EQ(window->values().role, typed.role);
  EXPECT_TRUE(window->values().start_with_windows);
  SetFocus(window->role_entry());
  HideCaret(nullptr);
  EXPECT_EQ(screenshot_pixels(window->hwnd()), expected);
  save_screenshot(window->hwnd(), "view-144-settings-rescaled");
}

}  // namespace
}  // namespace marquell
