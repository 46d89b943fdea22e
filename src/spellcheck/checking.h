#pragma once
// The spell-check worker's memory and what it does with one request: the checkers' factory, the
// languages it supports, and at most eight checkers made on demand and kept for good.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spellcheck/checkers.h"
#include "src/spellcheck/result.h"

namespace quorin::spellcheck {

inline constexpr std::size_t kMostListedStrings = 64;
inline constexpr std::size_t kMostCheckers = 8;
inline constexpr std::size_t kMostErrorsRead = 16;
inline constexpr std::size_t kMostSuggestions = 5;
inline constexpr std::size_t kMostSuggestionCharacters = 128;

struct CheckerState {
  std::unique_ptr<checkers::Factory> factory;
  std::vector<std::string> supported;
  std::vector<std::pair<std::string, std::unique_ptr<checkers::Checker>>> cache;
  bool told_locale_fallback = false;
};

// Up to 64 well-formed strings, until the list fails or ends.
std::vector<std::string> collect_strings(checkers::Strings& strings);

// The state over `factory` (none: no languages and no checkers).
CheckerState create_state(std::unique_ptr<checkers::Factory> factory);

checkers::Checker* checker_for(CheckerState& state, const std::string& tag);
std::vector<checkers::Checker*> checkers_for(CheckerState& state, const std::vector<std::string>& tags);

// The languages a request means: a tag that names no language (a C or POSIX locale) stands for the
// installed Russian, then English; the first such request says in the log which were found.
std::vector<std::string> meant_languages(CheckerState& state, const std::vector<std::string>& langs);

// Judged by the first language alone.
SpellcheckResult check_word(CheckerState& state, std::string_view word, const std::vector<std::string>& langs);

// Added to each of the first six languages that resolves; true when one checker took it.
bool add_word(CheckerState& state, std::string_view word, const std::vector<std::string>& langs);

}  // namespace quorin::spellcheck
