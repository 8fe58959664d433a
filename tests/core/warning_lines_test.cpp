#include <gtest/gtest.h>

#include "power/warning_lines.h"
#include "text/languages.h"

namespace marquell {
namespace {

TEST(WarningLines, AFailureNamesTheActionAndTheSystemsReason) {
  struct Case {
    PowerAction action;
    PowerFailure failure;
    std::optional<std::string> system_text;
    std::string expected;
  };
  const Case cases[] = {
      {PowerAction::shutdown, {5, false}, "Access is denied.", "Shutdown did not start: Access is denied."},
      {PowerAction::restart, {1190, true}, "A system shutdown has already been scheduled",
       "Restart did not start: A system shutdown has already been scheduled."},
      {PowerAction::shutdown, {2, true}, std::nullopt, "Shutdown did not start: exit status 2."},
      {PowerAction::shutdown, {2, false}, "", "Shutdown did not start: error 2."},
      {PowerAction::restart, {4294967295u, true}, std::nullopt, "Restart did not start: exit status 4294967295."},
  };
  for (const Case& c : cases) EXPECT_EQ(power_failure_line(ENGLISH, c.action, c.failure, c.system_text), c.expected);
}

TEST(WarningLines, AFailureEndsAsASentenceOfTheUsersLanguage) {
  const Language& japanese = choose_language(std::vector<std::string>{"ja-JP"});
  EXPECT_EQ(power_failure_line(japanese, PowerAction::restart, {1190, true}, std::nullopt),
            "再起動を開始できませんでした: 終了コード 1190。");
  // The system's own text, in Japanese or in English, is not ended twice.
  EXPECT_EQ(power_failure_line(japanese, PowerAction::shutdown, {5, false}, "アクセスが拒否されました。"),
            "シャットダウンを開始できませんでした: アクセスが拒否されました。");
  EXPECT_EQ(power_failure_line(japanese, PowerAction::shutdown, {5, false}, "Access is denied."),
            "シャットダウンを開始できませんでした: Access is denied.");
  const Language& german = choose_language(std::vector<std::string>{"de-DE"});
  EXPECT_EQ(power_failure_line(german, PowerAction::shutdown, {5, false}, std::nullopt),
            "Das Herunterfahren wurde nicht gestartet: Fehler 5.");
}

TEST(WarningLines, OtherUsersAreCountedAndAtMostThreeNamed) {
  struct Case {
    std::vector<std::string> names;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{"alice"}, "1 other user is signed in: alice"},
      {{"alice", "bob"}, "2 other users are signed in: alice, bob"},
      {{"alice", "bob", "J\xC3\xBCrgen"}, "3 other users are signed in: alice, bob, J\xC3\xBCrgen"},
      {{"a", "b", "c", "d"}, "4 other users are signed in: a, b, c and 1 more"},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
       "12 other users are signed in: a, b, c and 9 more"},
  };
  for (const Case& c : cases) EXPECT_EQ(other_users_line(ENGLISH, c.names), c.expected);
}

TEST(WarningLines, ARemoteSessionNamesItsClientWhenThereIsOne) {
  EXPECT_EQ(remote_session_line(ENGLISH, "LAPTOP-7"), "You are connected remotely from LAPTOP-7.");
  EXPECT_EQ(remote_session_line(ENGLISH, ""), "You are connected remotely.");
  EXPECT_EQ(remote_session_line(ENGLISH, "  "), "You are connected remotely.");
}

TEST(WarningLines, TheTypedNameMatchesInAnyCaseWithSpacesAround) {
  EXPECT_EQ(typed_name_prompt(ENGLISH, "WS-01"), "Type WS-01 to continue");
  struct Case {
    std::string typed;
    bool matches;
  };
  const Case cases[] = {
      {"WS-01", true},   {"ws-01", true},  {"  Ws-01\t", true}, {"", false},
      {"WS-0", false},   {"WS-011", false}, {"WS 01", false},   {"WS-01.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_name_matches(c.typed, "WS-01"), c.matches) << c.typed;
  EXPECT_TRUE(typed_name_matches("j\xC3\xBCrgen-pc", "J\xC3\x9CRGEN-PC"));
  EXPECT_FALSE(typed_name_matches("", ""));
  EXPECT_FALSE(typed_name_matches(" ", "  "));
}

}  // namespace
}  // namespace marquell
