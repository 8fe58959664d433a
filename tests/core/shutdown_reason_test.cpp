// The reason for Windows' record on shutdown.exe's command line, read back as Windows reads a
// command line, and when the warning asks for it.

#include <gtest/gtest.h>

#include "config/unicode.h"
#include "power/power_action.h"
#include "power/warning_lines.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

// A command line split as Microsoft documents it for CommandLineToArgvW and the C runtime
// ("Parsing C++ command-line arguments"): the program name, quoted or not, runs to its closing quote
// or the first white space, with no escapes; after it, arguments are parted by spaces and tabs; a
// quote switches quoted mode, in which white space belongs to the argument; 2n backslashes and a
// quote give n backslashes and switch the mode, 2n+1 and a quote give n backslashes and a literal
// quote; backslashes before anything else stand as they are. Inside quotes the C runtime reads ""
// as a literal quote and stays quoted, CommandLineToArgvW reads it as one and leaves quoted mode:
// `runtime_doubled_quotes` chooses.
std::vector<std::string> split_command_line(std::string_view line, bool runtime_doubled_quotes) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  std::string program;
  if (at < line.size() && line[at] == '"') {
    const std::size_t end = line.find('"', at + 1);
    program = line.substr(at + 1, end - at - 1);
    at = end == std::string_view::npos ? line.size() : end + 1;
  } else {
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') program += line[at++];
  }
  arguments.push_back(program);
  while (true) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
      std::size_t backslashes = 0;
      while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
      if (at < line.size() && line[at] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          argument += '"';
        } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
          argument += '"';
          ++at;
          quoted = runtime_doubled_quotes;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        argument.append(backslashes, '\\');
        if (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) argument += line[at++];
      }
    }
    arguments.push_back(argument);
  }
}

TEST(ShutdownReason, TheSplitterReadsMicrosoftsOwnExamples) {
  // The examples of "Parsing C++ command-line arguments", each a command line after the program.
  struct Case {
    std::string line;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {R"("abc" d e)", {"abc", "d", "e"}},
      {R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
      {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
      {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
  };
  for (const Case& c : cases) {
    for (const bool runtime : {false, true}) {
      std::vector<std::string> expected = c.expected;
      expected.insert(expected.begin(), "p");
      EXPECT_EQ(split_command_line("p " + c.line, runtime), expected) << c.line;
    }
  }
  // Where the two differ: "" inside quotes.
  EXPECT_EQ(split_command_line(R"(p "a""b c")", true), (std::vector<std::string>{"p", "a\"b c"}));
  EXPECT_EQ(split_command_line(R"(p "a""b c")", false), (std::vector<std::string>{"p", "a\"b", "c"}));
}

TEST(ShutdownReason, EveryTypedReasonIsExactlyOneArgumentAfterSlashC) {
  const std::string long_reason(600, 'x');
  // Four bytes in UTF-8 and two units in UTF-16: cut after 511 x, the pair would not fit.
  const std::string pair_at_the_edge = std::string(511, 'x') + "\xF0\x9F\x94\xA7" + "y";
  struct Case {
    std::string typed;
    std::string recorded;  // what shutdown.exe receives
  };
  const Case cases[] = {
      {"Patch Tuesday", "Patch Tuesday"},
      {R"(say "hello" /f /r)", R"(say "hello" /f /r)"},
      {R"(" /f)", R"(" /f)"},
      {R"(ends in a quote")", R"(ends in a quote")"},
      {R"(C:\temp\)", R"(C:\temp\)"},
      {R"(one \" two)", R"(one \" two)"},
      {R"(two \\" and three \\\" four)", R"(two \\" and three \\\" four)"},
      {R"(\\\\)", R"(\\\\)"},
      {R"(a""b)", R"(a""b)"},
      {"tab\there\r\nnew line\x1b[0m", "tab here  new line [0m"},
      {"  around  ", "around"},
      {"Обновление ядра, 更新, تحديث", "Обновление ядра, 更新, تحديث"},
      {long_reason, std::string(MAX_SHUTDOWN_COMMENT_UNITS, 'x')},
      {pair_at_the_edge, std::string(511, 'x')},
  };
  const testing::TestPlatform platform;
  for (const Case& c : cases) {
    for (const PowerAction action : {PowerAction::shutdown, PowerAction::restart}) {
      for (const bool others : {false, true}) {
        const std::string line = power_command_line(action, others, platform, c.typed);
        SCOPED_TRACE(line);
        std::vector<std::string> expected = {join_path(platform.system_folder(), "shutdown.exe"),
                                             action == PowerAction::shutdown ? "/s" : "/r", "/t", "0"};
        if (others) expected.push_back("/f");
        for (const char* argument : {"/d", "p:0:0", "/c"}) expected.push_back(argument);
        expected.push_back(c.recorded);
        for (const bool runtime : {false, true}) EXPECT_EQ(split_command_line(line, runtime), expected);
        EXPECT_LE(utf16_length(expected.back()), MAX_SHUTDOWN_COMMENT_UNITS);
      }
    }
  }
}

TEST(ShutdownReason, WithoutAReasonTheCommandIsAsEver) {
  const testing::TestPlatform platform;
  EXPECT_EQ(power_command_arguments(PowerAction::shutdown, false), "/s /t 0");
  EXPECT_EQ(power_command_arguments(PowerAction::restart, true), "/r /t 0 /f");
  EXPECT_EQ(power_command_line(PowerAction::restart, false, platform),
            "\"" + join_path(platform.system_folder(), "shutdown.exe") + "\" /r /t 0");
  EXPECT_EQ(power_command_arguments(PowerAction::shutdown, false, "Disk swap"), "/s /t 0 /d p:0:0 /c \"Disk swap\"");
}

TEST(ShutdownReason, AReasonWillDoWithThreeCharactersThatAreNotSpaces) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},        {"ab", false},         {"  a b  ", false},     {"abc", true},
      {" a b c ", true},  {"a\tb\nc", true},     {"\t\r\n", false},      {"a\xC2\xA0\xE3\x80\x80 b", false},
      {"日本", false},    {"日本語", true},      {"\xF0\x9F\x94\xA7\xF0\x9F\x94\xA7x", true},
      {"a\xE2\x80\x8B\xE2\x80\x8B" "b", false},
  };
  for (const auto& [typed, given] : cases) EXPECT_EQ(reason_is_given(typed), given) << typed;
}

}  // namespace
}  // namespace marquell
