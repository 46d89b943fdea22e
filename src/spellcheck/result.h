#pragma once
// A word's verdict as the page receives it.
#include <string>
#include <vector>

namespace quorin::spellcheck {

struct SpellcheckResult {
  std::vector<std::string> suggestions;
  bool available = false;
  bool misspelled = false;

  bool operator==(const SpellcheckResult&) const = default;

  // {"available", "misspelled", "suggestions"}, in that order.
  std::string serialize() const;
};

// The answer when no checker could judge the word.
inline SpellcheckResult unavailable() { return {}; }

}  // namespace quorin::spellcheck
