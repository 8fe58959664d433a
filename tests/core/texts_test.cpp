#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "config/unicode.h"
#include "power/power_action.h"
#include "support/built_language.h"
#include "support/pseudo_language.h"
#include "text/language_list.h"
#include "text/languages.h"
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

// The `index`th form of a counted text.
std::string_view form_of(std::string_view text, std::size_t index) {
  for (; index > 0; --index) text.remove_prefix(std::min(text.size(), text.find('|') + 1));
  return text.substr(0, text.find('|'));
}

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) next_code_point(text, at);
  return count;
}

TEST(Texts, PlaceholdersAreFilledInOnceAndOnlyFromTheText) {
  testing::Texts texts;
  texts[0] = "Type {name} to {verb}, {name}!";
  texts[1] = "{count} file|{count} files";
  texts[2] = "{count} more";
  const testing::BuiltLanguage built(texts, ENGLISH.plural_form);
  const Language& test = built.language();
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

// What keeps a translation from standing in for English: a text it lacks or has beyond the
// widget's, a placeholder dropped, renamed or added, a mnemonic or line break more or less, or a
// counted text with a number of forms other than its plural rule gives.
std::vector<std::string> translation_faults(const Language& language) {
  std::vector<std::string> faults;
  const auto fault = [&faults](std::size_t i, std::string_view what) {
    faults.push_back(std::to_string(i) + ": " + std::string(what));
  };
  std::size_t forms = 1;
  for (std::uint64_t count = 0; count < 1000; ++count) forms = std::max(forms, language.plural_form(count) + 1);
  const auto sorted = [](std::string_view text) {
    std::vector<std::string> names = placeholders(text);
    std::ranges::sort(names);
    return names;
  };
  for (std::size_t i = 0; i < TEXT_COUNT; ++i) {
    const std::string_view english = ENGLISH.texts[i], text = language.texts[i];
    if (i >= COMMAND_LINE_TEXTS) {
      if (!text.empty()) fault(i, "a command line text");
      continue;
    }
    if (text.empty()) fault(i, "missing");
    if (!is_valid_utf8(text)) fault(i, "not UTF-8");
    const bool counted = english.find('|') != std::string_view::npos;
    const auto text_forms = static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1;
    if (text_forms != (counted ? forms : 1)) fault(i, "forms");
    for (std::size_t form = 0; form < text_forms; ++form) {
      const std::string_view english_form = form_of(english, std::min<std::size_t>(form, 1)),
                             text_form = form_of(text, form);
      if (sorted(text_form) != sorted(english_form)) fault(i, "placeholders");
    }
    for (const char mark : {'&', '\n'}) {
      if (std::count(text.begin(), text.end(), mark) != std::count(english.begin(), english.end(), mark)) {
        fault(i, "mnemonic or line break");
      }
    }
  }
  return faults;
}

TEST(Languages, EveryTranslationHasTheWidgetsTextsWithTheirPlaceholdersAndForms) {
  ASSERT_EQ(listed_languages().front().language, &ENGLISH);
  std::set<const Language*> languages, tagged;
  for (const LanguageResources& listed : LANGUAGE_RESOURCES) EXPECT_TRUE(languages.insert(listed.language).second);
  for (const ListedLanguage& listed : listed_languages()) tagged.insert(listed.language);
  EXPECT_EQ(tagged, languages);
  for (const Language* language : languages) {
    if (language == &ENGLISH) continue;
    EXPECT_EQ(translation_faults(*language), std::vector<std::string>{}) << format_text(*language, TextId::shutdown);
    // Each translation is its own: the power actions are never left in English.
    for (const TextId id : {TextId::shutdown, TextId::restart, TextId::open_settings, TextId::confirm}) {
      EXPECT_NE(format_text(*language, id), format_text(ENGLISH, id));
    }
  }

  // The faults shown on a copy of German with one of each.
  const Language& german = choose_language(std::vector<std::string>{"de"});
  const std::pair<TextId, std::string_view> broken[] = {
      {TextId::typed_name_prompt, "Geben Sie zum Fortfahren {nam} ein"},  // renamed
      {TextId::remote_session_from, "Sie sind über eine Remoteverbindung angemeldet."},  // dropped
      {TextId::countdown, "{count} Sekunden"},  // a form too few
      {TextId::role, "Rolle"},  // the mnemonic lost
      {TextId::cancel, ""},  // missing
      {TextId::version, "Tavrolen Marquell {version}"},  // one more
  };
  for (const auto& [id, text] : broken) {
    testing::Texts texts = testing::texts_of(german);
    texts[static_cast<std::size_t>(id)] = text;
    const testing::BuiltLanguage copy(texts, german.plural_form);
    EXPECT_EQ(translation_faults(copy.language()).size(), 1u) << text;
  }
}

#ifdef MARQUELL_SOURCE_DIR  // where the source tree can be read
// A table in text/ that text/languages.txt does not list would be built into nothing.
TEST(Languages, EveryTableInTheSourceIsListed) {
  std::set<std::string> tables, listed = {"text/languages.cpp", "text/texts.cpp"};
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MARQUELL_SOURCE_DIR) + "/text")) {
    if (entry.path().extension() == ".cpp") tables.insert("text/" + entry.path().filename().string());
  }
  for (const LanguageResources& language : LANGUAGE_RESOURCES) listed.emplace(language.table);
  EXPECT_EQ(tables, listed);
}
#endif

TEST(Languages, EachLanguageCountsByItsOwnPluralRule) {
  struct Case {
    std::string_view tag;
    std::string_view one, zero, two, many;
  };
  const Case cases[] = {
      {"en", "1 second", "0 seconds", "2 seconds", "21 seconds"},
      {"de", "1 Sekunde", "0 Sekunden", "2 Sekunden", "21 Sekunden"},
      {"es", "1 segundo", "0 segundos", "2 segundos", "21 segundos"},
      {"fr", "1 seconde", "0 seconde", "2 secondes", "21 secondes"},
      {"ja", "1 秒", "0 秒", "2 秒", "21 秒"},
      {"zh-Hans", "1 秒", "0 秒", "2 秒", "21 秒"},
  };
  for (const Case& c : cases) {
    const Language& language = choose_language(std::vector<std::string>{std::string(c.tag)});
    EXPECT_EQ(format_counted_text(language, TextId::countdown, 1), c.one) << c.tag;
    EXPECT_EQ(format_counted_text(language, TextId::countdown, 0), c.zero) << c.tag;
    EXPECT_EQ(format_counted_text(language, TextId::countdown, 2), c.two) << c.tag;
    EXPECT_EQ(format_counted_text(language, TextId::countdown, 21), c.many) << c.tag;
  }
  const Language& german = choose_language(std::vector<std::string>{"de-DE"});
  EXPECT_EQ(format_counted_text(german, TextId::other_users, 1, {{"names", "alice"}}),
            "1 weiterer Benutzer ist angemeldet: alice");
  EXPECT_EQ(format_counted_text(german, TextId::other_users, 3, {{"names", "alice, bob, carol"}}),
            "3 weitere Benutzer sind angemeldet: alice, bob, carol");
}

TEST(Languages, TheFirstPreferredLanguageWithTextsIsChosenByItsTagOrItsLanguage) {
  const auto language_of = [](std::vector<std::string> preferred) {
    return format_text(choose_language(preferred), TextId::shutdown);
  };
  struct Case {
    std::vector<std::string> preferred;
    std::string_view shutdown;
  };
  const Case cases[] = {
      {{"de-DE"}, "Herunterfahren"},
      {{"de-AT"}, "Herunterfahren"},  // a region without a table of its own: its language
      {{"DE-ch"}, "Herunterfahren"},  // in any case
      {{"fr-CA"}, "Arrêter"},
      {{"es-419"}, "Apagar"},
      {{"ja-JP"}, "シャットダウン"},
      {{"zh-CN"}, "关机"},
      {{"zh-SG"}, "关机"},
      {{"zh-Hans-HK"}, "关机"},
      {{"zh-TW"}, "Shutdown"},  // Traditional Chinese is not Simplified
      {{"zh-Hant"}, "Shutdown"},
      {{"zh"}, "Shutdown"},
      {{"pt-BR", "ja-JP", "de-DE"}, "シャットダウン"},  // unknown first, known second
      {{"pt-BR", "ko-KR"}, "Shutdown"},  // none known
      {{"en-GB", "de-DE"}, "Shutdown"},  // English chosen is English, not the next one
      {{}, "Shutdown"},
      {{""}, "Shutdown"},
      {{"d"}, "Shutdown"},
      {{"-de"}, "Shutdown"},
      {{"de_DE"}, "Herunterfahren"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& tag : c.preferred) joined += tag + " ";
    EXPECT_EQ(language_of(c.preferred), c.shutdown) << joined;
  }
}

}  // namespace
}  // namespace marquell
