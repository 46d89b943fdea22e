#include <gtest/gtest.h>

#include <string>

#include "src/native_http/redaction.h"

namespace quorin::native_http {
namespace {

TEST(NativeHttpRedaction, ReplacesOnlyTheCredentialAndKeepsTheSchemeWord) {
  EXPECT_EQ(redact_error_body("invalid token: Bearer eyJ.abc.def refused eyJ.abc.def", {"eyJ.abc.def"}),
            "invalid token: Bearer [credential redacted] refused [credential redacted]");
}

TEST(NativeHttpRedaction, CutsAt1024BytesTurnsControlsIntoSpacesAndRepairsUtf8) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "ab\tc\n";
  auto text = redact_error_body(body, {});
  ASSERT_EQ(text.size(), 1024u);
  EXPECT_EQ(text.substr(0, 10), "ab c ab c ");
  EXPECT_EQ(text.find_first_of("\t\n"), std::string::npos);

  EXPECT_EQ(redact_error_body("a\xff"
                              "b\xc2\x85"
                              "c\x7f",
                              {}),
            "a\xef\xbf\xbd"
            "b c ");
  // A two-byte character that would straddle the limit is left out whole.
  auto straddling = redact_error_body(std::string(1023, 'x') + "ж", {});
  EXPECT_EQ(straddling, std::string(1023, 'x'));
  EXPECT_EQ(redact_error_body("", {"tok"}), "");
}

TEST(NativeHttpRedaction, ACredentialCutByTheLimitIsStillReplacedAsFarAsRoomAllows) {
  auto text = redact_error_body(std::string(1020, 'x') + "secret-token and more", {"secret-token"});
  EXPECT_EQ(text, std::string(1020, 'x') + "[cre");
}

TEST(NativeHttpRedaction, AtTheSameStartTheEarlierHeaderWinsAndTheSearchGoesOn) {
  EXPECT_EQ(redact_error_body("<abcdef> abcdef abc", {"abc", "abcdef"}),
            "<[credential redacted]def> [credential redacted]def [credential redacted]");
  EXPECT_EQ(redact_error_body("<abcdef> abc", {"abcdef", "abc"}), "<[credential redacted]> [credential redacted]");
}

}  // namespace
}  // namespace quorin::native_http
