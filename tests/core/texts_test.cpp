#include <gtest/gtest.h>

#include <set>

#include "config/unicode.h"
#include "power/power_action.h"
#include "support/pseudo_language.h"
#include "text/texts.h"

namespace marquell {
namespace {

constexpr PowerAction ACTIONS[] = {PowerAction::shutdown, PowerAction::restart};

// The placeholders of a text, in order.
std::vector<std::string> placeholders(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    names.emplace_back(text.substr(open, text.find('}', open) - open + 1));
  }
  return names;
}

// The text without its placeholders.
std::string shown(std::string_view text) {
  std::string letters(text);
  for (const std::string& placeholder : placeholders(text)) {
    letters.erase(letters.find(placeholder), placeholder.size());
  }
  return letters;
}

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) next_code_point(text, at);
  return count;
}

TEST(Texts, PlaceholdersAreFilledInOnceAndOnlyFromTheText) {
  const Language language{{}, ENGLISH.plural_form};
  Language test = language;
  test.texts[0] = "Type {name} to {verb}, {name}!";
  test.texts[1] = "{count} file|{count} files";
  test.texts[2] = "{count} more";
  EXPECT_EQ(format_text(test, TextId{0}, {{"name", "WS-01"}, {"verb", "go"}}), "Type WS-01 to go, WS-01!");
  // A value that looks like a placeholder is not read again; one without an argument stays.
  EXPECT_EQ(format_text(test, TextId{0}, {{"name", "{verb}"}}), "Type {verb} to {verb}, {verb}!");
  EXPECT_EQ(format_text(test, TextId{1}), "{count} file|{count} files");

  const std::pair<std::int64_t, std::string> counts[] = {{0, "0 files"}, {1, "1 file"}, {2, "2 files"},
                                                         {-1, "-1 file"}, {1000000, "1000000 files"}};
  for (const auto& [count, expected] : counts) EXPECT_EQ(format_counted_text(test, TextId{1}, count), expected);
  // A text with one form serves every count.
  EXPECT_EQ(format_counted_text(test, TextId{2}, 1), "1 more");
  EXPECT_EQ(format_counted_text(test, TextId{2}, 5), "5 more");
}

TEST(Texts, EnglishHasEveryTextAndTwoFormsWhereACountChoosesOne) {
  const std::set<TextId> counted = {TextId::countdown, TextId::other_users, TextId::uptime_minutes,
                                    TextId::uptime_hours, TextId::uptime_days};
  for (std::size_t i = 0; i < TEXT_COUNT; ++i) {
    const std::string_view text = ENGLISH.texts[i];
    EXPECT_FALSE(text.empty()) << i;
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), counted.count(TextId(i)) ? 1 : 0) << text;
  }
  EXPECT_EQ(ENGLISH.plural_form(1), 0u);
  for (const std::uint64_t other : {0u, 2u, 11u, 21u, 101u}) EXPECT_EQ(ENGLISH.plural_form(other), 1u);
}

TEST(Texts, EveryPowerActionHasItsOwnTextsAndCommand) {
  std::set<std::string_view> arguments;
  std::set<TextId> texts;
  for (const PowerAction action : ACTIONS) {
    const PowerActionTraits traits = traits_of(action);
    arguments.insert(traits.arguments);
    for (const TextId id :
         {traits.name, traits.warning_line, traits.spoken, traits.spoken_counting, traits.failure_line}) {
      EXPECT_TRUE(texts.insert(id).second) << static_cast<int>(id);
    }
  }
  EXPECT_EQ(arguments.size(), std::size(ACTIONS));
  EXPECT_EQ(format_text(ENGLISH, traits_of(PowerAction::restart).warning_line), "Action: Restart");
  EXPECT_EQ(format_text(ENGLISH, traits_of(PowerAction::shutdown).spoken_counting,
                        {{"name", "WS-01"}, {"count", "3 seconds"}}),
            "Local power warning: Shutdown of WS-01 in 3 seconds");
}

TEST(Texts, ThePseudoLanguageIsLongerAndKeepsWhatTheCodeReadsInATranslation) {
  const testing::PseudoLanguage pseudo;
  for (std::size_t i = 0; i < TEXT_COUNT; ++i) {
    const std::string_view english = ENGLISH.texts[i], text = pseudo.language().texts[i];
    EXPECT_TRUE(is_valid_utf8(text)) << text;
    EXPECT_EQ(placeholders(text), placeholders(english)) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '&'), std::count(english.begin(), english.end(), '&')) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), std::count(english.begin(), english.end(), '|')) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(english.begin(), english.end(), '\n')) << text;
    EXPECT_GE(code_points(shown(text)) * 10, code_points(shown(english)) * 14) << text;
    // Each line of each form stands in brackets, so a text on screen that does not shows that it
    // did not come from the table.
    for (std::size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
      end = text.find_first_of("|\n", start);
      const std::string_view line = text.substr(start, end - start);
      EXPECT_TRUE(line.starts_with('[') && line.ends_with(']')) << line;
    }
  }
  EXPECT_EQ(format_counted_text(pseudo.language(), TextId::countdown, 1), "[1 šéçöñð Ŵ]");
  EXPECT_EQ(testing::pseudo_text("&Role"), "[&Ŕöļé Ŵ]");
}

}  // namespace
}  // namespace marquell
