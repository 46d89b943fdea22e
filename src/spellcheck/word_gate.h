#pragma once
// Which words are worth a checker's time, and the script a text is written in.
#include <cstdint>
#include <string_view>

namespace quorin::spellcheck {

inline constexpr std::size_t kMostWordCharacters = 64;

// 1 to 64 characters, letters (ASCII, every Alphabetic one above U+00A9, combining diacritics)
// joined by single apostrophes, hyphens or right single quotation marks; never one at either end,
// and at least one letter that is not a combining mark.
bool validate_word(std::string_view word);

enum class ScriptClass : std::uint8_t { cyrillic, latin, other };

// The class all classified characters agree on; other when they disagree or there is none.
ScriptClass script_class(std::string_view text);

}  // namespace quorin::spellcheck
