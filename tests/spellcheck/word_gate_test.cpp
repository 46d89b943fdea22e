#include <gtest/gtest.h>

#include <string>

#include "src/spellcheck/word_gate.h"

namespace quorin::spellcheck {
namespace {

struct GateCase {
  std::string word;
  bool passes;
};

TEST(WordGate, LettersJoinedBySingleSeparatorsPass) {
  const GateCase cases[] = {
      {"don't", true},
      {"rock-n-roll", true},
      {"l\u2019\u00e9t\u00e9", true},
      {"ёжик", true},
      {"e\u0301", true},  // a combining acute accent
      {"\u0301", false},  // marks alone are no word
      {"\u0301\u0308\u0300", false},
      {"\u0301-\u0301", false},
      {std::string(64, 'a'), true},
      {"-abc", false},
      {"abc-", false},
      {"a--b", false},
      {"a'-b", false},
      {"abc1", false},
      {"a b", false},
      {"", false},
      {std::string(65, 'a'), false},
      {"a\u00a9b", false},  // U+0080 to U+00A9 are never letters
      {"ab.", false},
      {"a\tb", false},
      {"ab\x01", false},
      {"ab\xff", false},        // ill-formed UTF-8
      {"\xd0\xb0\xd0", false},  // a cut-short sequence
      {"\xed\xa0\x80", false},  // an encoded surrogate
  };
  for (const auto& [word, passes] : cases) EXPECT_EQ(validate_word(word), passes) << word;
}

TEST(WordGate, SixtyFourCyrillicLettersAreCountedAsCharactersNotBytes) {
  std::string word;
  for (int i = 0; i < 64; ++i) word += "я";
  EXPECT_TRUE(validate_word(word));
  EXPECT_FALSE(validate_word(word + "я"));
}

TEST(ScriptClass, AgreeingCharactersGiveTheirClass) {
  const std::pair<std::string, ScriptClass> cases[] = {
      {"привет", ScriptClass::cyrillic},    {"hello", ScriptClass::latin},  {"été", ScriptClass::latin},
      {"при-вет 2", ScriptClass::cyrillic}, {"приvet", ScriptClass::other}, {"日本", ScriptClass::other},
      {"123", ScriptClass::other},          {"", ScriptClass::other},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(script_class(text), expected) << text;
}

}  // namespace
}  // namespace quorin::spellcheck
