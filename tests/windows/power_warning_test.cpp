#include <algorithm>

#include "widget_fixture.h"

#include <shellapi.h>

namespace marquell {
namespace {

// The note under the other users: what the command does to their programs.
constexpr const wchar_t* CLOSED_UNASKED = L"Their programs and yours will close without asking.";

class PowerWarningTest : public MarquellTest {
 protected:
  Marquell& start_with_delay(std::int64_t seconds) {
    Marquell& marquell = start();
    edit_config("safe_shutdown_delay_seconds", seconds);
    clock.advance(10s);
    EXPECT_EQ(saved_record().safe_shutdown_delay_seconds, seconds);
    start_of_warning = clock.elapsed();
    return marquell;
  }
  std::wstring count() const { return widget->warning_view() ? widget->warning_view()->count() : L"(no warning)"; }
  // No count is running: the ten-second reload is the one timer left.
  bool only_the_reload_is_due() const { return clock.pending() == 1; }
  std::wstring failure() const { return widget->warning_view()->failure(); }
  std::vector<std::wstring> notes() const { return widget->warning_view()->notes(); }
  // The window has the warning's size and stands where the placement puts that size.
  void expect_placed_for_its_size() const {
    RECT bounds{}, screen{};
    GetWindowRect(root.hwnd(), &bounds);
    GetWindowRect(GetDesktopWindow(), &screen);
    const SIZE size = widget->warning_view()->size();
    EXPECT_EQ(bounds.right - bounds.left, size.cx);
    EXPECT_EQ(bounds.bottom - bounds.top, size.cy);
    EXPECT_EQ(bounds.left, screen.right - size.cx - 20);
    EXPECT_EQ(bounds.top, screen.bottom - size.cy - 60);
  }

  std::chrono::milliseconds start_of_warning{};
};

TEST_F(PowerWarningTest, CountsDownOnceASecondAndThenStartsTheCommand) {
  Marquell& marquell = start_with_delay(3);
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  ASSERT_TRUE(marquell.warning_view());
  EXPECT_FALSE(marquell.main_view());
  EXPECT_EQ(marquell.warning_view()->line(0), L"LOCAL POWER WARNING");
  EXPECT_EQ(marquell.warning_view()->line(1), L"WS-01");
  EXPECT_EQ(marquell.warning_view()->line(2), L"Computer");
  EXPECT_EQ(marquell.warning_view()->line(3), L"Action: Shutdown");
  EXPECT_EQ(GetFocus(), marquell.warning_view()->abort_button().hwnd());

  for (const wchar_t* expected : {L"3 seconds", L"2 seconds", L"1 second"}) {
    EXPECT_EQ(count(), expected);
    EXPECT_TRUE(platform.started.empty());
    clock.advance(999ms);
    EXPECT_EQ(count(), expected);
    clock.advance(1ms);
  }
  EXPECT_EQ(count(), L"0 seconds");
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].program, "C:\\windows\\system32\\shutdown.exe");
  EXPECT_EQ(platform.started[0].arguments, "/s /t 0");
  EXPECT_EQ(platform.started[0].at, start_of_warning + 3s);
  EXPECT_TRUE(only_the_reload_is_due());

  clock.advance(60s);
  EXPECT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(count(), L"0 seconds");  // Fired: the warning stays
}

TEST_F(PowerWarningTest, LateTimersDoNotDelayTheAction) {
  Marquell& marquell = start_with_delay(5);
  clock.lateness = 300ms;
  click(marquell.main_view()->power_button(PowerAction::restart));
  clock.advance(6s);
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].arguments, "/r /t 0");
  EXPECT_EQ(platform.started[0].at, start_of_warning + 5s + 300ms);
}

TEST_F(PowerWarningTest, AbortAtAnyPointReturnsToThePlaqueAndNothingStarts) {
  Marquell& marquell = start_with_delay(2);
  for (const auto wait : {0ms, 1500ms, 1999ms}) {
    click(marquell.main_view()->power_button(PowerAction::restart));
    clock.advance(wait);
    marquell.abort_action();
    ASSERT_TRUE(marquell.main_view());
    EXPECT_FALSE(marquell.warning_view());
    EXPECT_TRUE(only_the_reload_is_due());
  }
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  click(marquell.warning_view()->abort_button());
  EXPECT_TRUE(marquell.main_view());
  clock.advance(60s);
  EXPECT_TRUE(platform.started.empty());
}

TEST_F(PowerWarningTest, ConfirmStartsAtOnceAndOnlyOnce) {
  Marquell& marquell = start_with_delay(30);
  click(marquell.main_view()->power_button(PowerAction::restart));
  clock.advance(2s);
  click(marquell.warning_view()->confirm_button());
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].arguments, "/r /t 0");
  EXPECT_EQ(platform.started[0].at, start_of_warning + 2s);
  EXPECT_EQ(count(), L"28 seconds");
  click(marquell.warning_view()->confirm_button());
  clock.advance(60s);
  EXPECT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(count(), L"28 seconds");

  click(marquell.warning_view()->abort_button());
  EXPECT_TRUE(marquell.main_view());
}

TEST_F(PowerWarningTest, AReloadThatFindsAChangedFileEndsTheCount) {
  Marquell& marquell = start_with_delay(30);
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  clock.advance(4s);
  edit_config("role", "Changed");
  clock.advance(6s);
  ASSERT_TRUE(marquell.main_view());
  EXPECT_EQ(marquell.main_view()->content().role, L"Changed");
  EXPECT_TRUE(only_the_reload_is_due());
  clock.advance(60s);
  EXPECT_TRUE(platform.started.empty());

  // An unchanged file leaves a count alone.
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  clock.advance(10s);
  EXPECT_EQ(count(), L"20 seconds");
}

TEST_F(PowerWarningTest, ADisplayChangeKeepsTheCountAndItsTimes) {
  Marquell& marquell = start_with_delay(5);
  click(marquell.main_view()->power_button(PowerAction::restart));
  clock.advance(2s);
  const POINT placed = root.position();
  root.move_to({0, 0});
  change_the_display(root);
  EXPECT_EQ(root.position().x, placed.x);  // placed again
  EXPECT_EQ(root.position().y, placed.y);
  ASSERT_TRUE(marquell.warning_view());
  EXPECT_EQ(marquell.warning_view()->action(), PowerAction::restart);
  EXPECT_EQ(count(), L"3 seconds");
  EXPECT_EQ(GetFocus(), marquell.warning_view()->abort_button().hwnd());
  clock.advance(3s);
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].at, start_of_warning + 5s);

  change_the_display(root);  // fired: the warning stays as it stood
  EXPECT_EQ(count(), L"0 seconds");
  clock.advance(10s);
  EXPECT_EQ(platform.started.size(), 1u);
}

TEST_F(PowerWarningTest, LongNamesWrapInsteadOfWideningTheWarning) {
  Marquell& marquell = start();
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  const SIZE short_role = marquell.warning_view()->size();
  marquell.abort_action();
  edit_config("role", std::string(40, 'W') + " " + std::string(40, 'W') + " and more words to wrap");
  clock.advance(10s);
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  const SIZE long_role = marquell.warning_view()->size();
  EXPECT_GT(long_role.cy, short_role.cy);
  EXPECT_LE(long_role.cx, std::max<LONG>(short_role.cx, 300 + 28 + 6));
}

TEST_F(PowerWarningTest, TheLongestTextsKeepTheCountAndTheButtonsInsideTheWorkArea) {
  std::string words;
  while (words.size() < 16384) words += "Nightly builds, do not restart by day. ";
  words.resize(16384);
  Marquell& marquell = start_with_delay(30);
  // With short texts the count and the buttons set the width; long ones wrap within it or the wrap width.
  press_power_button(PowerAction::shutdown);
  const LONG widest = std::max<LONG>(marquell.warning_view()->size().cx, 300 + 28 + 6);
  marquell.abort_action();
  edit_config("role", words);
  edit_config("purpose", words);
  // Dropped at the bottom edge: the warning opens upward, inside the work area all the same.
  edit_config("custom_position", parse_json(R"({"enabled": true, "x": 100, "y": 5000})").value());
  clock.advance(10s);
  platform.other_users = {words.substr(0, 300), "bob"};
  platform.remote_client = words.substr(0, 300);
  press_power_button(PowerAction::shutdown);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(root.hwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT bounds{}, inside{};
  GetWindowRect(root.hwnd(), &bounds);
  EXPECT_TRUE(IntersectRect(&inside, &bounds, &monitor.rcWork) && EqualRect(&inside, &bounds));
  EXPECT_LE(marquell.warning_view()->size().cx, widest);
  // Every button and the count stand inside the window, under the texts.
  for (const HWND button : {marquell.warning_view()->abort_button().hwnd(), marquell.warning_view()->confirm_button().hwnd()}) {
    RECT box{};
    GetWindowRect(button, &box);
    EXPECT_TRUE(IntersectRect(&inside, &box, &bounds) && EqualRect(&inside, &box));
  }
  const std::vector<DrawnText> texts = marquell.warning_view()->drawn_texts();
  const auto count = std::find_if(texts.begin(), texts.end(), [](const DrawnText& t) { return t.text == L"30 seconds"; });
  ASSERT_NE(count, texts.end());
  EXPECT_LE(count->box.bottom, marquell.warning_view()->size().cy);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const DrawnText& t) { return t.text.ends_with(L"\u2026"); }), 4);
  save_screenshot(root.hwnd(), "warning-long-texts");
  clock.advance(30s);
  EXPECT_EQ(platform.started.size(), 1u);
}

TEST_F(PowerWarningTest, WithNothingToAddTheWarningIsTheCountAndTheButtons) {
  Marquell& marquell = start_with_delay(1);
  press_power_button(PowerAction::shutdown);
  const SIZE before = marquell.warning_view()->size();
  EXPECT_EQ(notes(), std::vector<std::wstring>{});
  EXPECT_FALSE(marquell.warning_view()->typed_name_entry());
  EXPECT_EQ(GetFocus(), marquell.warning_view()->abort_button().hwnd());
  clock.advance(1s);
  ASSERT_EQ(platform.started.size(), 1u);
  const POINT placed = root.position();
  end_command(0);  // a command that succeeds changes nothing on screen
  EXPECT_EQ(count(), L"0 seconds");
  EXPECT_EQ(failure(), L"");
  EXPECT_EQ(marquell.warning_view()->size().cx, before.cx);
  EXPECT_EQ(marquell.warning_view()->size().cy, before.cy);
  EXPECT_EQ(root.position().x, placed.x);
  EXPECT_EQ(root.position().y, placed.y);
  expect_placed_for_its_size();
}

TEST_F(PowerWarningTest, ACommandThatDidNotGoThroughSaysWhyInPlaceOfTheCount) {
  struct Case {
    std::optional<std::uint32_t> start_error, exit_status;
    PowerAction action;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {5, {}, PowerAction::shutdown, L"Shutdown did not start: Access is denied."},
      {1234, {}, PowerAction::restart, L"Restart did not start: error 1234."},
      {{}, 5, PowerAction::shutdown, L"Shutdown did not start: Access is denied."},
      {{}, 1190, PowerAction::restart, L"Restart did not start: exit status 1190."},
  };
  Marquell& marquell = start_with_delay(2);
  for (const Case& c : cases) {
    platform.start_error = c.start_error;
    press_power_button(c.action);
    const SIZE counting = marquell.warning_view()->size();
    clock.advance(2s);
    ASSERT_TRUE(marquell.warning_view());
    if (c.exit_status) {
      EXPECT_EQ(failure(), L"");
      end_command(*c.exit_status);
    }
    EXPECT_EQ(failure(), c.expected);
    EXPECT_NE(marquell.warning_view()->size().cy, counting.cy);
    expect_placed_for_its_size();
    // Still fired: CONFIRM starts nothing more, ABORT returns to the plaque.
    EXPECT_TRUE(only_the_reload_is_due());
    const std::size_t started = platform.started.size();
    click(marquell.warning_view()->confirm_button());
    clock.advance(10s);
    EXPECT_EQ(platform.started.size(), started);
    EXPECT_EQ(failure(), c.expected);
    click(marquell.warning_view()->abort_button());
    ASSERT_TRUE(marquell.main_view());
  }
}

// The colour the screen shows just inside `button`'s top-left corner, as 0xRRGGBB.
std::uint32_t face_of(HWND root, const ui::FlatButton& button) {
  BITMAPINFOHEADER info{};
  const std::string pixels = screenshot_pixels(root, &info);
  RECT face{};
  GetWindowRect(button.hwnd(), &face);
  MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&face), 2);
  const int x = face.left + 2, row = info.biHeight - 1 - (face.top + 2);
  const int stride = (info.biWidth * 3 + 3) / 4 * 4;
  const auto* pixel = reinterpret_cast<const unsigned char*>(pixels.data()) + row * stride + x * 3;
  return std::uint32_t{pixel[2]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[0];
}

// Tab as the message loop hands it to the window that holds the focus.
void press_tab(HWND root) {
  MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(root, &message));
  message.message = WM_KEYUP;
  IsDialogMessageW(root, &message);
  pump_messages();
}

TEST_F(PowerWarningTest, AfterAFailureConfirmIsGreyedAndPassedOverWhileAbortAndEscapeStay) {
  Marquell& marquell = start_with_delay(2);
  platform.start_error = 5;
  press_power_button(PowerAction::shutdown);
  ui::FlatButton& confirm = marquell.warning_view()->confirm_button();
  // Counting, CONFIRM is an ordinary button in its green, and Tab reaches it.
  EXPECT_TRUE(IsWindowEnabled(confirm.hwnd()));
  EXPECT_EQ(face_of(root.hwnd(), confirm), 0x15803du);
  press_tab(root.hwnd());
  EXPECT_EQ(GetFocus(), confirm.hwnd());
  // The focus on CONFIRM as the count ends: it moves to ABORT with the failure.
  clock.advance(2s);
  ASSERT_EQ(failure(), L"Shutdown did not start: Access is denied.");
  EXPECT_FALSE(IsWindowEnabled(confirm.hwnd()));
  EXPECT_EQ(GetFocus(), marquell.warning_view()->abort_button().hwnd());
  EXPECT_EQ(face_of(root.hwnd(), confirm), 0x4b5057u);
  save_screenshot(root.hwnd(), "warning-failed");
  for (int i = 0; i < 3; ++i) {
    press_tab(root.hwnd());
    EXPECT_EQ(GetFocus(), marquell.warning_view()->abort_button().hwnd());
  }
  // Built again for the display, it stays so.
  change_the_display(root);
  EXPECT_FALSE(IsWindowEnabled(marquell.warning_view()->confirm_button().hwnd()));
  marquell.abort_action();
  ASSERT_TRUE(marquell.main_view());
  // The next warning offers CONFIRM again.
  platform.start_error.reset();
  press_power_button(PowerAction::restart);
  EXPECT_TRUE(IsWindowEnabled(marquell.warning_view()->confirm_button().hwnd()));
  click(marquell.warning_view()->confirm_button());
  EXPECT_EQ(platform.started.size(), 2u);
}

TEST_F(PowerWarningTest, AFailureAfterTheWarningWentShowsNothing) {
  Marquell& marquell = start_with_delay(30);
  press_power_button(PowerAction::shutdown);
  click(marquell.warning_view()->confirm_button());
  change_the_display(root);  // the warning built again still waits for the command
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_TRUE(clock.waits_on(platform.started[0].exit_status.get()));
  click(marquell.warning_view()->abort_button());
  EXPECT_FALSE(clock.waits_on(platform.started[0].exit_status.get()));
  end_command(5);
  EXPECT_TRUE(marquell.main_view());
  EXPECT_FALSE(marquell.warning_view());

  // A failure shown survives a display change.
  press_power_button(PowerAction::shutdown);
  click(marquell.warning_view()->confirm_button());
  end_command(5);
  change_the_display(root);
  EXPECT_EQ(failure(), L"Shutdown did not start: Access is denied.");
  expect_placed_for_its_size();
}

TEST_F(PowerWarningTest, OtherSignedInUsersAreNamedAndCountedAgainAtEachStep) {
  Marquell& marquell = start_with_delay(30);
  platform.other_users = {"alice", "bob"};
  press_power_button(PowerAction::shutdown);
  EXPECT_EQ(notes(), (std::vector<std::wstring>{L"2 other users are signed in: alice, bob", CLOSED_UNASKED}));
  EXPECT_EQ(marquell.warning_view()->line(3), L"Action: Shutdown");
  const SIZE two = marquell.warning_view()->size();
  expect_placed_for_its_size();

  platform.other_users = {"alice", "bob", "carol", "dave", "J\xC3\xBCrgen"};
  clock.advance(999ms);
  EXPECT_EQ(notes().size(), 2u);
  EXPECT_EQ(notes()[0], L"2 other users are signed in: alice, bob");
  clock.advance(1ms);
  EXPECT_EQ(notes()[0], L"5 other users are signed in: alice, bob, carol and 2 more");
  EXPECT_GE(marquell.warning_view()->size().cx, two.cx);
  expect_placed_for_its_size();

  platform.other_users = {"bob"};
  clock.advance(1s);
  EXPECT_EQ(notes()[0], L"1 other user is signed in: bob");
  platform.other_users.clear();
  clock.advance(1s);
  EXPECT_EQ(notes(), std::vector<std::wstring>{});
  EXPECT_EQ(count(), L"27 seconds");

  platform.other_users = {"alice"};
  marquell.abort_action();
  press_power_button(PowerAction::restart);
  EXPECT_EQ(notes(), (std::vector<std::wstring>{L"1 other user is signed in: alice", CLOSED_UNASKED}));
}

TEST_F(PowerWarningTest, WithOthersSignedInAsTheCommandStartsItClosesTheirProgramsWithoutAsking) {
  // shutdown.exe fails with 1191 while others are signed in, unless /f closes every program.
  struct Case {
    const char* what;
    std::vector<std::string> at_the_start, at_the_command;
    PowerAction action;
    const char* arguments;
  };
  const Case cases[] = {
      {"nobody else", {}, {}, PowerAction::shutdown, "/s /t 0"},
      {"others throughout", {"alice"}, {"alice", "bob"}, PowerAction::restart, "/r /t 0 /f"},
      {"others gone before the end", {"alice"}, {}, PowerAction::shutdown, "/s /t 0"},
      {"others come during the count", {}, {"bob"}, PowerAction::shutdown, "/s /t 0 /f"},
  };
  Marquell& marquell = start_with_delay(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.started.clear();
    platform.other_users = c.at_the_start;
    press_power_button(c.action);
    clock.advance(1s);
    platform.other_users = c.at_the_command;
    clock.advance(1s);
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].arguments, c.arguments);
    // The last second showed the note with the others, as the command then did.
    const std::vector<std::wstring> shown = notes();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), CLOSED_UNASKED) != shown.end(), !c.at_the_command.empty());
    marquell.abort_action();
  }
}

TEST_F(PowerWarningTest, ARemoteSessionSaysWhereTheUserIsConnectedFrom) {
  Marquell& marquell = start_with_delay(30);
  press_power_button(PowerAction::shutdown);
  const SIZE plain = marquell.warning_view()->size();
  platform.remote_client = "LAPTOP-7";
  platform.other_users = {"alice", "bob"};
  press_power_button(PowerAction::shutdown);
  EXPECT_EQ(notes(), (std::vector<std::wstring>{L"2 other users are signed in: alice, bob", CLOSED_UNASKED,
                                                L"You are connected remotely from LAPTOP-7."}));
  EXPECT_GT(marquell.warning_view()->size().cy, plain.cy);
  expect_placed_for_its_size();
  save_screenshot(root.hwnd(), "warning-other-users");

  platform.remote_client = "";
  platform.other_users.clear();
  clock.advance(1s);
  EXPECT_EQ(notes(), std::vector<std::wstring>{L"You are connected remotely."});
  marquell.abort_action();
  EXPECT_FALSE(marquell.warning_view());
}

TEST_F(PowerWarningTest, APurposeOtherThanTheDefaultIsOneMoreLineUnderTheRole) {
  Marquell& marquell = start_with_delay(30);
  press_power_button(PowerAction::shutdown);
  const SIZE plain = marquell.warning_view()->size();
  EXPECT_EQ(marquell.config().purpose, "Local machine");
  EXPECT_EQ(marquell.warning_view()->purpose(), L"");
  EXPECT_EQ(marquell.warning_view()->line(3), L"Action: Shutdown");
  marquell.abort_action();

  edit_config("purpose", "Nightly builds, do not restart by day");
  clock.advance(10s);
  platform.other_users = {"alice"};
  press_power_button(PowerAction::restart);
  const WarningView& view = *marquell.warning_view();
  EXPECT_EQ(view.line(2), L"Computer");
  EXPECT_EQ(view.purpose(), L"Nightly builds, do not restart by day");
  EXPECT_EQ(view.line(3), L"Nightly builds, do not restart by day");
  EXPECT_EQ(view.line(4), L"Action: Restart");
  EXPECT_EQ(notes(), (std::vector<std::wstring>{L"1 other user is signed in: alice", CLOSED_UNASKED}));
  EXPECT_EQ(view.size().cx, plain.cx);
  EXPECT_GT(view.size().cy, plain.cy);
  const SIZE with_purpose = view.size();
  expect_placed_for_its_size();
  clock.advance(1s);  // the notes counted again leave the purpose where it is
  EXPECT_EQ(marquell.warning_view()->purpose(), L"Nightly builds, do not restart by day");
  EXPECT_EQ(notes(), (std::vector<std::wstring>{L"1 other user is signed in: alice", CLOSED_UNASKED}));

  // A long one wraps like the notes; the policy's purpose stands over the file's.
  platform.set_policy(RegistryHive::local_machine, "Purpose",
                      std::string("Builds every night from ten to six; restart only in the window agreed with the "
                                  "release team"));
  clock.advance(10s);
  press_power_button(PowerAction::shutdown);
  EXPECT_EQ(marquell.warning_view()->purpose().substr(0, 11), L"Builds ever");
  EXPECT_LE(marquell.warning_view()->size().cx, std::max<LONG>(with_purpose.cx, 300 + 28 + 6));
  EXPECT_GT(marquell.warning_view()->size().cy, with_purpose.cy);

  // A purpose set to the default by policy shows nothing either.
  platform.other_users.clear();
  platform.set_policy(RegistryHive::local_machine, "Purpose", std::string("Local machine"));
  clock.advance(10s);
  press_power_button(PowerAction::shutdown);
  EXPECT_EQ(marquell.warning_view()->purpose(), L"");
  EXPECT_EQ(marquell.warning_view()->size().cy, plain.cy);
}

// Types into the focused control as the keyboard does, one character at a time.
void type_into(HWND entry, std::wstring_view text) {
  for (const wchar_t c : text) SendMessageW(entry, WM_CHAR, c, 1);
  pump_messages();
}

TEST_F(PowerWarningTest, TheGuardHoldsTheCountAndConfirmUntilTheNameIsTyped) {
  platform.set_policy(RegistryHive::local_machine, "RequireTypedName", 1u);
  Marquell& marquell = start_with_delay(3);
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  const ui::TextEntry* entry = marquell.warning_view()->typed_name_entry();
  ASSERT_TRUE(entry);
  EXPECT_EQ(marquell.warning_view()->typed_name_prompt(), L"Type WS-01 to continue");
  EXPECT_EQ(GetFocus(), entry->hwnd());
  expect_placed_for_its_size();
  EXPECT_EQ(count(), L"3 seconds");

  clock.advance(10s);
  click(marquell.warning_view()->confirm_button());
  type_into(entry->hwnd(), L" ws-0");
  clock.advance(10s);
  EXPECT_EQ(count(), L"3 seconds");
  EXPECT_TRUE(platform.started.empty());
  EXPECT_TRUE(only_the_reload_is_due());

  type_into(entry->hwnd(), L"1 ");
  const auto typed = clock.elapsed();
  EXPECT_EQ(count(), L"3 seconds");
  clock.advance(2s);
  EXPECT_EQ(count(), L"1 second");
  type_into(entry->hwnd(), L"x");  // typed once is enough: the count goes on
  clock.advance(1s);
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].arguments, "/s /t 0");
  EXPECT_EQ(platform.started[0].at, typed + 3s);
}

TEST_F(PowerWarningTest, WithTheGuardConfirmActsOnceTheNameIsTypedAndAbortAlways) {
  platform.set_policy(RegistryHive::current_user, "RequireTypedName", 1u);
  Marquell& marquell = start_with_delay(30);
  for (const bool escape : {false, true}) {
    press_power_button(PowerAction::restart);
    type_into(marquell.warning_view()->typed_name_entry()->hwnd(), L"WS");
    if (escape) {
      marquell.abort_action();
    } else {
      click(marquell.warning_view()->abort_button());
    }
    ASSERT_TRUE(marquell.main_view());
  }
  press_power_button(PowerAction::restart);
  type_into(marquell.warning_view()->typed_name_entry()->hwnd(), L"WS-01");
  clock.advance(2s);
  change_the_display(root);  // built again, it keeps what was typed and the count goes on
  EXPECT_EQ(marquell.warning_view()->typed_name_entry()->text(), L"WS-01");
  EXPECT_EQ(count(), L"28 seconds");
  click(marquell.warning_view()->confirm_button());
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].arguments, "/r /t 0");
}

TEST_F(PowerWarningTest, WithoutTheGuardPolicyThereIsNoEntry) {
  for (const auto& value : {std::optional<RegistryValue>{}, std::optional<RegistryValue>{0u},
                            std::optional<RegistryValue>{2u}, std::optional<RegistryValue>{std::string("1")}}) {
    if (value) platform.set_policy(RegistryHive::local_machine, "RequireTypedName", *value);
    Marquell& marquell = start_with_delay(2);
    press_power_button(PowerAction::shutdown);
    EXPECT_FALSE(marquell.warning_view()->typed_name_entry());
    EXPECT_EQ(marquell.warning_view()->typed_name_prompt(), L"");
    EXPECT_EQ(GetFocus(), marquell.warning_view()->abort_button().hwnd());
    clock.advance(2s);
    EXPECT_EQ(platform.started.size(), 1u);
    platform.started.clear();
    widget.reset();
  }
}

TEST_F(PowerWarningTest, TheGuardSetToTwoAsksOnlyInARemoteSessionOrWithOthersSignedIn) {
  struct Case {
    std::vector<std::string> others;
    std::optional<std::string> remote_client;
    bool asks;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{"alice"}, {}, true},
      {{}, "LAPTOP-7", true},
      {{}, "", true},  // remote without a client name
      {{"alice", "bob"}, "LAPTOP-7", true},
  };
  for (const RegistryHive hive : {RegistryHive::local_machine, RegistryHive::current_user}) {
    platform.set_policy(hive, "RequireTypedName", 2u);
    Marquell& marquell = start_with_delay(3);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.others) + " " + c.remote_client.value_or("(console)"));
      platform.other_users = c.others;
      platform.remote_client = c.remote_client;
      press_power_button(PowerAction::shutdown);
      ASSERT_TRUE(marquell.warning_view());
      EXPECT_EQ(marquell.warning_view()->typed_name_entry() != nullptr, c.asks);
      EXPECT_EQ(marquell.warning_view()->typed_name_prompt(), c.asks ? L"Type WS-01 to continue" : L"");
      // Decided when the warning opens: the session changing under the count changes neither way.
      platform.other_users = c.asks ? std::vector<std::string>{} : std::vector<std::string>{"carol"};
      platform.remote_client.reset();
      clock.advance(1s);
      EXPECT_EQ(marquell.warning_view()->typed_name_entry() != nullptr, c.asks);
      change_the_display(root);
      EXPECT_EQ(marquell.warning_view()->typed_name_entry() != nullptr, c.asks);
      EXPECT_EQ(count(), c.asks ? L"3 seconds" : L"2 seconds");
      marquell.abort_action();
    }
    EXPECT_TRUE(platform.started.empty());
    widget.reset();
    platform.remove_policy(hive, "RequireTypedName");
  }
}

// The reason typed into the warning's entry, and what the command makes of it.
class ReasonTest : public PowerWarningTest {
 protected:
  const Event* last_event(EventId id) const {
    for (auto event = events.events.rbegin(); event != events.events.rend(); ++event) {
      if (event->id == id) return &*event;
    }
    return nullptr;
  }
};

TEST_F(ReasonTest, TheCountAndConfirmWaitForAReasonThatThenGoesIntoTheCommand) {
  platform.set_policy(RegistryHive::local_machine, "RequireReason", 1u);
  Marquell& marquell = start_with_delay(3);
  click(marquell.main_view()->power_button(PowerAction::shutdown));
  WarningView& view = *marquell.warning_view();
  ASSERT_TRUE(view.reason_entry());
  EXPECT_FALSE(view.typed_name_entry());
  EXPECT_EQ(view.reason_prompt(), L"Reason for this shutdown");
  EXPECT_EQ(GetFocus(), view.reason_entry()->hwnd());
  expect_placed_for_its_size();
  // Under the action, over the count.
  RECT entry{}, abort{};
  GetWindowRect(view.reason_entry()->hwnd(), &entry);
  GetWindowRect(view.abort_button().hwnd(), &abort);
  EXPECT_LT(entry.bottom, abort.top);

  view.reason_entry()->set_text(L" a \t b ");  // as pasted: a tab cannot be typed into the entry
  SendMessageW(view.reason_entry()->hwnd(), EM_SETSEL, 7, 7);
  clock.advance(10s);
  click(view.confirm_button());
  clock.advance(10s);
  EXPECT_EQ(count(), L"3 seconds");
  EXPECT_TRUE(platform.started.empty());
  EXPECT_TRUE(only_the_reload_is_due());

  type_into(view.reason_entry()->hwnd(), L"\"c");
  const auto typed = clock.elapsed();
  clock.advance(3s);
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].arguments, "/s /t 0 /d p:0:0 /c \"a   b \\\"c\"");
  EXPECT_EQ(platform.started[0].at, typed + 3s);
  const Event* started = last_event(EventId::command_started);
  ASSERT_TRUE(started);
  EXPECT_EQ(started->strings.back(), "a   b \"c");
  EXPECT_EQ(started->strings[started->strings.size() - 2],
            "\"C:\\windows\\system32\\shutdown.exe\" /s /t 0 /d p:0:0 /c \"a   b \\\"c\"");
}

TEST_F(ReasonTest, WithTheNameAskedTooTheNameHasTheFocusAndTheCountWaitsForBoth) {
  platform.set_policy(RegistryHive::local_machine, "RequireReason", 1u);
  platform.set_policy(RegistryHive::local_machine, "RequireTypedName", 1u);
  platform.other_users = {"alice"};
  Marquell& marquell = start_with_delay(30);
  press_power_button(PowerAction::restart);
  WarningView* view = marquell.warning_view();
  ASSERT_TRUE(view->reason_entry() && view->typed_name_entry());
  EXPECT_EQ(view->reason_prompt(), L"Reason for this restart");
  EXPECT_EQ(GetFocus(), view->typed_name_entry()->hwnd());
  type_into(view->typed_name_entry()->hwnd(), L"WS-01");
  clock.advance(2s);
  EXPECT_EQ(count(), L"30 seconds");
  type_into(view->reason_entry()->hwnd(), L"Kernel update");
  clock.advance(2s);
  change_the_display(root);  // built again, it keeps both entries and the count goes on
  view = marquell.warning_view();
  EXPECT_EQ(view->reason_entry()->text(), L"Kernel update");
  EXPECT_EQ(count(), L"28 seconds");
  click(view->confirm_button());
  ASSERT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.started[0].arguments, "/r /t 0 /f /d p:0:0 /c \"Kernel update\"");
}

TEST_F(ReasonTest, TheReasonRuleFollowsTheSessionAsTheNameRuleDoes) {
  for (const auto& [value, others, asks] : {std::tuple{RegistryValue{2u}, false, false}, {RegistryValue{2u}, true, true},
                                            {RegistryValue{0u}, true, false},
                                            {RegistryValue{std::string("1")}, true, false}}) {
    platform.set_policy(RegistryHive::current_user, "RequireReason", value);
    platform.other_users = others ? std::vector<std::string>{"alice"} : std::vector<std::string>{};
    Marquell& marquell = start_with_delay(2);
    press_power_button(PowerAction::shutdown);
    EXPECT_EQ(marquell.warning_view()->reason_entry() != nullptr, asks);
    clock.advance(2s);
    EXPECT_EQ(platform.started.size(), asks ? 0u : 1u);
    if (!asks) {
      EXPECT_EQ(platform.started[0].arguments, others ? "/s /t 0 /f" : "/s /t 0");
    }
    platform.started.clear();
    widget.reset();
  }
}

TEST_F(ReasonTest, OutsideTheMaintenanceHoursTheWarningAsksForTheNameAndSaysSo) {
  const std::wstring note = L"Outside the maintenance hours (22:00\u201306:00)";
  platform.set_policy(RegistryHive::local_machine, "RestartHours", std::string("22:00-06:00"));
  platform.set_policy(RegistryHive::local_machine, "RequireReason", 2u);
  platform.local_now = {3, 21 * 60 + 58};  // Wednesday 21:58 as the clock starts
  Marquell& marquell = start_with_delay(2);
  // The local time of each opening: the minute before each end of the hours and the minute itself.
  struct Case {
    std::chrono::milliseconds at;
    bool within;
  };
  const Case cases[] = {
      {2min - 1ms, false},  // 21:59:59.999
      {2min, true},         // 22:00
      {8h + 1min + 59s, true},  // Thursday 05:59:59
      {8h + 2min, false},       // Thursday 06:00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.count());
    clock.advance(c.at - clock.elapsed());
    press_power_button(PowerAction::restart);
    const WarningView& view = *marquell.warning_view();
    EXPECT_EQ(view.typed_name_entry() != nullptr, !c.within);
    EXPECT_EQ(view.reason_entry() != nullptr, !c.within);  // 2 asks outside the hours at the console too
    EXPECT_EQ(view.notes(), c.within ? std::vector<std::wstring>{} : std::vector<std::wstring>{note});
    const Event* opened = last_event(EventId::warning_opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->strings[10], c.within ? "inside" : "outside");
    EXPECT_EQ(opened->strings[5], c.within ? "no" : "yes");  // the typed-name guard
    // Decided when it opened: the clock passing the edge changes nothing.
    clock.advance(1min);
    EXPECT_EQ(marquell.warning_view()->notes(), view.notes());
    EXPECT_EQ(marquell.warning_view()->typed_name_entry() != nullptr, !c.within);
    EXPECT_EQ(platform.started.size(), c.within ? 1u : 0u);
    platform.started.clear();
  }
}

TEST_F(ReasonTest, WithoutHoursThatParseTheWarningIsAsWithoutThePolicy) {
  for (const RegistryValue& value : {RegistryValue{std::string("06:00-06:00")}, RegistryValue{std::string("nightly")},
                                     RegistryValue{2200u}}) {
    platform.set_policy(RegistryHive::local_machine, "RestartHours", value);
    Marquell& marquell = start_with_delay(2);
    press_power_button(PowerAction::shutdown);
    EXPECT_FALSE(marquell.warning_view()->typed_name_entry());
    EXPECT_FALSE(marquell.warning_view()->reason_entry());
    EXPECT_EQ(marquell.warning_view()->notes(), std::vector<std::wstring>{});
    EXPECT_EQ(last_event(EventId::warning_opened)->strings[10], "not set");
    clock.advance(2s);
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].arguments, "/s /t 0");
    platform.started.clear();
    widget.reset();
  }
}

TEST_F(ReasonTest, TheReasonWindowsShowsNamesTheMaintenanceHours) {
  platform.set_policy(RegistryHive::local_machine, "GuardWindowsShutdown", 1u);
  platform.set_policy(RegistryHive::local_machine, "RestartHours", std::string("sat-sun 0:00-24:00"));
  start();
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer), maintenance hours Sat\u2013Sun 00:00\u201324:00");
  platform.remove_policy(RegistryHive::local_machine, "RestartHours");
  widget->abort_action();
  clock.advance(10s);
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
}

// The command line as Windows itself splits it.
TEST(ReasonCommandLine, CommandLineToArgvWReadsTheReasonAsOneArgument) {
  const testing::TestPlatform platform;
  const std::string reasons[] = {R"(a "quoted" /f word)", R"(C:\temp\)", R"(one \" two \\" three)", "\t\x01x\x7f",
                                 "\u041e\u0431\u043d\u043e\u0432\u043b\u0435\u043d\u0438\u0435 \U0001F527",
                                 std::string(600, 'x')};
  for (const std::string& reason : reasons) {
    const std::wstring line = to_wide(power_command_line(PowerAction::shutdown, true, platform, reason));
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_TRUE(arguments);
    std::vector<std::string> read;
    for (int i = 0; i < count; ++i) read.push_back(to_utf8(arguments[i]));
    LocalFree(arguments);
    ASSERT_EQ(read.size(), 9u) << to_utf8(line);
    EXPECT_EQ(read[7], "/c");
    EXPECT_EQ(read[8], shutdown_comment(reason));
  }
}

}  // namespace
}  // namespace marquell
