#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/spellcheck/hunspell_factory.h"
#include "src/spellcheck/checking.h"
#include "src/spellcheck/word_gate.h"
#include "src/spellcheck/worker.h"
#include "tests/support/log_capture.h"

namespace quorin::spellcheck {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFolder = "QUORIN_TEST_PERSONAL_WORDS";
constexpr const char* kNewWord = "кворинчик";

fs::path fixtures() { return fs::path(std::getenv("QUORIN_SOURCE_DIR")) / "tests/spellcheck/fixtures"; }

class ScratchFolder {
 public:
  ScratchFolder()
      : path_(fs::temp_directory_path() /
              ("quorin-spell-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

std::unique_ptr<checkers::Factory> hunspell(std::vector<fs::path> folders, const fs::path& personal) {
  return checkers::hunspell_factory(
      {.folders = std::move(folders), .personal_folder = personal, .keeps_word = validate_word});
}

CheckerState debian(const fs::path& personal) {
  return create_state(hunspell({checkers::system_dictionaries}, personal));
}

TEST(Hunspell, DebiansDictionariesAreNamedAsTags) {
  ScratchFolder personal;
  auto state = debian(personal.path());
  EXPECT_NE(std::ranges::find(state.supported, "ru-RU"), state.supported.end());
  EXPECT_NE(std::ranges::find(state.supported, "en-US"), state.supported.end());
}

TEST(Hunspell, RussianAndEnglishCheckWithRussianOnlyAndAddToBoth) {
  ScratchFolder personal;
  auto state = debian(personal.path());
  const std::vector<std::string> langs{"ru", "en-US"};
  EXPECT_EQ(check_word(state, "ёжик", langs),
            (SpellcheckResult{.suggestions = {}, .available = true, .misspelled = false}));
  // An English word is judged by the Russian checker alone.
  EXPECT_TRUE(check_word(state, "hello", langs).misspelled);
  ASSERT_EQ(state.cache.size(), 1u);
  EXPECT_EQ(state.cache.front().first, "ru-RU");

  EXPECT_TRUE(add_word(state, kNewWord, langs));
  EXPECT_EQ(state.cache.size(), 2u);
  EXPECT_FALSE(check_word(state, kNewWord, {"ru-RU"}).misspelled);
  EXPECT_FALSE(check_word(state, kNewWord, {"en-US"}).misspelled);
}

TEST(Hunspell, AMisspelledRussianWordGetsCyrillicSuggestionsEachOnce) {
  ScratchFolder personal;
  auto state = debian(personal.path());
  for (const char* word : {"превет", "малако", "сабака", "карова"}) {
    auto verdict = check_word(state, word, {"ru-RU"});
    EXPECT_TRUE(verdict.available) << word;
    EXPECT_TRUE(verdict.misspelled) << word;
    EXPECT_FALSE(verdict.suggestions.empty()) << word;
    EXPECT_LE(verdict.suggestions.size(), kMostSuggestions) << word;
    std::set<std::string> unique(verdict.suggestions.begin(), verdict.suggestions.end());
    EXPECT_EQ(unique.size(), verdict.suggestions.size()) << word;
    for (const auto& suggestion : verdict.suggestions) {
      EXPECT_NE(suggestion, word);
      EXPECT_EQ(script_class(suggestion), ScriptClass::cyrillic) << suggestion;
    }
  }
  auto english = check_word(state, "helo", {"en-US"});
  EXPECT_TRUE(english.misspelled);
  for (const auto& suggestion : english.suggestions)
    EXPECT_EQ(script_class(suggestion), ScriptClass::latin) << suggestion;
}

TEST(Hunspell, TagsResolveByLanguageKeyAndByPrimarySubtag) {
  ScratchFolder personal;
  auto state = create_state(hunspell({fixtures()}, personal.path()));
  EXPECT_EQ(state.supported, (std::vector<std::string>{"en-US", "sr-Latn-RS"}));
  EXPECT_FALSE(check_word(state, "color", {"en-GB"}).misspelled);
  EXPECT_TRUE(check_word(state, "colour", {"en-GB"}).misspelled);
  EXPECT_TRUE(check_word(state, "zdravo", {"sr-Cyrl-RS"}).available);
  EXPECT_FALSE(check_word(state, "zdravo", {"sr-Cyrl-RS"}).misspelled);
  EXPECT_EQ(state.cache.size(), 2u);
}

TEST(Hunspell, ALocaleWithoutALanguageChecksWithTheInstalledRussianThenEnglish) {
  struct Case {
    std::vector<fs::path> folders;
    std::string locale;
    std::vector<std::string> tags;  // in the cache after a check and an add
    std::string told;
  };
  const std::vector<Case> cases{
      {{checkers::system_dictionaries}, "C", {"ru-RU", "en-US"}, "(C): проверяю по словарям ru-RU, en-US"},
      {{checkers::system_dictionaries}, "POSIX", {"ru-RU", "en-US"}, "(POSIX): проверяю по словарям ru-RU, en-US"},
      {{fixtures()}, "C", {"en-US"}, "(C): проверяю по словарям en-US"},
      {{}, "C", {}, "(C), а словарей русского и английского нет"},
  };
  for (const auto& c : cases) {
    ScratchFolder personal;
    quorin::testing::LogCapture log("app_lib::spellcheck");
    auto state = create_state(hunspell(c.folders, personal.path()));
    const auto verdict = check_word(state, c.tags.empty() || c.tags[0] == "ru-RU" ? "слво" : "colr", {c.locale});
    EXPECT_EQ(verdict.available, !c.tags.empty()) << c.locale;
    EXPECT_EQ(verdict.misspelled, !c.tags.empty()) << c.locale;
    EXPECT_EQ(add_word(state, kNewWord, {c.locale}), !c.tags.empty()) << c.locale;
    std::vector<std::string> cached;
    for (const auto& [tag, checker] : state.cache) cached.push_back(tag);
    EXPECT_EQ(cached, c.tags) << c.locale;
    EXPECT_NE(log.all().find("язык системы не задан " + c.told), std::string::npos) << log.all();
    EXPECT_EQ(log.lines().size(), 1u) << "said once";
  }
}

TEST(Hunspell, AWordAddedAgainIsListedOnce) {
  ScratchFolder personal;
  auto state = debian(personal.path());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(add_word(state, kNewWord, {"ru-RU"}));
  auto again = debian(personal.path());
  EXPECT_TRUE(add_word(again, kNewWord, {"ru-RU"}));
  std::ifstream list(personal.path() / "ru-RU.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>{kNewWord});
  EXPECT_FALSE(check_word(again, kNewWord, {"ru-RU"}).misspelled);
}

TEST(Hunspell, AFolderLaterInTheListDoesNotReplaceALanguage) {
  ScratchFolder personal;
  auto state = create_state(hunspell({fixtures(), checkers::system_dictionaries}, personal.path()));
  // The fixture's en-US knows three words; Debian's would know this one.
  EXPECT_TRUE(check_word(state, "house", {"en-US"}).misspelled);
}

TEST(Hunspell, AnAddedWordIsKnownAfterTheWorkerRestarts) {
  ScratchFolder personal;
  auto maker = [&] { return hunspell({checkers::system_dictionaries}, personal.path()); };
  {
    auto worker = start_worker(maker);
    ASSERT_TRUE(worker);
    EXPECT_TRUE(check_word_blocking(worker, kNewWord, {"ru-RU"}).misspelled);
    EXPECT_TRUE(add_word_blocking(worker, kNewWord, {"ru-RU"}));
  }
  auto again = start_worker(maker);
  auto verdict = check_word_blocking(again, kNewWord, {"ru-RU"});
  EXPECT_TRUE(verdict.available);
  EXPECT_FALSE(verdict.misspelled);
}

// Run only as the child of the next test: the word must be known in a process that never added it.
TEST(Hunspell, ChildKnowsTheAddedWord) {
  const char* folder = std::getenv(kChildFolder);
  if (!folder) GTEST_SKIP() << "run by AnAddedWordIsKnownInANewProcess";
  auto state = debian(folder);
  auto verdict = check_word(state, kNewWord, {"ru-RU"});
  EXPECT_TRUE(verdict.available);
  EXPECT_FALSE(verdict.misspelled);
}

TEST(Hunspell, AnAddedWordIsKnownInANewProcess) {
  ScratchFolder personal;
  {
    auto state = debian(personal.path());
    ASSERT_TRUE(add_word(state, kNewWord, {"ru-RU"}));
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv(kChildFolder, personal.path().c_str(), 1);
    ::execl("/proc/self/exe", "test_spellcheck", "--gtest_filter=Hunspell.ChildKnowsTheAddedWord", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Hunspell, DamagedLinesOfThePersonalListAreSkipped) {
  ScratchFolder personal;
  std::ofstream(personal.path() / "ru-RU.txt", std::ios::binary) << "квор\n\xff\xfe\nслово1\n \n-кворм\n\n"
                                                                 << std::string(70, 'a') << "\nкворинка\r\nкворня";
  auto state = debian(personal.path());
  for (const char* word : {"квор", "кворинка", "кворня"})
    EXPECT_FALSE(check_word(state, word, {"ru-RU"}).misspelled) << word;
  EXPECT_TRUE(check_word(state, "кворм", {"ru-RU"}).misspelled);
  // A word added after a cut-short last line lands on a line of its own.
  EXPECT_TRUE(add_word(state, kNewWord, {"ru-RU"}));
  auto again = debian(personal.path());
  EXPECT_FALSE(check_word(again, "кворня", {"ru-RU"}).misspelled);
  EXPECT_FALSE(check_word(again, kNewWord, {"ru-RU"}).misspelled);
}

TEST(Hunspell, WithoutAPersonalFolderAddingFailsAndCheckingWorks) {
  auto state = debian(fs::path());
  EXPECT_FALSE(add_word(state, kNewWord, {"ru-RU"}));
  EXPECT_TRUE(check_word(state, kNewWord, {"ru-RU"}).misspelled);
}

}  // namespace
}  // namespace quorin::spellcheck
