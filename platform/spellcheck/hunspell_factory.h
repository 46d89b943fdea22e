#pragma once
// Spell checkers over Hunspell. The languages are the "<name>.aff" and "<name>.dic" pairs of the
// dictionary folders, named as tags ("ru_RU" is "ru-RU"); a checker also knows the words of its
// language's personal list, and a word added to it lands in that list before it counts.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spellcheck/checkers.h"
#include "platform/spellcheck/personal_words.h"

namespace quorin::spellcheck::checkers {

inline const std::filesystem::path system_dictionaries = "/usr/share/hunspell";

struct HunspellSettings {
  // Searched in order; a language found twice keeps its first pair.
  std::vector<std::filesystem::path> folders;
  // Where the personal lists live, one per language.
  std::filesystem::path personal_folder;
  // The gate each line of a personal list passes before it is taken.
  WordGate keeps_word;
};

// "ru_RU" is "ru-RU".
std::string tag_of_dictionary(std::string_view file_stem);

std::unique_ptr<Factory> hunspell_factory(HunspellSettings settings);

}  // namespace quorin::spellcheck::checkers
