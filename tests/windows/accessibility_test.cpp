// What a screen reader reads: each window's accessible object, asked the way a reader asks it.

#include <oleacc.h>

#include <algorithm>

#include "widget/ui/wait_list.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

struct Read {
  std::wstring name, description, value, shortcut;
  long role = 0;
  long state = 0;
};

std::wstring take(BSTR text) {
  std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return taken;
}

Read read_accessible(HWND window) {
  IAccessible* raw = nullptr;
  EXPECT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&raw)),
            S_OK);
  if (!raw) return {};
  const ui::UniqueCom<IAccessible> object(raw);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  Read read;
  BSTR text = nullptr;
  if (object.get()->get_accName(self, &text) == S_OK) read.name = take(text);
  if (object.get()->get_accDescription(self, &text) == S_OK) read.description = take(text);
  if (object.get()->get_accValue(self, &text) == S_OK) read.value = take(text);
  if (object.get()->get_accKeyboardShortcut(self, &text) == S_OK) read.shortcut = take(text);
  VARIANT answer{};
  if (object.get()->get_accRole(self, &answer) == S_OK && answer.vt == VT_I4) read.role = answer.lVal;
  VariantClear(&answer);
  if (object.get()->get_accState(self, &answer) == S_OK && answer.vt == VT_I4) read.state = answer.lVal;
  VariantClear(&answer);
  return read;
}

// What a screen reader finds on `window`: the object of each visible child window. (Windows' client
// object counts the same children; Wine's counts none, so the windows are walked as UI Automation's
// window tree does.)
std::vector<Read> read_accessible_children(HWND window) {
  std::vector<Read> found;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child)) found.push_back(read_accessible(child));
  }
  return found;
}

// The accessible events the widget raises, as an out-of-context hook sees them.
struct HeardEvent {
  DWORD event;
  HWND window;
  std::wstring name;  // the window's name when the event arrived
};

class AccessibilityTest : public MarquellTest {
 protected:
  AccessibilityTest() {
    hook_ = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, &AccessibilityTest::hear,
                            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    listener() = this;
  }
  ~AccessibilityTest() override {
    listener() = nullptr;
    UnhookWinEvent(hook_);
  }

  std::vector<HeardEvent> heard(DWORD event) {
    pump_messages();
    std::vector<HeardEvent> found;
    for (const HeardEvent& e : heard_) {
      if (e.event == event) found.push_back(e);
    }
    return found;
  }

  ui::ComApartment apartment;

 private:
  static AccessibilityTest*& listener() {
    static AccessibilityTest* current = nullptr;
    return current;
  }
  static void CALLBACK hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (!listener() || object != OBJID_CLIENT || child != CHILDID_SELF) return;
    listener()->heard_.push_back({event, window, read_accessible(window).name});
  }

  HWINEVENTHOOK hook_ = nullptr;
  std::vector<HeardEvent> heard_;
};

TEST_F(AccessibilityTest, ThePlaqueReadsAsTheMachineWithItsButtonsAndToggle) {
  start();
  Read plaque = read_accessible(root.hwnd());
  EXPECT_EQ(plaque.name, L"WS-01");
  EXPECT_EQ(plaque.description, L"Computer");
  EXPECT_EQ(plaque.role, ROLE_SYSTEM_GROUPING);

  MainView& view = *widget->main_view();
  for (ui::FlatButton* button :
       {&view.power_button(PowerAction::shutdown), &view.power_button(PowerAction::restart), &view.settings_button()}) {
    const Read read = read_accessible(button->hwnd());
    EXPECT_EQ(read.name, button->text());
    EXPECT_EQ(read.role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_FALSE(read.state & STATE_SYSTEM_CHECKED);
  }
  Read toggle = read_accessible(view.startup_toggle().hwnd());
  EXPECT_EQ(toggle.name, L"Start: ON");
  EXPECT_EQ(toggle.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_TRUE(toggle.state & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(SendMessageW(view.startup_toggle().hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);

  click(view.startup_toggle());
  toggle = read_accessible(view.startup_toggle().hwnd());
  EXPECT_EQ(toggle.name, L"Start: OFF");
  EXPECT_FALSE(toggle.state & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(SendMessageW(view.startup_toggle().hwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  edit_config("role", "Build server");
  clock.advance(10s);
  plaque = read_accessible(root.hwnd());
  EXPECT_EQ(plaque.name, L"WS-01");
  EXPECT_EQ(plaque.description, L"Build server");
}

TEST_F(AccessibilityTest, WithoutPowerButtonsThePlaqueOffersOnlyTheToggleAndSettings) {
  const auto found = [&] {
    std::vector<std::pair<std::wstring, long>> children;
    for (const Read& child : read_accessible_children(root.hwnd())) children.emplace_back(child.name, child.role);
    std::sort(children.begin(), children.end());
    return children;
  };
  start();
  using Found = std::vector<std::pair<std::wstring, long>>;
  EXPECT_EQ(found(), (Found{{L"Restart", ROLE_SYSTEM_PUSHBUTTON},
                            {L"Settings", ROLE_SYSTEM_PUSHBUTTON},
                            {L"Shutdown", ROLE_SYSTEM_PUSHBUTTON},
                            {L"Start: ON", ROLE_SYSTEM_CHECKBUTTON}}));
  platform.set_policy(RegistryHive::current_user, "ShowPowerButtons", 0u);
  clock.advance(10s);
  EXPECT_EQ(found(), (Found{{L"Settings", ROLE_SYSTEM_PUSHBUTTON}, {L"Start: ON", ROLE_SYSTEM_CHECKBUTTON}}));
  const Read plaque = read_accessible(root.hwnd());
  EXPECT_EQ(plaque.name, L"WS-01");
  EXPECT_EQ(plaque.description, L"Computer");
}

TEST_F(AccessibilityTest, TheWarningReadsAsASentenceThatFollowsTheCount) {
  start();
  edit_config("role", "Render farm");
  clock.advance(10s);
  struct Case {
    PowerAction button;
    const wchar_t* action;
  };
  for (const Case& c : {Case{PowerAction::shutdown, L"Shutdown"}, Case{PowerAction::restart, L"Restart"}}) {
    click(widget->main_view()->power_button(c.button));
    Read warning = read_accessible(root.hwnd());
    EXPECT_EQ(warning.name, std::wstring(L"Local power warning: ") + c.action + L" of WS-01 in 30 seconds");
    EXPECT_EQ(warning.description, std::wstring(L"Render farm\nAction: ") + c.action);
    EXPECT_EQ(warning.value, L"30 seconds");
    EXPECT_EQ(warning.role, ROLE_SYSTEM_ALERT);
    EXPECT_TRUE(warning.state & STATE_SYSTEM_ALERT_HIGH);

    clock.advance(1s);
    warning = read_accessible(root.hwnd());
    EXPECT_EQ(warning.name, std::wstring(L"Local power warning: ") + c.action + L" of WS-01 in 29 seconds");
    EXPECT_EQ(warning.value, L"29 seconds");
    const Read abort = read_accessible(widget->warning_view()->abort_button().hwnd());
    EXPECT_EQ(abort.name, L"ABORT - Cancel This");
    EXPECT_EQ(abort.role, ROLE_SYSTEM_PUSHBUTTON);
    widget->abort_action();
  }
  EXPECT_EQ(read_accessible(root.hwnd()).name, L"WS-01");
}

TEST_F(AccessibilityTest, AfterAFailureConfirmReadsAsUnavailable) {
  start();
  platform.start_error = 5;
  click(widget->main_view()->power_button(PowerAction::shutdown));
  const HWND confirm = widget->warning_view()->confirm_button().hwnd();
  EXPECT_FALSE(read_accessible(confirm).state & STATE_SYSTEM_UNAVAILABLE);
  click(widget->warning_view()->confirm_button());
  const Read read = read_accessible(confirm);
  EXPECT_EQ(read.name, L"CONFIRM NOW - I Mean It");
  EXPECT_EQ(read.role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_TRUE(read.state & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_FALSE(read_accessible(widget->warning_view()->abort_button().hwnd()).state & STATE_SYSTEM_UNAVAILABLE);
}

TEST_F(AccessibilityTest, TheWarningsDescriptionReadsThePurposeUnderTheRole) {
  start();
  edit_config("purpose", "Nightly builds, do not restart by day");
  clock.advance(10s);
  platform.remote_client = "LAPTOP-7";
  click(widget->main_view()->power_button(PowerAction::shutdown));
  const Read warning = read_accessible(root.hwnd());
  EXPECT_EQ(warning.name, L"Local power warning: Shutdown of WS-01 in 30 seconds");
  EXPECT_EQ(warning.description, L"Computer\nNightly builds, do not restart by day\nAction: Shutdown\n"
                                 L"You are connected remotely from LAPTOP-7.");
}

TEST_F(AccessibilityTest, TheWarningIsAnnouncedAtTheStartAtTenAndForTheLastFive) {
  start();
  edit_config("safe_shutdown_delay_seconds", 12);
  clock.advance(10s);
  heard(EVENT_SYSTEM_ALERT);
  click(widget->main_view()->power_button(PowerAction::shutdown));
  for (int second = 0; second < 12; ++second) {
    pump_messages();
    clock.advance(1s);
  }
  std::vector<std::wstring> announced;
  for (const HeardEvent& e : heard(EVENT_SYSTEM_ALERT)) {
    EXPECT_EQ(e.window, root.hwnd());
    announced.push_back(e.name);
  }
  std::vector<std::wstring> expected;
  for (int n : {12, 10, 5, 4, 3, 2, 1}) {
    expected.push_back(L"Local power warning: Shutdown of WS-01 in " + std::to_wstring(n) +
                       (n == 1 ? L" second" : L" seconds"));
  }
  EXPECT_EQ(announced, expected);
  EXPECT_EQ(heard(EVENT_OBJECT_LIVEREGIONCHANGED).size(), expected.size());
  EXPECT_EQ(platform.started.size(), 1u);
}

TEST_F(AccessibilityTest, ACommandThatDidNotGoThroughIsReadAndAnnouncedWithItsReason) {
  start();
  platform.start_error = 5;
  platform.other_users = {"alice"};
  click(widget->main_view()->power_button(PowerAction::shutdown));
  click(widget->warning_view()->confirm_button());
  const Read warning = read_accessible(root.hwnd());
  EXPECT_EQ(warning.name, L"Local power warning: Shutdown of WS-01");
  EXPECT_EQ(warning.description, L"Computer\nAction: Shutdown\n1 other user is signed in: alice\n"
                                 L"Their programs and yours will close without asking.\n"
                                 L"Shutdown did not start: Access is denied.");
  EXPECT_EQ(warning.value, L"Shutdown did not start: Access is denied.");
  const std::vector<HeardEvent> alerts = heard(EVENT_SYSTEM_ALERT);  // at the start, then the failure
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1].name, L"Local power warning: Shutdown of WS-01");
}

}  // namespace
}  // namespace marquell

namespace marquell {
namespace {

class SettingsAccessibilityTest : public AccessibilityTest {
 protected:
  SettingsWindow& open() {
    click(widget->main_view()->settings_button());
    return *widget->settings_window();
  }
  // Runs the widget's own message loop over what is queued now, as the user's keys arrive; the
  // loop makes the characters from the key presses.
  void run_loop() {
    PostQuitMessage(0);
    ui::WaitList waits;
    ui::run_message_loop(root.hwnd(), waits, [this] { widget->abort_action(); });
    pump_messages();
  }
  static void post_key(HWND focus, UINT key, bool alt = false) {
    const LPARAM alt_down = alt ? (1 << 29) : 0;
    PostMessageW(focus, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | alt_down);
    PostMessageW(focus, alt ? WM_SYSKEYUP : WM_KEYUP, key, 1 | alt_down | (3u << 30));
  }
  static std::wstring text_of(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
  }
};

TEST_F(SettingsAccessibilityTest, EachLabelComesJustBeforeItsControlAndValuesAreReadable) {
  start();
  SettingsWindow& window = open();
  struct Row {
    HWND entry;
    const wchar_t* label;
    const wchar_t* name;
    const wchar_t* shortcut;
  };
  const Row rows[] = {{window.role_entry(), L"&Role", L"Role", L"Alt+R"},
                      {window.purpose_entry(), L"&Purpose", L"Purpose", L"Alt+P"},
                      {window.countdown_entry(), L"Safety &countdown seconds", L"Safety countdown seconds", L"Alt+c"}};
  for (const Row& row : rows) {
    EXPECT_EQ(text_of(GetWindow(row.entry, GW_HWNDPREV)), row.label);
    // The system's object for an entry takes its name and shortcut from the label before it.
    const Read entry = read_accessible(row.entry);
    EXPECT_EQ(entry.name, row.name);
    EXPECT_EQ(entry.shortcut, row.shortcut);
    EXPECT_EQ(entry.role, ROLE_SYSTEM_TEXT);
  }

  std::vector<std::wstring> read_only;
  for (HWND child = GetWindow(window.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (text_of(child) == L"Machine name" || text_of(child) == L"Hostname") {
      read_only.push_back(read_accessible(child).name + L": " + read_accessible(GetWindow(child, GW_HWNDNEXT)).name);
    }
  }
  EXPECT_EQ(read_only, (std::vector<std::wstring>{L"Machine name: WS-01", L"Hostname: WS-01"}));
}

TEST_F(SettingsAccessibilityTest, CheckBoxesAnswerAsCheckBoxes) {
  start();
  SettingsWindow& window = open();
  ui::CheckBox& startup = window.startup_check_box();
  ui::CheckBox& topmost = window.topmost_check_box();
  EXPECT_EQ(SendMessageW(startup.hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(topmost.hwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Read read = read_accessible(startup.hwnd());
  EXPECT_EQ(read.name, L"Start with Windows");
  EXPECT_EQ(read.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_TRUE(read.state & STATE_SYSTEM_CHECKED);

  click(startup);
  EXPECT_EQ(SendMessageW(startup.hwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(read_accessible(startup.hwnd()).state & STATE_SYSTEM_CHECKED);
  SendMessageW(topmost.hwnd(), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(read_accessible(topmost.hwnd()).state & STATE_SYSTEM_CHECKED);
  EXPECT_FALSE(window.values().start_with_windows);
  EXPECT_TRUE(window.values().always_on_top);

  click(window.save_button());
  EXPECT_FALSE(saved_record().start_with_windows);
  EXPECT_TRUE(saved_record().always_on_top);
}

TEST_F(SettingsAccessibilityTest, KeysWorkAsInADialog) {
  start();
  SettingsWindow& window = open();
  const HWND settings = window.hwnd();
  // Alt and an underlined letter: a label's moves to its entry, a check box's flips it.
  post_key(GetFocus(), 'P', true);
  run_loop();
  EXPECT_EQ(GetFocus(), window.purpose_entry());
  post_key(GetFocus(), 'T', true);
  run_loop();
  EXPECT_EQ(GetFocus(), window.topmost_check_box().hwnd());
  EXPECT_TRUE(window.values().always_on_top);
  post_key(GetFocus(), 'C', true);
  run_loop();
  EXPECT_EQ(GetFocus(), window.countdown_entry());

  post_key(GetFocus(), VK_RETURN);
  run_loop();
  ASSERT_EQ(widget->settings_window(), &window);

  // Escape is Cancel: the window goes, nothing is saved, and the plaque is not rebuilt.
  const std::string before = read_config();
  const MainView* plaque = widget->main_view();
  post_key(GetFocus(), VK_ESCAPE);
  run_loop();
  EXPECT_FALSE(IsWindow(settings));
  EXPECT_FALSE(widget->settings_window());
  EXPECT_EQ(widget->main_view(), plaque);
  EXPECT_EQ(read_config(), before);
}

}  // namespace
}  // namespace marquell
