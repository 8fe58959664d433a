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
  };
  const Case cases[] = {
      {{}, Command::run_widget, ""},
      {{"--quit"}, Command::quit, ""},
      {{"--remove-startup"}, Command::remove_startup, ""},
      {{"--first-logon"}, Command::first_logon, ""},
      {{"--version"}, Command::version, ""},
      {{"--help"}, Command::help, ""},
      {{"-h"}, Command::help, ""},
      {{"/?"}, Command::help, ""},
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
  }
}

TEST(CommandLine, TextsNameTheVersionTheOptionsAndTheUnknownArgument) {
  const std::string nl(TEXT_LINE_ENDING);
  EXPECT_EQ(version_text(ENGLISH), "Tavrolen Marquell 1.0.0" + nl);
  for (const char* option : {"--quit", "--remove-startup", "--first-logon", "--version", "--help"}) {
    EXPECT_NE(usage_text(ENGLISH).find(option), std::string::npos) << option;
  }
  EXPECT_EQ(unknown_option_text(ENGLISH, "--frob"),
            "marquell.exe: unknown option \"--frob\"" + nl + usage_text(ENGLISH));
}

}  // namespace
}  // namespace marquell
