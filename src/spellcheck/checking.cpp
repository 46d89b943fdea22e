#include "src/spellcheck/checking.h"

#include <algorithm>
#include <optional>

#include "base/log.h"
#include "base/utf8.h"
#include "src/spellcheck/language_tags.h"
#include "src/spellcheck/word_gate.h"

namespace quorin::spellcheck {

namespace {

using checkers::Checker;
using checkers::CorrectiveAction;

enum class Verdict { correct, misspelled, unavailable };

Verdict judge(Checker& checker, std::string_view word) {
  auto errors = checker.check(word);
  if (!errors || !*errors) return Verdict::unavailable;
  for (std::size_t counted = 0; counted < kMostErrorsRead; ++counted) {
    auto error = (*errors)->next();
    if (!error) return Verdict::unavailable;
    if (!*error) return Verdict::correct;
    const auto& action = **error;
    if (action && (*action == CorrectiveAction::get_suggestions || *action == CorrectiveAction::replace))
      return Verdict::misspelled;
  }
  return Verdict::correct;
}

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); ++count) text.remove_prefix(std::max<std::size_t>(1, utf8::sequence_length(text)));
  return count;
}

// The checkers' lists in turns, cleaned: trimmed, not the word, not too long, of the word's
// script, each once, at most five.
std::vector<std::string> merged_suggestions(const std::vector<Checker*>& checkers, std::string_view word) {
  std::vector<std::vector<std::string>> lists;
  for (auto* checker : checkers) {
    auto strings = checker->suggest(word);
    lists.push_back(strings && *strings ? collect_strings(**strings) : std::vector<std::string>());
  }
  const auto script = script_class(word);
  std::vector<std::string> taken;
  const std::size_t longest = std::ranges::max(lists, {}, &std::vector<std::string>::size).size();
  for (std::size_t turn = 0; turn < longest; ++turn) {
    for (const auto& list : lists) {
      if (turn >= list.size()) continue;
      const std::string_view candidate = utf8::trim_white_space(list[turn]);
      if (candidate.empty() || candidate == word || characters(candidate) > kMostSuggestionCharacters) continue;
      if (script_class(candidate) != script || std::ranges::find(taken, candidate) != taken.end()) continue;
      taken.emplace_back(candidate);
      if (taken.size() == kMostSuggestions) return taken;
    }
  }
  return taken;
}

void keep_once(std::vector<std::string>& tags, std::string tag) {
  if (std::ranges::find(tags, tag) == tags.end()) tags.push_back(std::move(tag));
}

void tell_locale_fallback(CheckerState& state, std::string_view tag, const std::vector<std::string>& found) {
  if (state.told_locale_fallback) return;
  state.told_locale_fallback = true;
  auto log = log::to("app_lib::spellcheck");
  if (found.empty()) {
    log->warn("[орфография] язык системы не задан ({}), а словарей русского и английского нет", tag);
  } else {
    std::string names;
    for (const auto& name : found) names += (names.empty() ? "" : ", ") + name;
    log->info("[орфография] язык системы не задан ({}): проверяю по словарям {}", tag, names);
  }
}

}  // namespace

std::vector<std::string> meant_languages(CheckerState& state, const std::vector<std::string>& langs) {
  std::vector<std::string> meant;
  for (const auto& tag : langs) {
    if (!names_no_language(tag)) {
      keep_once(meant, tag);
      continue;
    }
    std::vector<std::string> found;
    for (const char* fallback : {"ru", "en"})
      if (auto installed = resolve_language(fallback, state.supported)) keep_once(found, std::move(*installed));
    tell_locale_fallback(state, tag, found);
    for (auto& installed : found) keep_once(meant, std::move(installed));
  }
  return meant;
}

std::vector<std::string> collect_strings(checkers::Strings& strings) {
  std::vector<std::string> collected;
  while (collected.size() < kMostListedStrings) {
    auto next = strings.next();
    if (!next || !*next) break;
    if (utf8::is_valid(**next)) collected.push_back(std::move(**next));
  }
  return collected;
}

CheckerState create_state(std::unique_ptr<checkers::Factory> factory) {
  CheckerState state;
  state.factory = std::move(factory);
  if (!state.factory) return state;
  auto languages = state.factory->languages();
  if (!languages || !*languages) return state;
  for (auto& tag : collect_strings(**languages))
    if (is_valid_language_tag(tag)) state.supported.push_back(std::move(tag));
  return state;
}

Checker* checker_for(CheckerState& state, const std::string& tag) {
  for (auto& [cached, checker] : state.cache)
    if (cached == tag) return checker.get();
  if (state.cache.size() >= kMostCheckers || !state.factory) return nullptr;
  auto made = state.factory->create(tag);
  if (!made || !*made) return nullptr;
  state.cache.emplace_back(tag, std::move(*made));
  return state.cache.back().second.get();
}

std::vector<Checker*> checkers_for(CheckerState& state, const std::vector<std::string>& tags) {
  std::vector<Checker*> checkers;
  for (const auto& tag : tags)
    if (auto* checker = checker_for(state, tag)) checkers.push_back(checker);
  return checkers;
}

SpellcheckResult check_word(CheckerState& state, std::string_view word, const std::vector<std::string>& requested) {
  const auto langs = meant_languages(state, requested);
  std::vector<std::string> resolved;
  if (!langs.empty())
    if (auto tag = resolve_language(langs.front(), state.supported)) resolved.push_back(std::move(*tag));
  const auto checkers = checkers_for(state, resolved);
  if (checkers.empty()) return unavailable();
  for (auto* checker : checkers) {
    switch (judge(*checker, word)) {
      case Verdict::unavailable:
        return unavailable();
      case Verdict::correct:
        return {.suggestions = {}, .available = true, .misspelled = false};
      case Verdict::misspelled:
        break;
    }
  }
  return {.suggestions = merged_suggestions(checkers, word), .available = true, .misspelled = true};
}

bool add_word(CheckerState& state, std::string_view word, const std::vector<std::string>& requested) {
  const auto langs = meant_languages(state, requested);
  std::vector<std::string> resolved;
  for (std::size_t i = 0; i < langs.size() && i < kMostRequestedLanguages; ++i) {
    auto tag = resolve_language(langs[i], state.supported);
    if (tag && std::ranges::find(resolved, *tag) == resolved.end()) resolved.push_back(std::move(*tag));
  }
  bool added = false;
  for (auto* checker : checkers_for(state, resolved)) added = checker->add(word).has_value() || added;
  return added;
}

}  // namespace quorin::spellcheck
