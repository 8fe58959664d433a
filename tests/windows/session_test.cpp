// The widget among other programs: another start asking it to show itself, the ways it is closed,
// and the guard that keeps one widget per session.

#include "widget/single_instance.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

using SessionTest = MarquellTest;

TEST_F(SessionTest, AnotherStartMakesTheOutlineBlinkThreeTimes) {
  Marquell& marquell = start();
  const POINT place = root.position();
  PostMessageW(root.hwnd(), RegisterWindowMessageW(SHOW_WIDGET_MESSAGE), 0, 0);
  pump_messages();
  std::vector<bool> lit;
  for (int step = 0; step < FLASH_STEPS + 1; ++step) {
    lit.push_back(marquell.main_view()->outline_lit());
    clock.advance(FLASH_STEP);
  }
  EXPECT_EQ(lit, (std::vector<bool>{true, false, true, false, true, false, false}));
  EXPECT_EQ(clock.pending(), 1u);  // only the reload
  EXPECT_EQ(root.position().x, place.x);
  EXPECT_EQ(root.position().y, place.y);
}

TEST_F(SessionTest, TheWarningBlinksTooAndARebuildInTheMiddleEndsUnlit) {
  Marquell& marquell = start();
  press_power_button(PowerAction::restart);
  PostMessageW(root.hwnd(), RegisterWindowMessageW(SHOW_WIDGET_MESSAGE), 0, 0);
  pump_messages();
  EXPECT_TRUE(marquell.warning_view()->outline_lit());
  marquell.abort_action();
  clock.advance(FLASH_STEPS * FLASH_STEP);
  EXPECT_FALSE(marquell.main_view()->outline_lit());
  EXPECT_TRUE(platform.started.empty());
}

TEST_F(SessionTest, AltF4LeavesThePlaqueAndTheWarningAndClosesTheSettingsWindow) {
  Marquell& marquell = start();
  SendMessageW(root.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  pump_messages();
  EXPECT_TRUE(root.exists());

  click(marquell.main_view()->settings_button());
  ASSERT_TRUE(marquell.settings_window());
  SendMessageW(marquell.settings_window()->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  pump_messages();
  EXPECT_FALSE(marquell.settings_window());

  press_power_button(PowerAction::shutdown);
  SendMessageW(marquell.warning_view()->abort_button().hwnd(), WM_SYSKEYDOWN, VK_F4, 1 << 29);
  pump_messages();
  EXPECT_TRUE(root.exists());
  EXPECT_EQ(clock.pending(), 2u);  // the reload and the count
}

TEST_F(SessionTest, ACloseFromAnotherProgramOrTheEndOfTheSessionEndsTheWidget) {
  struct Case {
    UINT message;
    WPARAM wparam;
    bool ends;
  };
  for (const Case& c : {Case{WM_ENDSESSION, FALSE, false}, Case{WM_CLOSE, 0, true}, Case{WM_ENDSESSION, TRUE, true}}) {
    const auto window = ui::make_window<RootWindow>();
    ASSERT_TRUE(window);
    Marquell marquell(*window, platform, clock, events);
    SendMessageW(window->hwnd(), c.message, c.wparam, 0);
    pump_messages();
    EXPECT_EQ(window->exists(), !c.ends) << c.message;
  }
}

TEST(InstanceGuard, OnlyTheFirstClaimInTheSessionHoldsIt) {
  SystemWidgetSession session;
  EXPECT_FALSE(session.name_taken());
  auto first = std::make_optional(InstanceGuard::claim());
  ASSERT_TRUE(first->claimed());
  EXPECT_TRUE(session.name_taken());
  EXPECT_FALSE(InstanceGuard::claim().claimed());
  first.reset();
  EXPECT_FALSE(session.name_taken());
  EXPECT_TRUE(InstanceGuard::claim().claimed());
}

TEST(InstanceGuard, AnObjectOfAnotherKindWithTheNameTakesItToo) {
  const UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, INSTANCE_MUTEX_NAME));
  ASSERT_TRUE(event);
  EXPECT_FALSE(InstanceGuard::claim().claimed());
  EXPECT_TRUE(SystemWidgetSession().name_taken());
}

TEST_F(SessionTest, OnlyTheWidgetsRootWindowInAProcessOfThisProgramProvesToBeTheWidget) {
  start();
  const std::wstring program = process_image(GetCurrentProcess());
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(proves_widget(root.hwnd(), program));
  // The same program by another path to it: upper case, and the short 8.3 name where there is one.
  std::wstring upper = program;
  CharUpperW(upper.data());
  EXPECT_TRUE(proves_widget(root.hwnd(), upper));
  wchar_t short_path[MAX_PATH] = {};
  if (GetShortPathNameW(program.c_str(), short_path, MAX_PATH)) {
    EXPECT_TRUE(proves_widget(root.hwnd(), short_path));
  }

  // Another program file, even with the same name.
  EXPECT_FALSE(proves_widget(root.hwnd(), L"C:\\Program Files\\Marquell\\marquell.exe"));
  EXPECT_FALSE(proves_widget(root.hwnd(), L""));

  // Windows of this program that do not answer the handshake, or answer it wrongly.
  const ui::UniqueWindow silent(CreateWindowExW(0, L"STATIC", L"Tavrolen Marquell", WS_POPUP, 0, 0, 10, 10, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(silent);
  EXPECT_FALSE(proves_widget(silent.get(), program));
  const auto echo = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == RegisterWindowMessageW(HANDSHAKE_MESSAGE)) return static_cast<LRESULT>(wparam);
    return DefWindowProcW(window, message, wparam, lparam);
  };
  SetWindowLongPtrW(silent.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+echo));
  EXPECT_FALSE(proves_widget(silent.get(), program));
  EXPECT_FALSE(proves_widget(nullptr, program));

  // A root window without its controller yet is not the widget either.
  const auto bare = ui::make_window<RootWindow>();
  ASSERT_TRUE(bare);
  EXPECT_FALSE(proves_widget(bare->hwnd(), program));
}

// The session as a start or --quit sees it, on a clock of the test's: the name, the windows that
// prove to be a widget, and the processes that end when closed.
class ScriptedSession final : public WidgetSession {
 public:
  bool name_held = false;
  std::optional<std::chrono::milliseconds> widget_from;  // when a widget's window proves itself
  int widgets = 1;                                      // how many run once there
  bool widgets_end = true;
  std::vector<std::chrono::milliseconds> closed;
  int shown = 0;
  std::chrono::milliseconds clock{0};

  bool name_taken() const override { return name_held; }
  std::optional<RunningWidget> find_widget() const override {
    if (!widget_from || clock < *widget_from || widgets == 0) return std::nullopt;
    return RunningWidget{reinterpret_cast<HWND>(static_cast<INT_PTR>(widgets)), 4000};
  }
  void show(const RunningWidget&) override { ++shown; }
  bool close(const RunningWidget&, std::chrono::milliseconds wait) override {
    closed.push_back(clock);
    if (!widgets_end) {
      clock += wait;
      return false;
    }
    --widgets;
    return true;
  }
  std::chrono::milliseconds now() const override { return clock; }
  void pause(std::chrono::milliseconds span) override { clock += span; }
};

TEST(WidgetGuard, AStartWaitsForAWidgetOnlyWhileTheNameIsTakenAndNoLongerThanTheBound) {
  using namespace std::chrono_literals;
  struct Case {
    const char* what;
    bool name_held;
    std::optional<std::chrono::milliseconds> widget_from;
    bool found;
    std::chrono::milliseconds waited;
  };
  const Case cases[] = {
      {"nothing runs", false, std::nullopt, false, 0ms},
      {"a widget runs", true, 0ms, true, 0ms},
      {"a widget runs without the name (someone else took it)", false, 0ms, true, 0ms},
      {"a widget whose window comes later", true, 3s, true, 3s},
      {"a name someone else holds, and no widget", true, std::nullopt, false, WIDGET_WINDOW_WAIT},
      {"a widget whose window comes too late", true, WIDGET_WINDOW_WAIT + 1s, false, WIDGET_WINDOW_WAIT},
  };
  for (const Case& c : cases) {
    ScriptedSession session;
    session.name_held = c.name_held;
    session.widget_from = c.widget_from;
    EXPECT_EQ(await_widget(session).has_value(), c.found) << c.what;
    EXPECT_EQ(session.clock, c.waited) << c.what;
  }
}

TEST(WidgetGuard, QuitSaysWhatIsTrue) {
  using namespace std::chrono_literals;
  ScriptedSession none;
  none.name_held = true;  // held by someone else
  EXPECT_EQ(quit_widgets(none), QuitResult::none_running);
  EXPECT_TRUE(none.closed.empty());

  ScriptedSession one;
  one.name_held = true;
  one.widget_from = 0ms;
  EXPECT_EQ(quit_widgets(one), QuitResult::ended);
  EXPECT_EQ(one.closed.size(), 1u);

  ScriptedSession two;  // started at once beside a name someone else holds
  two.widget_from = 0ms;
  two.widgets = 2;
  EXPECT_EQ(quit_widgets(two), QuitResult::ended);
  EXPECT_EQ(two.closed.size(), 2u);

  ScriptedSession stuck;
  stuck.widget_from = 0ms;
  stuck.widgets_end = false;
  EXPECT_EQ(quit_widgets(stuck), QuitResult::still_running);
  EXPECT_EQ(stuck.clock, WIDGET_END_WAIT);
}

}  // namespace
}  // namespace marquell
