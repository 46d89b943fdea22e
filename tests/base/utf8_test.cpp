#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"

namespace quorin::utf8 {
namespace {

TEST(Utf8, DecodesOnlyWellFormedSequences) {
  struct Case {
    std::string text;
    std::optional<char32_t> value;
    std::size_t length;  // of the sequence when well formed
  };
  const std::vector<Case> cases{
      {"a", U'a', 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"я!", 0x44F, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"€", 0x20AC, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"", std::nullopt, 0},
      {"\x80", std::nullopt, 0},              // a continuation byte alone
      {"\xC0\xAF", std::nullopt, 0},          // overlong
      {"\xC1\xBF", std::nullopt, 0},          // overlong
      {"\xE0\x9F\xBF", std::nullopt, 0},      // overlong
      {"\xF0\x8F\xBF\xBF", std::nullopt, 0},  // overlong
      {"\xED\xA0\x80", std::nullopt, 0},      // a surrogate
      {"\xED\xBF\xBF", std::nullopt, 0},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", std::nullopt, 0},
      {"\xFF", std::nullopt, 0},
      {"\xE2\x82", std::nullopt, 0},      // cut short
      {"\xE2\x28\xAC", std::nullopt, 0},  // a broken continuation
  };
  for (const auto& c : cases) {
    const auto decoded = decode(c.text);
    ASSERT_EQ(decoded.has_value(), c.value.has_value()) << c.text;
    EXPECT_EQ(sequence_length(c.text), c.length) << c.text;
    if (!decoded) continue;
    EXPECT_EQ(decoded->value, *c.value) << c.text;
    EXPECT_EQ(decoded->length, c.length) << c.text;
  }
}

TEST(Utf8, ValidPrefixStopsAtTheFirstIllFormedByte) {
  EXPECT_EQ(valid_prefix("ab\xC3\x28"), 2u);
  EXPECT_EQ(valid_prefix("прив\xD0"), 8u);
  EXPECT_TRUE(is_valid(""));
  EXPECT_TRUE(is_valid("привет, €𝄞"));
  EXPECT_FALSE(is_valid("\xED\xA0\x80"));
  EXPECT_FALSE(is_valid(std::string("a\0\xC0", 3)));
}

TEST(Utf8, LossyReplacesEachMaximalIllFormedSubpartOnce) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<Case> cases{
      {"plain €", "plain €"},
      {"a\xE2\x82z", "a" + r + "z"},        // a cut-short sequence is one subpart
      {"\xF0\x9F\x98", r},                  // cut short at the end
      {"\xE0\x80\x80", r + r + r},          // overlong: no subpart past the lead
      {"\xED\xA0\x80", r + r + r},          // surrogate: likewise
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xC3\x28", r + "("},                // the breaking byte starts afresh
      {"\x80\x80", r + r},
      {"\xF1\x80\x80\xE1\x80\xC2", r + r + r},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy(c.text), c.expected) << c.text;
}

TEST(Utf8, WhiteSpaceIsTheUnicodeProperty) {
  for (char32_t c :
       {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {0x08, 0x0E, 0x1F, 0x21, 0x180E, 0x200B, 0x200C, 0x2060, 0xFEFF, 0x3001})
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(Utf8, TrimCutsWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"", ""},
      {" \t\n", ""},
      {"\u3000токен\u00A0", "токен"},
      {"\u2028 a b \u2029", "a b"},
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // a zero-width space is not white space
      {"€", "€"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.expected) << c.text;
}

TEST(Utf8, PrefixCutsNoSequenceInTwo) {
  std::string letters;
  for (int i = 0; i < 515; ++i) letters += "я";  // 1030 bytes
  EXPECT_EQ(prefix(letters, 1024).size(), 1024U);
  EXPECT_EQ(prefix("a" + letters, 1024).size(), 1023U);  // byte 1024 is inside a letter
  EXPECT_EQ(prefix("a😀", 4), "a");                       // a four-byte sequence goes whole
  EXPECT_EQ(prefix("😀", 3), "");
  EXPECT_EQ(prefix("short", 1024), "short");
  EXPECT_EQ(prefix("ab", 0), "");
}

}  // namespace
}  // namespace quorin::utf8
