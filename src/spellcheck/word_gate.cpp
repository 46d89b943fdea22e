#include "src/spellcheck/word_gate.h"

#include <unicode/uchar.h>

#include <optional>

#include "base/utf8.h"

namespace quorin::spellcheck {

namespace {

bool alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

bool ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool combining_mark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

bool letter(char32_t c) { return ascii_letter(c) || (c > 0xA9 && alphabetic(c)) || combining_mark(c); }

bool separator(char32_t c) { return c == U'\'' || c == U'-' || c == U'\u2019'; }

std::optional<ScriptClass> class_of(char32_t c) {
  if (c >= 0x400 && c <= 0x52F) return ScriptClass::cyrillic;
  if (ascii_letter(c) || (c >= 0xC0 && c <= 0x24F)) return ScriptClass::latin;
  if (c > 0xA9 && alphabetic(c)) return ScriptClass::other;
  return std::nullopt;
}

}  // namespace

bool validate_word(std::string_view word) {
  std::size_t count = 0;
  bool after_separator = true;  // a separator may not come first
  bool base_letter = false;     // marks alone are no word
  while (!word.empty()) {
    auto point = utf8::decode(word);
    if (!point || ++count > kMostWordCharacters) return false;
    word.remove_prefix(point->length);
    if (separator(point->value)) {
      if (after_separator) return false;
      after_separator = true;
    } else if (letter(point->value)) {
      after_separator = false;
      base_letter = base_letter || !combining_mark(point->value);
    } else {
      return false;
    }
  }
  return base_letter && !after_separator;
}

ScriptClass script_class(std::string_view text) {
  std::optional<ScriptClass> found;
  while (!text.empty()) {
    auto point = utf8::decode(text);
    if (!point) {
      text.remove_prefix(1);
      continue;
    }
    text.remove_prefix(point->length);
    auto kind = class_of(point->value);
    if (!kind) continue;
    if (found && *found != *kind) return ScriptClass::other;
    found = kind;
  }
  return found.value_or(ScriptClass::other);
}

}  // namespace quorin::spellcheck
