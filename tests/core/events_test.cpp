#include <gtest/gtest.h>

#include <functional>

#include "audit/events.h"
#include "config/settings_file_health.h"
#include "power/audit_log.h"
#include "config/config_store.h"
#include "support/recording_events.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

using Strings = std::vector<std::string>;

TEST(AuditLog, NoInsertedStringCanBeReadAsAParameterReference) {
  const struct {
    const char* text;
    const char* inserted;
  } cases[] = {
      {"", ""},
      {"50% done", "50% done"},
      {"%1 and %%", "%1 and %\u2060%"},
      {"Build %%1", "Build %\u2060%1"},
      {"%%%12", "%\u2060%\u2060%12"},
  };
  for (const auto& c : cases) EXPECT_EQ(insertion_string(c.text), c.inserted) << c.text;

  // Every string of an event, also the session's user and the settings file's path.
  testing::TestPlatform platform;
  platform.user = "WS-01\\%%1";
  testing::RecordingEventSink sink;
  EventReporter log(platform, sink);
  log.report(EventId::settings_file_left, EventType::warning, {"C:\\%%2\\machine_status.json"});
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].strings[1], "WS-01\\%\u2060%1");
  EXPECT_EQ(sink.events[0].strings.back(), "C:\\%\u2060%2\\machine_status.json");
}

TEST(AuditLog, EachStepIsOneEventWithItsIdTypeAndStrings) {
  testing::TestPlatform platform;
  platform.host_name = "ws-01";
  testing::RecordingEventSink sink;
  AuditLog log(platform, sink);
  const Strings who = {"WS-01", "WS-01\\anna", "1"};
  const auto with = [&who](Strings own) {
    Strings strings = who;
    strings.insert(strings.end(), own.begin(), own.end());
    return strings;
  };
  struct Case {
    std::function<void()> step;
    Event expected;
  };
  const Case cases[] = {
      {[&] { log.warning_opened({PowerAction::shutdown, 30, false, {}, std::nullopt, std::nullopt, 0, {}}); },
       {EventId::warning_opened, EventType::information,
        with({"shutdown", "30", "no", "0", "", "local", "", "not set", "0", "none"})}},
      {[&] {
         log.warning_opened({PowerAction::restart, 45, true, {"bob", "carol"}, "LAPTOP-7", false, 3542400,
                             {RestartSource::windows_update, RestartSource::computer_rename}});
       },
       {EventId::warning_opened, EventType::information,
        with({"restart", "45", "yes", "2", "bob, carol", "remote", "LAPTOP-7", "outside", "3542400",
              "windows_update, computer_rename"})}},
      {[&] {
         log.warning_opened({PowerAction::shutdown, 5, false, {"bob"}, "", true, 59, {RestartSource::file_operations}});
       },
       {EventId::warning_opened, EventType::information,
        with({"shutdown", "5", "no", "1", "bob", "remote", "", "inside", "59", "file_operations"})}},
      {[&] { log.warning_ended(PowerAction::shutdown, WarningEnd::abort_button, 12); },
       {EventId::warning_ended, EventType::information, with({"shutdown", "ABORT", "12"})}},
      {[&] { log.warning_ended(PowerAction::restart, WarningEnd::escape_key, 1); },
       {EventId::warning_ended, EventType::information, with({"restart", "Escape", "1"})}},
      {[&] { log.warning_ended(PowerAction::restart, WarningEnd::file_changed, 20); },
       {EventId::warning_ended, EventType::information, with({"restart", "a change of the settings file", "20"})}},
      {[&] { log.warning_ended(PowerAction::restart, WarningEnd::policy_changed, 20); },
       {EventId::warning_ended, EventType::information, with({"restart", "a change of policy", "20"})}},
      {[&] { log.warning_ended(PowerAction::shutdown, WarningEnd::widget_ended, 3); },
       {EventId::warning_ended, EventType::information, with({"shutdown", "the end of the widget", "3"})}},
      {[&] { log.command_started(PowerAction::shutdown, 17, "\"C:\\windows\\system32\\shutdown.exe\" /s /t 0"); },
       {EventId::command_started, EventType::information,
        with({"shutdown", "CONFIRM", "17", "\"C:\\windows\\system32\\shutdown.exe\" /s /t 0", ""})}},
      {[&] { log.command_started(PowerAction::restart, 0, "\"C:\\windows\\system32\\shutdown.exe\" /r /t 0"); },
       {EventId::command_started, EventType::information,
        with({"restart", "the end of the countdown", "0", "\"C:\\windows\\system32\\shutdown.exe\" /r /t 0", ""})}},
      {[&] {
         log.command_started(PowerAction::restart, 3,
                             "\"C:\\windows\\system32\\shutdown.exe\" /r /t 0 /d p:0:0 /c \"Patch day\"", "Patch day");
       },
       {EventId::command_started, EventType::information,
        with({"restart", "CONFIRM", "3",
              "\"C:\\windows\\system32\\shutdown.exe\" /r /t 0 /d p:0:0 /c \"Patch day\"", "Patch day"})}},
      {[&] { log.command_not_started(PowerAction::shutdown, 5, "Access is denied."); },
       {EventId::command_not_started, EventType::error, with({"shutdown", "5", "Access is denied."})}},
      {[&] { log.command_failed(PowerAction::restart, 1190, std::nullopt); },
       {EventId::command_failed, EventType::error, with({"restart", "1190", ""})}},
      {[&] { log.windows_shutdown_refused(); }, {EventId::windows_shutdown_refused, EventType::warning, with({})}},
      {[&] { log.windows_shutdown_let_through(SessionAbsence::disconnected); },
       {EventId::windows_shutdown_let_through, EventType::warning, with({"disconnected"})}},
      {[&] { log.windows_shutdown_let_through(SessionAbsence::locked); },
       {EventId::windows_shutdown_let_through, EventType::warning, with({"locked"})}},
      {[&] { log.windows_shutdown_let_through(SessionAbsence::no_user); },
       {EventId::windows_shutdown_let_through, EventType::warning, with({"no user"})}},
  };
  for (const Case& c : cases) {
    sink.events.clear();
    c.step();
    ASSERT_EQ(sink.events.size(), 1u) << static_cast<int>(c.expected.id);
    EXPECT_EQ(sink.events[0], c.expected) << static_cast<int>(c.expected.id);
  }
}

TEST(AuditLog, TheMachineIsNamedAsWindowsNamesItWhateverCOMPUTERNAMESays) {
  struct Case {
    std::optional<std::string> computername;
    std::string host_name;  // what Windows gives
    std::string machine;
  };
  const Case cases[] = {
      {"WS-01", "ws-01", "WS-01"},  // an ordinary machine: the plaque's name
      {"DC-01", "ws-01", "WS-01"},  // set by the program that started the widget
      {std::nullopt, "ws-01", "WS-01"},
      {"BUILD-SERVER-EU", "build-server-eu-02", "BUILD-SERVER-EU-02"},  // past NetBIOS' 15 characters
      {"WS-01", "", std::string(UNKNOWN_MACHINE)},
  };
  for (const Case& c : cases) {
    testing::TestPlatform platform;
    if (c.computername) platform.environment["COMPUTERNAME"] = *c.computername;
    platform.host_name = c.host_name;
    testing::RecordingEventSink sink;
    AuditLog log(platform, sink);
    log.windows_shutdown_refused();
    log.warning_ended(PowerAction::shutdown, WarningEnd::escape_key, 3);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].strings.at(0), c.machine) << c.host_name;
    EXPECT_EQ(sink.events[1].strings.at(0), c.machine) << c.host_name;
  }
}

// The file can be held by another program, and writes can fail, as the test says.
class TroublePlatform : public testing::TestPlatform {
 public:
  bool held = false;
  bool writes_fail = false;
  FileContent read_file(const std::string& path, std::size_t max_bytes) const override {
    if (held && path == locate_config(*this).file) return {FileContent::Status::unreadable, {}};
    return TestPlatform::read_file(path, max_bytes);
  }
  bool replace_file(const std::string& path, std::string_view content) override {
    return !writes_fail && TestPlatform::replace_file(path, content);
  }
};

TEST(SettingsFileHealth, EachTroubleIsReportedOnceWhenItStartsAndOnceWhenAllAreOver) {
  testing::ScratchFolder scratch;
  TroublePlatform platform;
  platform.environment["COMPUTERNAME"] = "WS-01";
  platform.environment["LOCALAPPDATA"] = scratch.path("Local");
  testing::RecordingEventSink sink;
  EventReporter log(platform, sink);
  ConfigStore store(platform);
  const ConfigLocation& location = store.location();
  SettingsFileHealth health(log, location);
  const auto load = [&] { health.loaded(store.load_config()); };
  const auto save = [&] { health.saved(store.save_config(MachineConfig{})); };
  const auto write = [&](std::string_view text) { testing::write_whole_file(location.file, text); };

  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<EventId> reported;
  };
  const Step steps[] = {
      {"the first start writes the file", load, {}},
      {"a reload of a file in canonical form", load, {}},
      {"held", [&] { platform.held = true, load(); }, {EventId::settings_file_held}},
      {"held at the next tries too", [&] { load(), load(); }, {}},
      {"a save while held is no further trouble", save, {}},
      {"read again", [&] { platform.held = false, load(); }, {EventId::settings_file_usable}},
      {"not JSON: kept, and the defaults replace it", [&] { write("not json"), load(); },
       {EventId::settings_file_refused}},
      {"refused again after another edit", [&] { write("{,}"), load(); }, {EventId::settings_file_refused}},
      {"not JSON, and its copy cannot be written", [&] { platform.writes_fail = true, write("[1"), load(), load(); },
       {EventId::settings_file_left}},
      {"saves that fail", [&] { save(), save(); }, {EventId::settings_file_unwritable}},
      {"a good edit that needs no write leaves the write trouble", [&] {
         write(format_config(normalize_config(JsonValue(JsonObject{}), "WS-01"))), load();
       }, {}},
      {"a save that writes ends it", [&] { platform.writes_fail = false, save(); }, {EventId::settings_file_usable}},
      {"a save that fails", [&] { platform.writes_fail = true, save(); }, {EventId::settings_file_unwritable}},
      {"a load that writes ends it", [&] { platform.writes_fail = false, write("{}"), load(); },
       {EventId::settings_file_usable}},
  };
  for (const Step& step : steps) {
    sink.events.clear();
    step.act();
    EXPECT_EQ(sink.ids(), step.reported) << step.name;
    for (const Event& event : sink.events) {
      EXPECT_EQ(event.type, event.id == EventId::settings_file_usable ? EventType::information : EventType::warning);
      EXPECT_EQ(event.strings.at(3), location.file) << step.name;
      if (event.id == EventId::settings_file_refused) {
        EXPECT_EQ(event.strings.at(4), location.refused_copy);
      }
    }
  }
}

}  // namespace
}  // namespace marquell
