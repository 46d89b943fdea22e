// Suggestions for misspelled Russian and English words: through `spellcheck_word` as the page asks
// (the command's argument glue, the blocking pool, the worker thread and its reply), and from bare
// Hunspell `spell()` and `suggest()` on the same dictionaries. The goal: the command path within
// 1.1 times the bare calls.
#include <benchmark/benchmark.h>
#include <hunspell.hxx>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/spellcheck/hunspell_factory.h"
#include "src/lib/commands/registry.h"
#include "src/spellcheck/commands.h"
#include "src/spellcheck/word_gate.h"
#include "tests/commands/probe.h"

namespace {

using namespace quorin;

struct Word {
  const char* text;
  const char* language;  // the page's first language
  const char* dictionary;
};

const std::vector<Word> kWords{
    {"превет", "ru-RU", "ru_RU"},     {"малако", "ru-RU", "ru_RU"},   {"сабака", "ru-RU", "ru_RU"},
    {"карова", "ru-RU", "ru_RU"},     {"исчо", "ru-RU", "ru_RU"},     {"пажалуста", "ru-RU", "ru_RU"},
    {"helo", "en-US", "en_US"},       {"wrold", "en-US", "en_US"},    {"recieve", "en-US", "en_US"},
    {"definately", "en-US", "en_US"}, {"seperate", "en-US", "en_US"}, {"untill", "en-US", "en_US"},
};

void BM_BareHunspell(benchmark::State& state) {
  const std::string folder = spellcheck::checkers::system_dictionaries.string();
  Hunspell russian((folder + "/ru_RU.aff").c_str(), (folder + "/ru_RU.dic").c_str());
  Hunspell english((folder + "/en_US.aff").c_str(), (folder + "/en_US.dic").c_str());
  for (auto _ : state) {
    for (const auto& word : kWords) {
      Hunspell& checker = std::string(word.dictionary) == "ru_RU" ? russian : english;
      const std::string text = word.text;
      if (!checker.spell(text)) benchmark::DoNotOptimize(checker.suggest(text));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWords.size()));
}
BENCHMARK(BM_BareHunspell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommandPath(benchmark::State& state) {
  const auto personal = std::filesystem::temp_directory_path() / ("quorin-bench-spell-" + std::to_string(::getpid()));
  auto worker = spellcheck::start_worker([personal] {
    return spellcheck::checkers::hunspell_factory({.folders = {spellcheck::checkers::system_dictionaries},
                                                   .personal_folder = personal,
                                                   .keeps_word = spellcheck::validate_word});
  });
  commands::Registry registry;
  spellcheck::register_commands(registry, {.worker = [worker] { return worker; }, .wait = spellcheck::kReplyWait});
  const auto table = registry.table(commands::Dispatcher::main);
  const auto* arm = table.find("spellcheck_word");
  auto ask = [&](const Word& word) {
    auto call = commands::testing::make_call("spellcheck_word",
                                             shell::Json{{"word", word.text}, {"langs", {word.language, "en-US"}}});
    (*arm)(call.invocation);
    auto answer = call.wait();
    if (!answer || !answer->reply.value["misspelled"].get<bool>()) state.SkipWithError("no verdict");
  };
  for (const auto& word : kWords) ask(word);  // the dictionaries load on the first requests
  for (auto _ : state)
    for (const auto& word : kWords) ask(word);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWords.size()));
  std::filesystem::remove_all(personal);
}
BENCHMARK(BM_CommandPath)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
