// Windows' own end of the session, as Windows asks the widget's window: WM_QUERYENDSESSION and,
// after it, WM_ENDSESSION.

#include "widget_fixture.h"

namespace marquell {
namespace {

using Hive = RegistryHive;

// What Windows puts in lParam. A shutdown and a restart both ask with 0: Windows does not say which.
struct Query {
  const char* what;
  LPARAM flags;
  bool refused_under_guard;
};
constexpr Query QUERIES[] = {
    {"shutdown", 0, true},
    {"restart", 0, true},
    {"sign-out", static_cast<LPARAM>(ENDSESSION_LOGOFF), false},
    {"critical", ENDSESSION_CRITICAL, false},
    {"close application", ENDSESSION_CLOSEAPP, false},
    {"forced sign-out", static_cast<LPARAM>(ENDSESSION_LOGOFF | ENDSESSION_CRITICAL), false},
    {"forced close application", ENDSESSION_CLOSEAPP | ENDSESSION_CRITICAL, false},
};

class WindowsShutdownTest : public MarquellTest {
 protected:
  // Windows' question; whether the widget lets the session end.
  bool ask(LPARAM flags) {
    const LRESULT answer = SendMessageW(root.hwnd(), WM_QUERYENDSESSION, 0, flags);
    pump_messages();
    return answer != FALSE;
  }
  // The session goes on: another program refused, or the user chose Cancel on Windows' screen.
  void session_goes_on(LPARAM flags = 0) {
    SendMessageW(root.hwnd(), WM_ENDSESSION, FALSE, flags);
    pump_messages();
  }
  bool blinking() const {
    const View* view = widget->main_view() ? static_cast<const View*>(widget->main_view()) : widget->warning_view();
    return view->outline_lit();
  }
  void let_the_blink_end() { clock.advance(FLASH_STEPS * FLASH_STEP); }
};

TEST_F(WindowsShutdownTest, WithoutThePolicyEveryEndOfTheSessionGoesAheadAndWindowsIsToldNothing) {
  const std::optional<RegistryValue> unset_values[] = {std::nullopt, 0u, 2u, std::string("1")};
  platform.absence = SessionAbsence::locked;  // would let a held shutdown through, were one held
  for (const auto& value : unset_values) {
    if (value) platform.set_policy(Hive::local_machine, "GuardWindowsShutdown", *value);
    start();
    for (const Query& q : QUERIES) {
      SCOPED_TRACE(q.what);
      EXPECT_TRUE(ask(q.flags));
      EXPECT_FALSE(blinking());
      session_goes_on(q.flags);
      EXPECT_TRUE(root.exists());
    }
    // The widget's own command neither: no reason, no timer beyond the reload.
    press_power_button(PowerAction::restart);
    click(widget->warning_view()->confirm_button());
    EXPECT_EQ(clock.pending(), 1u);
    EXPECT_TRUE(ask(0));
    EXPECT_FALSE(widget->shutdown_guard().in_force());
    EXPECT_TRUE(platform.block_reasons.empty());
    // Windows asks the widget at its default level, and nobody asks Windows about the session.
    EXPECT_TRUE(platform.asked_first.empty());
    EXPECT_EQ(platform.absence_asked, 0);
    EXPECT_TRUE(events.events.empty() || events.events.back().id != EventId::windows_shutdown_let_through);
    widget.reset();
  }
}

TEST_F(WindowsShutdownTest, WithThePolicyOnlyAShutdownOrRestartIsRefusedWithAReasonGivenBeforehand) {
  for (const Hive hive : {Hive::local_machine, Hive::current_user}) {
    SCOPED_TRACE(hive == Hive::local_machine ? "machine" : "user");
    platform.set_policy(hive, "GuardWindowsShutdown", 1u);
    start();
    // Windows holds the reason before it asks anything; the entry asked, before the window, that it
    // asks the widget first, and the guard does not ask again.
    EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
    EXPECT_TRUE(platform.asked_first.empty());
    for (const Query& q : QUERIES) {
      SCOPED_TRACE(q.what);
      EXPECT_EQ(ask(q.flags), !q.refused_under_guard);
      EXPECT_EQ(blinking(), q.refused_under_guard);
      // A refusal keeps the reason for Windows' screen; an end let go ahead withdraws it at once.
      EXPECT_EQ(platform.block_reason().has_value(), q.refused_under_guard);
      session_goes_on(q.flags);
      EXPECT_TRUE(root.exists());
      EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
      let_the_blink_end();
      EXPECT_FALSE(blinking());
    }
    EXPECT_TRUE(platform.started.empty());
    // The widget's end withdraws it.
    widget.reset();
    EXPECT_EQ(platform.block_reason(), std::nullopt);
    platform.remove_policy(hive, "GuardWindowsShutdown");
    platform.block_reasons.clear();
    platform.asked_first.clear();
  }
}

TEST_F(WindowsShutdownTest, TheReasonFollowsTheRecordAndThePolicy) {
  platform.set_policy(Hive::current_user, "GuardWindowsShutdown", 1u);
  start();
  edit_config("role", "Build server");
  edit_config("purpose", "Nightly builds, do not restart by day");
  clock.advance(10s);
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Build server): Nightly builds, do not restart by day");
  platform.set_policy(Hive::local_machine, "Role", std::string("Render node"));
  clock.advance(10s);
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Render node): Nightly builds, do not restart by day");
  // Unchanged, Windows is not told again.
  const std::size_t told = platform.block_reasons.size();
  clock.advance(30s);
  EXPECT_EQ(platform.block_reasons.size(), told);

  // The machine's 0 wins over the user's 1: the guard goes, and the reason with it.
  platform.set_policy(Hive::local_machine, "GuardWindowsShutdown", 0u);
  SendMessageW(root.hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Policy"));
  pump_messages();
  EXPECT_EQ(platform.block_reason(), std::nullopt);
  EXPECT_EQ(platform.asked_first, (std::vector<bool>{false}));  // back to the default level, from the entry's
  EXPECT_TRUE(ask(0));
  EXPECT_FALSE(blinking());
}

TEST_F(WindowsShutdownTest, AHeldShutdownGoesAheadWhenNobodyAtTheSessionCanAnswerAndSaysWhy) {
  platform.set_policy(Hive::local_machine, "GuardWindowsShutdown", 1u);
  start();
  struct State {
    SessionAbsence absence;
    const char* why;  // the event's own string
  };
  const State states[] = {{SessionAbsence::none, ""},
                          {SessionAbsence::disconnected, "disconnected"},
                          {SessionAbsence::locked, "locked"},
                          {SessionAbsence::no_user, "no user"}};
  for (const State& state : states) {
    platform.absence = state.absence;
    const bool attended = state.absence == SessionAbsence::none;
    for (const Query& q : QUERIES) {
      SCOPED_TRACE(std::string(q.what) + ", " + state.why);
      events.events.clear();
      const int asked = platform.absence_asked;
      const bool refused = q.refused_under_guard && attended;
      EXPECT_EQ(ask(q.flags), !refused);
      // The session is asked about only for what the guard holds.
      EXPECT_EQ(platform.absence_asked - asked, q.refused_under_guard ? 1 : 0);
      EXPECT_EQ(platform.block_reason().has_value(), refused);
      EXPECT_EQ(blinking(), refused);
      std::vector<EventId> ids;
      for (const Event& event : events.events) ids.push_back(event.id);
      if (refused) {
        EXPECT_EQ(ids, std::vector<EventId>{EventId::windows_shutdown_refused});
      } else if (q.refused_under_guard) {
        ASSERT_EQ(ids, std::vector<EventId>{EventId::windows_shutdown_let_through});
        EXPECT_EQ(events.events[0].type, EventType::warning);
        EXPECT_EQ(events.events[0].strings.back(), state.why);
      } else {
        EXPECT_EQ(ids, std::vector<EventId>{});
      }
      session_goes_on(q.flags);
      EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
      let_the_blink_end();
    }
  }
}

TEST_F(WindowsShutdownTest, TheShutdownThatFollowsTheWidgetsOwnConfirmedCommandGoesAhead) {
  platform.set_policy(Hive::local_machine, "GuardWindowsShutdown", 1u);
  start();
  edit_config("safe_shutdown_delay_seconds", 3);
  clock.advance(10s);
  // While the warning counts, the question comes from elsewhere: refused, and the warning blinks.
  press_power_button(PowerAction::shutdown);
  EXPECT_FALSE(ask(0));
  EXPECT_TRUE(widget->warning_view()->outline_lit());
  let_the_blink_end();

  struct Way {
    const char* what;
    PowerAction action;
    bool confirm;
  };
  for (const Way& way : {Way{"confirmed", PowerAction::restart, true}, Way{"counted down", PowerAction::shutdown, false}}) {
    SCOPED_TRACE(way.what);
    press_power_button(way.action);
    if (way.confirm) {
      click(widget->warning_view()->confirm_button());
    } else {
      clock.advance(3s);
    }
    ASSERT_FALSE(platform.started.empty());
    // Withdrawn before the command started, and every end of the session goes ahead.
    EXPECT_EQ(platform.started.back().block_reason, std::nullopt);
    for (const Query& q : QUERIES) EXPECT_TRUE(ask(q.flags)) << q.what;
    EXPECT_FALSE(widget->warning_view()->outline_lit());
    // However long Windows takes to ask, and after the command has ended well: still the command's.
    clock.advance(10min);
    end_command(0);
    clock.advance(10min);
    EXPECT_EQ(platform.block_reason(), std::nullopt);
    EXPECT_TRUE(ask(0));
    EXPECT_FALSE(widget->warning_view()->outline_lit());
    // Windows says the session goes on: that shutdown is over, and the next one is held again.
    session_goes_on();
    EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
    EXPECT_FALSE(ask(0));
    let_the_blink_end();
  }

  // Windows never asked (a program asked before the widget refused) and the user left the warning.
  press_power_button(PowerAction::restart);
  click(widget->warning_view()->confirm_button());
  end_command(0);
  EXPECT_EQ(platform.block_reason(), std::nullopt);
  widget->abort_action();
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
  EXPECT_FALSE(ask(0));
  let_the_blink_end();

  // The command's shutdown cancelled (another program refused it): the guard is back at once.
  press_power_button(PowerAction::shutdown);
  click(widget->warning_view()->confirm_button());
  EXPECT_TRUE(ask(0));
  session_goes_on();
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
  EXPECT_FALSE(ask(0));
  let_the_blink_end();

  // A command that did not go through: the guard is back as the warning says so.
  press_power_button(PowerAction::restart);
  click(widget->warning_view()->confirm_button());
  EXPECT_EQ(platform.block_reason(), std::nullopt);
  end_command(1190);
  EXPECT_EQ(widget->warning_view()->failure(), L"Restart did not start: exit status 1190.");
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
  EXPECT_FALSE(ask(0));
  platform.start_error = 5;
  let_the_blink_end();
  press_power_button(PowerAction::shutdown);
  click(widget->warning_view()->confirm_button());
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
  EXPECT_FALSE(ask(0));
}

TEST_F(WindowsShutdownTest, AnAbortedCountLeavesTheGuardAsItStood) {
  platform.set_policy(Hive::local_machine, "GuardWindowsShutdown", 1u);
  start();
  press_power_button(PowerAction::shutdown);
  clock.advance(5s);
  widget->abort_action();
  EXPECT_EQ(platform.block_reason(), "This is WS-01 (Computer)");
  EXPECT_EQ(platform.block_reasons.size(), 1u);
  EXPECT_FALSE(ask(0));
  EXPECT_TRUE(platform.started.empty());
}

}  // namespace
}  // namespace marquell
