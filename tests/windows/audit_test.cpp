// The widget's events through the controller, as each step of a warning and each trouble with the
// settings file reports them; the exe's message table against them; and the debug trace.

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "config/settings_file_health.h"
#include "platform/win32_event_log.h"
#include "text/language_list.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

using Strings = std::vector<std::string>;
using Events = std::vector<Event>;

Event event(EventId id, EventType type, Strings strings) { return {id, type, std::move(strings)}; }

constexpr char SHUTDOWN_COMMAND[] = "\"C:\\windows\\system32\\shutdown.exe\" /s /t 0";
constexpr char RESTART_COMMAND[] = "\"C:\\windows\\system32\\shutdown.exe\" /r /t 0";

// The strings of an event of this widget: the machine, the user and the session, then its own.
Strings with(Strings own) {
  Strings strings = {"WS-01", "WS-01\\anna", "1"};
  strings.insert(strings.end(), own.begin(), own.end());
  return strings;
}

// The warning for `action` opened, with the rest of its strings; without maintenance hours, on a
// machine up for the test platform's three hours with no restart pending.
Event opened(PowerAction action, Strings rest) {
  rest.insert(rest.begin(), action == PowerAction::shutdown ? "shutdown" : "restart");
  rest.insert(rest.end(), {"not set", "10800", "none"});
  return {EventId::warning_opened, EventType::information, with(rest)};
}

class AuditTest : public MarquellTest {
 protected:
  // The events reported since the last call.
  std::vector<Event> reported() { return std::exchange(events.events, {}); }
  Marquell& started() {
    Marquell& marquell = start();
    EXPECT_EQ(reported(), Events{});
    return marquell;
  }
  void press(PowerAction action) { click(widget->main_view()->power_button(action)); }
};


TEST_F(AuditTest, AWarningEndedWithoutActingSaysByWhatAndWithHowManySecondsLeft) {
  struct Case {
    const char* name;
    PowerAction action;
    std::function<void()> end;
    Strings ended;  // after the action's name
  };
  const Case cases[] = {
      {"ABORT", PowerAction::shutdown, [this] { click(widget->warning_view()->abort_button()); }, {"ABORT", "25"}},
      {"Escape", PowerAction::restart, [this] { widget->abort_action(); }, {"Escape", "25"}},
      {"a changed file", PowerAction::shutdown,
       [this] {
         edit_config("role", "Changed");
         clock.advance(5s);  // the reload, ten seconds after the last
       },
       {"a change of the settings file", "21"}},  // the reload comes before the step to 20
      {"a changed policy", PowerAction::restart,
       [this] {
         platform.set_policy(RegistryHive::local_machine, "Role", std::string("Build server"));
         clock.advance(5s);
       },
       {"a change of policy", "21"}},
      {"the end of the widget", PowerAction::shutdown, [this] { widget.reset(); }, {"the end of the widget", "25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.remove_policy(RegistryHive::local_machine, "Role");
    started();
    press(c.action);
    EXPECT_EQ(reported(), std::vector<Event>{opened(c.action, {"30", "no", "0", "", "local", ""})});
    clock.advance(5s);
    c.end();
    Strings ended = {c.action == PowerAction::shutdown ? "shutdown" : "restart"};
    ended.insert(ended.end(), c.ended.begin(), c.ended.end());
    EXPECT_EQ(reported(), Events{event(EventId::warning_ended, EventType::information, with(ended))});
    EXPECT_TRUE(platform.started.empty());
    widget.reset();
    EXPECT_EQ(reported(), Events{});  // the plaque alone ends without an event
  }
}

TEST_F(AuditTest, TheWarningOpensWithWhatItKnowsAndTheGuardedCountEndsWithItsFullLength) {
  platform.other_users = {"bob", "carol"};
  platform.remote_client = "LAPTOP-7";
  platform.set_policy(RegistryHive::current_user, "RequireTypedName", std::uint32_t{1});
  started();
  press(PowerAction::restart);
  EXPECT_EQ(reported(),
            std::vector<Event>{opened(PowerAction::restart, {"30", "yes", "2", "bob, carol", "remote", "LAPTOP-7"})});
  clock.advance(5s);  // the count waits for the name
  click(widget->warning_view()->abort_button());
  EXPECT_EQ(reported(), Events{event(EventId::warning_ended, EventType::information,
                                            with({"restart", "ABORT", "30"}))});
}

TEST_F(AuditTest, ACommandStartedSaysHowWithItsCommandLineAndAFailureWithTheSystemsText) {
  started();
  press(PowerAction::shutdown);
  (void)reported();
  clock.advance(3s);
  click(widget->warning_view()->confirm_button());
  EXPECT_EQ(reported(), Events{event(EventId::command_started, EventType::information,
                                            with({"shutdown", "CONFIRM", "27", SHUTDOWN_COMMAND, ""}))});
  // Back to the plaque after the command started: the warning has acted.
  click(widget->warning_view()->abort_button());
  EXPECT_EQ(reported(), Events{});

  // At the end of the count; the command then exits with a failure.
  edit_config("safe_shutdown_delay_seconds", 2);
  clock.advance(10s);
  press(PowerAction::restart);
  (void)reported();
  clock.advance(2s);
  EXPECT_EQ(reported(), Events{event(EventId::command_started, EventType::information,
                                            with({"restart", "the end of the countdown", "0", RESTART_COMMAND, ""}))});
  end_command(1190);
  EXPECT_EQ(reported(), Events{event(EventId::command_failed, EventType::error, with({"restart", "1190", ""}))});
  click(widget->warning_view()->abort_button());

  // One that exits with success says nothing more; one that cannot start, why.
  press(PowerAction::shutdown);
  click(widget->warning_view()->confirm_button());
  end_command(0);
  (void)reported();
  click(widget->warning_view()->abort_button());
  platform.start_error = 5;
  press(PowerAction::shutdown);
  click(widget->warning_view()->confirm_button());
  EXPECT_EQ(reported(), (std::vector<Event>{opened(PowerAction::shutdown, {"2", "no", "0", "", "local", ""}),
                                            {EventId::command_not_started, EventType::error,
                                             with({"shutdown", "5", "Access is denied."})}}));
  EXPECT_EQ(platform.traces, Strings{});
}

TEST_F(AuditTest, WindowsOwnShutdownRefusedIsReportedAndAnEndLetGoAheadIsNot) {
  platform.set_policy(RegistryHive::local_machine, "GuardWindowsShutdown", std::uint32_t{1});
  started();
  const std::pair<LPARAM, bool> queries[] = {
      {0, true}, {static_cast<LPARAM>(ENDSESSION_LOGOFF), false}, {ENDSESSION_CRITICAL, false}, {ENDSESSION_CLOSEAPP, false}};
  for (const auto& [flags, refused] : queries) {
    SCOPED_TRACE(flags);
    const bool goes_ahead = SendMessageW(root.hwnd(), WM_QUERYENDSESSION, 0, flags) != FALSE;
    pump_messages();
    EXPECT_EQ(goes_ahead, !refused);
    EXPECT_EQ(reported(), refused ? Events{event(EventId::windows_shutdown_refused, EventType::warning, with({}))}
                                  : Events{});
    SendMessageW(root.hwnd(), WM_ENDSESSION, FALSE, flags);  // the session goes on
    pump_messages();
  }
}

TEST_F(AuditTest, TheSettingsFilesTroublesAreReportedOnceEachAndTheirEnd) {
  const std::string file = config_file();
  const std::string copy = locate_config(platform).refused_copy;
  // Held by another program from the start: reported once over the tries each second.
  write_config("{}");
  const std::wstring wide_file = to_wide(file);
  HANDLE holder = CreateFileW(wide_file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  start();
  clock.advance(3s);
  EXPECT_EQ(reported(), Events{event(EventId::settings_file_held, EventType::warning, with({file}))});
  CloseHandle(holder);
  clock.advance(1s);
  EXPECT_EQ(reported(), Events{event(EventId::settings_file_usable, EventType::information, with({file}))});

  // Not JSON: once it has held still, kept beside it, and the defaults replace it.
  write_config("{\"role\": \"Lab\",}");
  clock.advance(10s);
  EXPECT_EQ(reported(), Events{});  // it may still be being written
  clock.advance(UNPARSED_SETTLE_TIME);
  EXPECT_EQ(reported(), Events{event(EventId::settings_file_refused, EventType::warning, with({file, copy}))});

  // Read-only: the first drag that cannot be written says so, the next ones do not; one written ends it.
  ASSERT_TRUE(SetFileAttributesW(wide_file.c_str(), FILE_ATTRIBUTE_READONLY));
  drag(root, {1700, 950}, {1600, 900});
  drag(root, {1600, 900}, {1500, 900});
  EXPECT_EQ(reported(), Events{event(EventId::settings_file_unwritable, EventType::warning, with({file}))});
  EXPECT_EQ(platform.traces, (Strings{"could not write " + file + ": Access is denied. (error 5)",
                                      "could not write " + file + ": Access is denied. (error 5)"}));
  ASSERT_TRUE(SetFileAttributesW(wide_file.c_str(), FILE_ATTRIBUTE_NORMAL));
  drag(root, {1500, 900}, {1400, 900});
  EXPECT_EQ(reported(), Events{event(EventId::settings_file_usable, EventType::information, with({file}))});
}

TEST_F(AuditTest, EventsNameTheMachineAsWindowsDoesWhileThePlaqueKeepsItsName) {
  platform.environment["COMPUTERNAME"] = "DC-01";  // as the program that started the widget set it
  started();
  EXPECT_EQ(widget->main_view()->describe().name, L"DC-01");
  press(PowerAction::shutdown);
  const Events events = reported();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].strings.at(0), "WS-01");
}

TEST_F(AuditTest, WhenAllGoesWellNothingIsTracedAndOnlyTheWarningIsReported) {
  started();
  clock.advance(25s);
  drag(root, {1700, 950}, {1600, 900});
  click(widget->main_view()->settings_button());
  ASSERT_TRUE(widget->settings_window());
  click(widget->settings_window()->save_button());
  press(PowerAction::shutdown);
  click(widget->warning_view()->abort_button());
  EXPECT_EQ(events.ids(), (std::vector<EventId>{EventId::warning_opened, EventId::warning_ended}));
  EXPECT_EQ(platform.traces, Strings{});
}

// The ids of every message in a module's message table in `language`.
std::set<DWORD> message_ids(HMODULE module, LANGID language) {
  std::set<DWORD> ids;
  HRSRC found = FindResourceExW(module, RT_MESSAGETABLE, MAKEINTRESOURCEW(1), language);
  if (!found) return ids;
  const auto* table = static_cast<const MESSAGE_RESOURCE_DATA*>(LockResource(LoadResource(module, found)));
  for (DWORD block = 0; table && block < table->NumberOfBlocks; ++block) {
    for (DWORD id = table->Blocks[block].LowId; id <= table->Blocks[block].HighId; ++id) ids.insert(id);
  }
  return ids;
}

// The languages of a module's message table.
std::vector<LANGID> message_table_languages(HMODULE module) {
  std::vector<LANGID> languages;
  EnumResourceLanguagesW(
      module, RT_MESSAGETABLE, MAKEINTRESOURCEW(1),
      [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
        reinterpret_cast<std::vector<LANGID>*>(found)->push_back(language);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

// The inserts %1, %2... that a message uses.
std::set<int> inserts_of(std::wstring_view message) {
  std::set<int> inserts;
  for (std::size_t at = message.find(L'%'); at != std::wstring_view::npos; at = message.find(L'%', at + 1)) {
    int number = 0;
    for (std::size_t digit = at + 1; digit < message.size() && iswdigit(message[digit]); ++digit) {
      number = number * 10 + (message[digit] - L'0');
    }
    if (number > 0) inserts.insert(number);
  }
  return inserts;
}

// Each translated language has its own table, so that Event Viewer shows its reader's; the others
// read English.
TEST(EventMessages, TheExeHasAMessageForEachEventWithExactlyItsInsertsInEveryLanguage) {
  const auto exe = SystemPlatform().environment_variable("MARQUELL_EXE");
  ASSERT_TRUE(exe) << "run through ./dev test";
  const HMODULE module =
      LoadLibraryExW(to_wide(*exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(module);

  testing::TestPlatform platform;
  testing::RecordingEventSink sink;
  AuditLog log(platform, sink);
  log.warning_opened({});
  log.warning_ended(PowerAction::shutdown, WarningEnd::abort_button, 1);
  log.command_started(PowerAction::shutdown, 1, SHUTDOWN_COMMAND);
  log.command_not_started(PowerAction::shutdown, 5, std::nullopt);
  log.command_failed(PowerAction::shutdown, 1, std::nullopt);
  log.windows_shutdown_refused();
  log.windows_shutdown_let_through(SessionAbsence::locked);
  // Each of the settings file's troubles, and its end.
  const ConfigLocation location{"p", "p\\f", "a", "b"};
  SettingsFileHealth health(log, location);
  const auto load = [&](bool read, LoadedConfig::Refusal refusal, bool write_failed) {
    LoadedConfig loaded;
    loaded.read = read;
    loaded.refusal = refusal;
    loaded.write_failed = write_failed;
    health.loaded(loaded);
  };
  load(true, LoadedConfig::Refusal::kept, false);
  load(true, LoadedConfig::Refusal::left, false);
  load(false, LoadedConfig::Refusal::none, false);
  load(true, LoadedConfig::Refusal::none, true);
  health.saved(true);

  // U.S. English and each translation that the build found (test_resources.py checks which).
  const std::vector<LANGID> languages = message_table_languages(module);
  ASSERT_NE(std::ranges::find(languages, LANGID{0x0409}), languages.end());
  for (const LANGID language : languages) {
    EXPECT_TRUE(std::ranges::any_of(LANGUAGE_RESOURCES, [&](const auto& listed) { return listed.langid == language; }))
        << language;
  }
  std::map<DWORD, std::set<std::wstring>> texts;
  for (const LANGID language : languages) {
    SCOPED_TRACE(language);
    std::set<DWORD> reported;
    for (const Event& event : sink.events) {
      const auto id = static_cast<DWORD>(event.id);
      reported.insert(id);
      wchar_t* text = nullptr;
      const DWORD length =
          FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                         module, id, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
      ASSERT_GT(length, 0u) << id;
      std::set<int> expected;
      for (int i = 1; i <= static_cast<int>(event.strings.size()); ++i) expected.insert(i);
      EXPECT_EQ(inserts_of(std::wstring_view(text, length)), expected) << id;
      texts[id].emplace(text, length);
      LocalFree(text);
    }
    EXPECT_EQ(message_ids(module, language), reported);
  }
  for (const auto& [id, translations] : texts) EXPECT_EQ(translations.size(), languages.size()) << id;

  // A reader whose language has no table of its own reads English: FormatMessage without a
  // language tries the thread's, the user's and the system's language, then U.S. English.
  constexpr LANGID UNTRANSLATED = MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN);
  ASSERT_EQ(std::ranges::find(languages, UNTRANSLATED), languages.end()) << "choose a language without a table";
  const LCID thread_locale = GetThreadLocale();
  ASSERT_TRUE(SetThreadLocale(MAKELCID(UNTRANSLATED, SORT_DEFAULT)));
  for (const DWORD id : {1000u, 1100u}) {
    std::wstring fallback(4096, L'\0'), english(4096, L'\0');
    constexpr DWORD FLAGS = FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS;
    fallback.resize(FormatMessageW(FLAGS, module, id, 0, fallback.data(), 4096, nullptr));
    english.resize(FormatMessageW(FLAGS, module, id, 0x0409, english.data(), 4096, nullptr));
    EXPECT_FALSE(english.empty()) << id;
    EXPECT_EQ(fallback, english) << id;
  }
  SetThreadLocale(thread_locale);
  FreeLibrary(module);
}

TEST(EventMessages, TheApplicationLogTakesAnEventWithoutTheSourceRegistered) {
  testing::TestPlatform platform;
  SystemEventLog log(platform);
  log.report({EventId::warning_opened, EventType::information, {"WS-01", "WS-01\\anna", "2", "shutdown"}});
  log.report({EventId::command_failed, EventType::error, {"WS-01", "WS-01\\anna", "2", "restart", "1", ""}});
  EXPECT_EQ(platform.traces, Strings{});
}

}  // namespace
}  // namespace marquell
