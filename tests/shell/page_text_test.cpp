// The policy meta element and the engine flag merge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/engine_flags.h"
#include "platform/shell/own_origin.h"
#include "platform/shell/policy_meta.h"

namespace quorin::shell {
namespace {

// Must match the element built for the policy script-src 'self' character for character; the
// single quotes stay as they are inside the double-quoted attribute.
const std::string meta = R"(<meta http-equiv="Content-Security-Policy" content="script-src 'self'">)";

// A policy given in a meta element does not govern what comes before it, so it has to stand ahead
// of the first script.
TEST(PolicyMeta, GoesFirstIntoTheHead) {
  struct Case {
    std::string page;
    std::string expected;
  };
  // A ">" inside a quoted attribute does not end the tag, a <head> inside a comment does not
  // count, and <header> is not taken for <head>. Without a head the element goes after <html>,
  // then after the doctype, and failing both at the very front.
  const std::vector<Case> cases{
      {"<!doctype html><html><head><meta charset=\"utf-8\"><script>1</script></head></html>",
       "<!doctype html><html><head>" + meta + "<meta charset=\"utf-8\"><script>1</script></head></html>"},
      {"<HTML lang=\"ru\"><HEAD data-x=\"a>b\"><script>1</script>",
       "<HTML lang=\"ru\"><HEAD data-x=\"a>b\">" + meta + "<script>1</script>"},
      {"<!-- <head> --><html><head>", "<!-- <head> --><html><head>" + meta},
      {"<html><header></header>", "<html>" + meta + "<header></header>"},
      {"<!DOCTYPE html><script>1</script>", "<!DOCTYPE html>" + meta + "<script>1</script>"},
      {"<script>1</script>", meta + "<script>1</script>"},
      {"", meta},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(with_policy_meta(c.page, "script-src 'self'"), c.expected);
  }
}

TEST(PolicyMeta, AttributeCannotBeBrokenOutOf) {
  EXPECT_EQ(escape_attribute(R"(a"><script>&)"), "a&quot;&gt;&lt;script&gt;&amp;");
  // The quote in the policy becomes &quot;, so onload stays part of the content value and does not
  // turn into an attribute of its own.
  auto page = with_policy_meta("<head>", R"(x" onload="y)");
  EXPECT_EQ(page, R"(<head><meta http-equiv="Content-Security-Policy" content="x&quot; onload=&quot;y">)");
}

TEST(EngineFlags, AddsOnlyWhatIsMissingAndKeepsTheRest) {
  struct Case {
    std::string current;
    std::vector<std::string> flags;
    std::string expected;
  };
  // Flags are compared as whole words, so "--a=1" does not count as "--a". The current text is
  // kept as it stands, tab included, unless it is blank, and a flag given twice is added once.
  const std::vector<Case> cases{
      {"", {"--a", "--b"}, "--a --b"},
      {"  ", {"--a"}, "--a"},
      {"--x\t--a", {"--a", "--b"}, "--x\t--a --b"},
      {"--a=1", {"--a"}, "--a=1 --a"},
      {"--a --b", {"--a", "--b"}, "--a --b"},
      {"", {"--a", "--a"}, "--a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    EXPECT_EQ(merge_engine_flags(c.current, c.flags), c.expected);
  }
}

TEST(OwnOrigin, OnlyTheShellsOwnHostCounts) {
  // After the host the address may end or go on with "/" or "#". A longer host such as
  // localhost.evil, a port, another scheme or capital letters in the scheme make it foreign.
  for (const char* own :
       {"quorin://localhost", "quorin://localhost/", "quorin://localhost/a?b", "quorin://localhost#x"}) {
    EXPECT_TRUE(is_own_origin(own)) << own;
  }
  for (const char* other : {"quorin://localhost.evil/", "quorin://localhost:8080/", "https://localhost/",
                            "quorin://other/", "QUORIN://localhost/", "quorin-overlay://localhost/"}) {
    EXPECT_FALSE(is_own_origin(other)) << other;
  }
  // An address without a scheme is placed under the shell's own host, with or without a leading
  // slash. One that has a scheme is returned unchanged, including quorin-overlay, which
  // is_own_origin refuses.
  EXPECT_EQ(own_address("index.html"), "quorin://localhost/index.html");
  EXPECT_EQ(own_address("/offline.html"), "quorin://localhost/offline.html");
  EXPECT_EQ(own_address("https://example.test/x"), "https://example.test/x");
  EXPECT_EQ(own_address("quorin-overlay://localhost/o.html"), "quorin-overlay://localhost/o.html");
}

}  // namespace
}  // namespace quorin::shell
