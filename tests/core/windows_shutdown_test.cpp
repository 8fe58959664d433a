#include <gtest/gtest.h>

#include "config/unicode.h"
#include "power/windows_shutdown.h"

namespace marquell {
namespace {

TEST(WindowsShutdown, OnlyAPlainShutdownOrRestartIsRefusedAndOnlyWhileTheGuardIsInForce) {
  struct Case {
    EndSessionQuery query;
    const char* what;
    bool refused_when_guarded;
  };
  const Case cases[] = {
      {{}, "shutdown or restart", true},
      {{.logoff = true}, "sign-out", false},
      {{.critical = true}, "critical", false},
      {{.close_app = true}, "Restart Manager", false},
      {{.logoff = true, .critical = true}, "forced sign-out", false},
      {{.critical = true, .close_app = true}, "forced close", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refuses_end_session(c.query, true, false), c.refused_when_guarded);
    EXPECT_FALSE(refuses_end_session(c.query, false, false));
    EXPECT_FALSE(refuses_end_session(c.query, true, true));  // the widget's own command
    EXPECT_FALSE(refuses_end_session(c.query, false, true));
  }
}

TEST(WindowsShutdown, TheReasonNamesTheMachineItsRoleAndAPurposeOtherThanTheDefault) {
  MachineConfig config = detected_machine_defaults("WS-01");
  EXPECT_EQ(windows_shutdown_reason(ENGLISH, config), "This is WS-01 (Computer)");
  config.role = "Build server";
  config.purpose = "Nightly builds, do not restart by day";
  EXPECT_EQ(windows_shutdown_reason(ENGLISH, config),
            "This is WS-01 (Build server): Nightly builds, do not restart by day");
  config.purpose = "Nightly builds\r\ndo not\trestart {name}";
  EXPECT_EQ(windows_shutdown_reason(ENGLISH, config),
            "This is WS-01 (Build server): Nightly builds  do not restart {name}");
  // As on the plaque, a C1 control, a line separator and the marks that override or isolate the
  // direction show as spaces: U+202E would reverse the rest of the line on Windows' screen.
  config.role = "Build \u202Erevres";
  config.purpose = "Nightly\u0085builds\u2028\u2067do not\u2069 restart\u202A\u202B\u202C\u202D\u2066\u2068!";
  EXPECT_EQ(windows_shutdown_reason(ENGLISH, config),
            "This is WS-01 (Build  revres): Nightly builds  do not  restart      !");
}

TEST(WindowsShutdown, WithMaintenanceHoursTheReasonSaysWhenTheyAre) {
  MachineConfig config = detected_machine_defaults("WS-01");
  EXPECT_EQ(windows_shutdown_reason(ENGLISH, config, "22:00\u201306:00"),
            "This is WS-01 (Computer), maintenance hours 22:00\u201306:00");
  config.purpose = std::string(300, 'p');
  const std::string reason = windows_shutdown_reason(ENGLISH, config, "Sat\u2013Sun 00:00\u201324:00");
  // The hours come before the purpose, which Windows' limit may cut.
  EXPECT_TRUE(reason.starts_with("This is WS-01 (Computer), maintenance hours Sat\u2013Sun 00:00\u201324:00: ppp"))
      << reason;
  EXPECT_TRUE(reason.ends_with("\u2026"));
}

TEST(WindowsShutdown, ALongReasonIsCutWhereWindowsCutsItWithAnEllipsis) {
  MachineConfig config = detected_machine_defaults("WS-01");
  const std::string prefix = "This is WS-01 (Computer): ";
  struct Case {
    std::string purpose;
    std::size_t units;
    bool cut;
  };
  const std::string emoji = "\xF0\x9F\x94\xA5";  // two UTF-16 units
  const Case cases[] = {
      {std::string(255 - prefix.size(), 'x'), 255, false},
      {std::string(256 - prefix.size(), 'x'), 255, true},
      {std::string(16384, 'x'), 255, true},
      // The cut falls inside a pair: the whole pair goes.
      {std::string(253 - prefix.size(), 'x') + emoji + "yy", 254, true},
      {std::string(250 - prefix.size(), 'x') + "     " + "tail", 251, true},  // no spaces before the ellipsis
  };
  for (const Case& c : cases) {
    config.purpose = c.purpose;
    const std::string reason = windows_shutdown_reason(ENGLISH, config);
    EXPECT_TRUE(is_valid_utf8(reason));
    EXPECT_EQ(utf16_length(reason), c.units) << c.purpose.size();
    EXPECT_EQ(reason.ends_with("\xE2\x80\xA6"), c.cut) << c.purpose.size();
    EXPECT_TRUE(reason.starts_with(prefix));
    EXPECT_EQ(reason.find(" \xE2\x80\xA6"), std::string::npos);
  }
}

}  // namespace
}  // namespace marquell
