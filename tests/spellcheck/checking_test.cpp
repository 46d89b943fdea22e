#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/spellcheck/checking.h"
#include "tests/spellcheck/fake_checkers.h"

namespace quorin::spellcheck {
namespace {

using testing::CorrectiveAction;
using testing::ListStrings;
using testing::Record;
using testing::Script;
using testing::ScriptedFactory;

CheckerState scripted(std::vector<std::string> languages, std::map<std::string, Script> scripts,
                      std::shared_ptr<Record> record = std::make_shared<Record>()) {
  return create_state(std::make_unique<ScriptedFactory>(std::move(languages), std::move(scripts), std::move(record)));
}

const SpellcheckResult correct{.suggestions = {}, .available = true, .misspelled = false};

TEST(Checking, ErrorsWithoutARemedyLeaveTheWordCorrect) {
  using Action = testing::ListErrors::Action;
  struct Case {
    const char* what;
    Script script;
    SpellcheckResult expected;
  };
  const Case cases[] = {
      {"no errors", Script{.errors = {}}, correct},
      {"only deletions", Script{.errors = {CorrectiveAction::remove, CorrectiveAction::remove}}, correct},
      {"sixteen undecided", Script{.errors = {CorrectiveAction::none}, .errors_repeat = true}, correct},
      {"fifteen undecided, then the end", Script{.errors = {15, Action(CorrectiveAction::none)}}, correct},
      {"an unreadable action, then a suggestion",
       Script{.errors = {Action(std::unexpected("action")), CorrectiveAction::get_suggestions},
              .suggestions = {"слово"}},
       {.suggestions = {"слово"}, .available = true, .misspelled = true}},
      {"the list cannot be read", Script{.error_read_fails = true}, unavailable()},
  };
  for (const auto& [what, script, expected] : cases) {
    auto state = scripted({"ru-RU"}, {{"ru-RU", script}});
    EXPECT_EQ(check_word(state, "слво", {"ru"}), expected) << what;
  }
  // The sixteenth error is the last one read: a remedy after it is never seen.
  std::vector<testing::ListErrors::Action> seventeen(16, CorrectiveAction::none);
  seventeen.push_back(CorrectiveAction::replace);
  auto state = scripted({"ru-RU"}, {{"ru-RU", Script{.errors = seventeen}}});
  EXPECT_EQ(check_word(state, "слво", {"ru"}), correct);
  std::vector<testing::ListErrors::Action> sixteenth(15, CorrectiveAction::none);
  sixteenth.push_back(CorrectiveAction::replace);
  state = scripted({"ru-RU"}, {{"ru-RU", Script{.errors = sixteenth}}});
  EXPECT_TRUE(check_word(state, "слво", {"ru"}).misspelled);
}

TEST(Checking, SuggestionsAreTrimmedOfTheWordsScriptEachOnceAtMostFive) {
  std::string long_word;
  for (int i = 0; i < 129; ++i) long_word += "д";
  auto state = scripted(
      {"ru-RU"}, {{"ru-RU", Script{.suggestions = {" слово\t", "слво", "slovo", "", "  ", long_word, "слово", "слова",
                                                   "слов-о", "сло\u00a0", "словам", "словом", "слове"}}}});
  auto verdict = check_word(state, "слво", {"ru-RU"});
  EXPECT_TRUE(verdict.available);
  EXPECT_TRUE(verdict.misspelled);
  EXPECT_EQ(verdict.suggestions, (std::vector<std::string>{"слово", "слова", "слов-о", "сло", "словам"}));
}

TEST(Checking, AMisspelledWordMayHaveNoSuggestions) {
  auto state = scripted({"en-US"}, {{"en-US", Script{.suggestions = {"cлово"}}}});
  EXPECT_EQ(check_word(state, "wrod", {"en-US"}),
            (SpellcheckResult{.suggestions = {}, .available = true, .misspelled = true}));
}

TEST(Checking, OnlyTheFirstLanguageJudges) {
  auto record = std::make_shared<Record>();
  auto state = scripted({"ru-RU", "en-US"}, {}, record);
  EXPECT_EQ(check_word(state, "word", {"de", "en-US"}), unavailable());
  EXPECT_EQ(check_word(state, "word", {}), unavailable());
  EXPECT_TRUE(record->created.empty());
  check_word(state, "word", {"en", "ru"});
  EXPECT_EQ(record->created, std::vector<std::string>{"en-US"});
}

TEST(Checking, AddGoesToEachResolvedLanguageOnceAmongTheFirstSix) {
  auto record = std::make_shared<Record>();
  auto state = scripted({"ru-RU", "en-US", "de-DE"}, {}, record);
  EXPECT_TRUE(add_word(state, "квор", {"ru", "ru-RU", "fr", "en-GB", "it", "es", "de"}));
  EXPECT_EQ(record->added, (std::vector<std::pair<std::string, std::string>>{{"ru-RU", "квор"}, {"en-US", "квор"}}));
  EXPECT_FALSE(add_word(state, "квор", {"fr", "it"}));
}

TEST(Checking, ANinthLanguageGetsNoChecker) {
  std::vector<std::string> languages;
  for (const char* tag : {"ru", "en", "de", "fr", "es", "it", "pl", "uk", "cs"}) languages.emplace_back(tag);
  auto record = std::make_shared<Record>();
  auto state = scripted(languages, {}, record);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(check_word(state, "слво", {languages[i]}).available) << languages[i];
  EXPECT_EQ(check_word(state, "слво", {"cs"}), unavailable());
  EXPECT_FALSE(add_word(state, "слво", {"cs"}));
  // The eight made stay: asking the first again makes none anew.
  EXPECT_TRUE(check_word(state, "слво", {"ru"}).available);
  EXPECT_EQ(record->created.size(), 8u);
}

TEST(Checking, NoFactoryMeansNoLanguagesAndNoChecker) {
  auto state = create_state(nullptr);
  EXPECT_TRUE(state.supported.empty());
  EXPECT_EQ(check_word(state, "слово", {"ru"}), unavailable());
  EXPECT_FALSE(add_word(state, "слово", {"ru"}));
}

TEST(Checking, SupportedLanguagesDropInvalidTags) {
  auto state = scripted({"en-US", "en-x-private", "ru_RU", "ru-RU"}, {});
  EXPECT_EQ(state.supported, (std::vector<std::string>{"en-US", "ru-RU"}));
}

TEST(Checking, ListsStopAtSixtyFourWellFormedStringsOrAtAFailure) {
  std::vector<std::string> items{"\xff", "\xd0"};
  for (int i = 0; i < 70; ++i) items.push_back("s" + std::to_string(i));
  ListStrings many(items);
  auto collected = collect_strings(many);
  ASSERT_EQ(collected.size(), 64u);
  EXPECT_EQ(collected.front(), "s0");
  EXPECT_EQ(collected.back(), "s63");
  ListStrings failing({"a", "b"}, true);
  EXPECT_EQ(collect_strings(failing), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quorin::spellcheck
