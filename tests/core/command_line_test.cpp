#include <gtest/gtest.h>

#include "app/command_line.h"
#include "platform/platform.h"

namespace marquell {
namespace {

TEST(CommandLine, EachArgumentListAsksForOneCommand) {
  struct Case {
    std::vector<std::string> arguments;
    Command command;
    std::string unknown;
    bool json = false;
    std::string program = "";
  };
  const std::string installed = "C:\\Program Files\\Tavrolen\\Marquell\\marquell.exe";
  const Case cases[] = {
      {{}, Command::run_widget, ""},
      {{"--quit"}, Command::quit, ""},
      {{"--remove-startup"}, Command::remove_startup, ""},
      {{"--first-logon"}, Command::first_logon, ""},
      {{"--remove-launcher"}, Command::remove_launcher, ""},
      {{"--end-all"}, Command::end_all, ""},
      // The exe whose widgets end: a full path to a file of this program's name, and nothing else.
      {{"--end-all", installed}, Command::end_all, "", false, installed},
      {{"--end-all", "\\\\server\\share\\MARQUELL.EXE"}, Command::end_all, "", false, "\\\\server\\share\\MARQUELL.EXE"},
      {{"--end-all", "C:\\Windows\\explorer.exe"}, Command::unknown_option, "C:\\Windows\\explorer.exe"},
      {{"--end-all", "marquell.exe"}, Command::unknown_option, "marquell.exe"},
      {{"--end-all", "C:\\x\\notmarquell.exe"}, Command::unknown_option, "C:\\x\\notmarquell.exe"},
      {{"--end-all", "C:marquell.exe"}, Command::unknown_option, "C:marquell.exe"},
      {{"--end-all", installed, "--json"}, Command::unknown_option, installed},
      {{"--quit", installed}, Command::unknown_option, installed},
      {{"--resume-all"}, Command::resume_all, ""},
      {{"--resume"}, Command::resume, ""},
      {{"--resume", "--resume-all"}, Command::unknown_option, "--resume-all"},
      {{"--version"}, Command::version, ""},
      {{"--help"}, Command::help, ""},
      {{"-h"}, Command::help, ""},
      {{"/?"}, Command::help, ""},
      {{"--status"}, Command::status, ""},
      {{"--status", "--json"}, Command::status, "", true},
      {{"--json"}, Command::unknown_option, "--json"},
      {{"--json", "--status"}, Command::unknown_option, "--status"},
      {{"--status", "--JSON"}, Command::unknown_option, "--JSON"},
      {{"--status", "--json", "--json"}, Command::unknown_option, "--json"},
      {{"--quit", "--json"}, Command::unknown_option, "--json"},
      {{"--QUIT"}, Command::unknown_option, "--QUIT"},
      {{"--quit=now"}, Command::unknown_option, "--quit=now"},
      {{""}, Command::unknown_option, ""},
      {{"--j\xC3\xBCrgen"}, Command::unknown_option, "--j\xC3\xBCrgen"},
      {{"--quit", "--version"}, Command::unknown_option, "--version"},
      {{"--version", "extra"}, Command::unknown_option, "extra"},
  };
  for (const Case& c : cases) {
    const CommandLine parsed = parse_command_line(c.arguments);
    EXPECT_EQ(parsed.command, c.command) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.unknown, c.unknown) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.json, c.json) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.program, c.program) << ::testing::PrintToString(c.arguments);
  }
}

TEST(CommandLine, TextsNameTheVersionTheOptionsAndTheUnknownArgument) {
  const std::string nl(TEXT_LINE_ENDING);
  EXPECT_EQ(version_text(ENGLISH), "Tavrolen Marquell 1.0.0" + nl);
  for (const char* option : {"--quit", "--remove-startup", "--first-logon", "--remove-launcher", "--end-all",
                             "--resume-all", "--resume", "--status", "--json", "--version", "--help"}) {
    EXPECT_NE(usage_text(ENGLISH).find(option), std::string::npos) << option;
  }
  EXPECT_EQ(unknown_option_text(ENGLISH, "--frob"),
            "marquell.exe: unknown option \"--frob\"" + nl + usage_text(ENGLISH));
}

}  // namespace
}  // namespace marquell
