// Address parsing, address patterns and label wildcards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/url.h"
#include "config/url_pattern.h"
#include "config/wildcard.h"

namespace quorin::config {
namespace {

struct ParseCase {
  std::string input;
  std::string serialized;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string origin;
};

TEST(UrlParse, ReadsAddressesAsABrowserDoes) {
  const std::vector<ParseCase> cases{
      {"https://quoval.ru", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"HTTPS://QuoVal.RU/Login", "https://quoval.ru/Login", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://quoval.ru:443/", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"http://quoval.ru:80/a", "http://quoval.ru/a", "quoval.ru", std::nullopt, "http://quoval.ru"},
      {"wss://quoval.ru:443/ws", "wss://quoval.ru/ws", "quoval.ru", std::nullopt, "wss://quoval.ru"},
      {"ws://quoval.ru:443/ws", "ws://quoval.ru:443/ws", "quoval.ru", 443, "ws://quoval.ru:443"},
      {"https://quoval.ru:8443/x", "https://quoval.ru:8443/x", "quoval.ru", 8443, "https://quoval.ru:8443"},
      {"https://quoval.ru:/x", "https://quoval.ru/x", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"  https://quoval.ru/\t\n ", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https:quoval.ru", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https:///quoval.ru", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https:\\\\quoval.ru\\a\\b", "https://quoval.ru/a/b", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://qu%6Fval.ru/", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://quoval.ru/a/./b/../c", "https://quoval.ru/a/c", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://quoval.ru/a/%2e%2E/b/.", "https://quoval.ru/b/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://quoval.ru/../..", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://quoval.ru/a b?c d#e f", "https://quoval.ru/a%20b?c%20d#e%20f", "quoval.ru", std::nullopt,
       "https://quoval.ru"},
      {"https://quoval.ru?x", "https://quoval.ru/?x", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://quoval.ru.evil.com/", "https://quoval.ru.evil.com/", "quoval.ru.evil.com", std::nullopt,
       "https://quoval.ru.evil.com"},
      {"https://quoval.ru@evil.com/", "https://quoval.ru@evil.com/", "evil.com", std::nullopt, "https://evil.com"},
      {"https://a:b@quoval.ru/", "https://a:b@quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://a@b@quoval.ru/", "https://a%40b@quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://@quoval.ru/", "https://quoval.ru/", "quoval.ru", std::nullopt, "https://quoval.ru"},
      {"https://[::1]:8443/", "https://[::1]:8443/", "[::1]", 8443, "https://[::1]:8443"},
      {"https://quoval.ru./", "https://quoval.ru./", "quoval.ru.", std::nullopt, "https://quoval.ru."},
      {"foo://Host/P", "foo://Host/P", "Host", std::nullopt, "null"},
      // File addresses: two slashes before the host, which may be empty; a drive letter is path.
      {"file:///etc/passwd", "file:///etc/passwd", "", std::nullopt, "null"},
      {"file:/etc/passwd", "file:///etc/passwd", "", std::nullopt, "null"},
      {"file:etc/passwd", "file:///etc/passwd", "", std::nullopt, "null"},
      {"file:", "file:///", "", std::nullopt, "null"},
      {"file://", "file:///", "", std::nullopt, "null"},
      {"file:////etc", "file:////etc", "", std::nullopt, "null"},
      {"FILE://LocalHost/etc", "file:///etc", "", std::nullopt, "null"},
      {"file://Server/share/x", "file://server/share/x", "server", std::nullopt, "null"},
      {"file:\\\\server\\share", "file://server/share", "server", std::nullopt, "null"},
      {"file:///etc/%2e%2E/x?q#f", "file:///x?q#f", "", std::nullopt, "null"},
      {"file://C:/Windows/../..", "file:///C:/", "", std::nullopt, "null"},
      {"file:///c|/x", "file:///c:/x", "", std::nullopt, "null"},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error();
    EXPECT_EQ(serialize(*url), c.serialized) << c.input;
    EXPECT_EQ(url->host.value_or("<none>"), c.host) << c.input;
    EXPECT_EQ(url->port, c.port) << c.input;
    EXPECT_EQ(origin_of(*url), c.origin) << c.input;
  }
}

TEST(UrlParse, SplitsUserInfoQueryAndFragment) {
  auto url = parse_url("https://user:pa%20ss@quoval.ru/p?q=1&r#frag");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "user");
  EXPECT_EQ(url->password, "pa%20ss");
  EXPECT_EQ(url->path, "/p");
  EXPECT_EQ(url->query, "q=1&r");
  EXPECT_EQ(url->fragment, "frag");

  auto bare = parse_url("https://quoval.ru");
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->query.has_value());
  EXPECT_FALSE(bare->fragment.has_value());
}

TEST(UrlParse, OpaqueAddresses) {
  auto settings = parse_url("ms-settings:privacy-webcam");
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->scheme, "ms-settings");
  EXPECT_FALSE(settings->host.has_value());
  EXPECT_TRUE(settings->opaque_path);
  EXPECT_EQ(settings->path, "privacy-webcam");
  EXPECT_EQ(serialize(*settings), "ms-settings:privacy-webcam");
  EXPECT_EQ(origin_of(*settings), "null");

  auto mail = parse_url("MAILTO:a@quoval.ru?subject=x");
  ASSERT_TRUE(mail.has_value());
  EXPECT_EQ(serialize(*mail), "mailto:a@quoval.ru?subject=x");
}

TEST(UrlParse, RejectsWhatABrowserRejects) {
  for (auto bad : {"", "quoval.ru", "/relative/path", "1https://quoval.ru/", "https://", "https://quoval.ru:65536/",
                   "https://quoval.ru:-1/", "https://quoval.ru:8a/", "https://quo val.ru/",
                   "https://quoval.ru%2F.evil.com/", "https://quo%00val.ru/", "https://[::1/", "https://[zz]/",
                   "https://user@/", "https://:443/", "https://quo<val.ru/", "file://user@host/", "file://host:21/"}) {
    EXPECT_FALSE(parse_url(bad).has_value()) << bad;
  }
}

TEST(UrlParse, NonAsciiHostsNeverPassForAsciiOnes) {
  // "quoval.ru" with a Cyrillic "о": kept as it is, not mapped.
  auto lookalike = parse_url("https://qu\xD0\xBEval.ru/");
  ASSERT_TRUE(lookalike.has_value());
  EXPECT_FALSE(is_ascii_host(*lookalike));
  auto encoded = parse_url("https://qu%D0%BEval.ru/");
  ASSERT_TRUE(encoded.has_value());
  EXPECT_FALSE(is_ascii_host(*encoded));
  auto pattern = parse_url_pattern("https://*");
  ASSERT_TRUE(pattern.has_value());
  EXPECT_FALSE(url_pattern_match(*pattern, *lookalike));
  EXPECT_FALSE(url_pattern_match(*pattern, *encoded));
  EXPECT_TRUE(url_pattern_match(*pattern, *parse_url("https://quoval.ru/")));
  EXPECT_TRUE(url_pattern_match(*pattern, *parse_url("https://xn--qval-ktd.ru/")));
}

struct PatternCase {
  std::string pattern;
  std::string url;
  bool match;
};

TEST(UrlPatternMatch, StringPatternsOfTheAccessTable) {
  const std::vector<PatternCase> cases{
      {"https://quoval.ru", "https://quoval.ru", true},
      {"https://quoval.ru", "https://quoval.ru/", true},
      {"https://quoval.ru", "https://quoval.ru/?app=1", true},
      {"https://quoval.ru", "https://quoval.ru/#top", true},
      {"https://quoval.ru", "https://quoval.ru/login", false},
      {"https://quoval.ru", "https://quoval.ru/./", true},
      {"https://quoval.ru", "https://quoval.ru/a/..", true},
      {"https://quoval.ru", "HTTPS://QUOVAL.RU", true},
      {"https://quoval.ru", "https://quoval.ru:443", true},
      {"https://quoval.ru", "https://quoval.ru:8443/", false},
      {"https://quoval.ru", "http://quoval.ru/", false},
      {"https://quoval.ru", "https://quoval.ru./", false},
      {"https://quoval.ru", "https://user@quoval.ru/", false},
      {"https://quoval.ru", "https://:pass@quoval.ru/", false},
      {"https://quoval.ru/*", "https://quoval.ru/", true},
      {"https://quoval.ru/*", "https://quoval.ru/login?app=1#x", true},
      {"https://quoval.ru/*", "https://quoval.ru/@evil.com", true},
      {"https://quoval.ru/*", "https://quoval.ru@evil.com/", false},
      {"https://quoval.ru/*", "https://evil.com@quoval.ru/", false},
      {"https://quoval.ru/*", "https://quoval.ru.evil.com/", false},
      {"https://quoval.ru/*", "https://evilquoval.ru/", false},
      {"https://quoval.ru/*", "https://www.quoval.ru/", false},
      {"https://quoval.ru/*", "wss://quoval.ru/", false},
      {"HTTPS://Quoval.RU:443/*", "https://quoval.ru/x", true},
      {"https://quoval.ru:8443/*", "https://quoval.ru:8443/x", true},
      {"https://quoval.ru:8443/*", "https://quoval.ru/x", false},
      {"https://quoval.ru/a/*/c", "https://quoval.ru/a/b/c", true},
      {"https://quoval.ru/a/*/c", "https://quoval.ru/a/b/d", false},
      {"https://quoval.ru/x?app=1", "https://quoval.ru/x?app=1", true},
      {"https://quoval.ru/x?app=1", "https://quoval.ru/x?app=2", false},
      {"https://quoval.ru/x#a", "https://quoval.ru/x", false},
      {"https://*.quoval.ru/*", "https://cdn.quoval.ru/x", true},
      {"https://*.quoval.ru/*", "https://quoval.ru/x", false},
      {"https://quoval.ru/a\\*", "https://quoval.ru/a*", true},
      {"https://quoval.ru/a\\*", "https://quoval.ru/ab", false},
      {"https://quoval.ru/a\\*?x=1", "https://quoval.ru/a*?x=1", true},
  };
  for (const auto& c : cases) {
    auto pattern = parse_url_pattern(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << c.pattern << ": " << pattern.error();
    auto url = parse_url(c.url);
    ASSERT_TRUE(url.has_value()) << c.url;
    EXPECT_EQ(url_pattern_match(*pattern, *url), c.match) << c.pattern << " vs " << c.url;
  }
}

TEST(UrlPatternMatch, RejectsUnsupportedSyntax) {
  for (auto bad : {"quoval.ru", "https:quoval.ru", "https://", "https:///x", "https://quoval.ru/:id",
                   "https://quoval.ru/(a|b)", "https://quoval.ru/{a}?", "https://quoval.ru/*?", "https://quoval.ru/*+",
                   "https://u@quoval.ru/", "https://quoval.ru:80a/", "https://quoval.ru:99999/", "ht tp://quoval.ru/",
                   "https://quoval.ru/\\", "https://квовал.рф/"}) {
    EXPECT_FALSE(parse_url_pattern(bad).has_value()) << bad;
  }
}

struct WildcardCase {
  std::string pattern;
  std::string label;
  bool match;
};

TEST(WildcardMatch, LabelsMatchWhollyAndCaseSensitively) {
  const std::vector<WildcardCase> cases{
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "mai", false},
      {"main", "", false},
      {"", "", true},
      {"*", "", true},
      {"*", "anything", true},
      {"main*", "main", true},
      {"main*", "main-2", true},
      {"*-overlay", "game-overlay", true},
      {"*-overlay", "game-overlay2", false},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"[mM]ain", "Main", true},
      {"[!m]ain", "main", false},
      {"[!m]ain", "rain", true},
      {"[^m]ain", "rain", true},
      {"win[0-9]", "win7", true},
      {"win[0-9]", "wina", false},
      {"[]]x", "]x", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"*a*a", "aaa", true},
      {"**", "x", true},
      {"a**b", "ab", true},
  };
  for (const auto& c : cases) {
    auto pattern = parse_wildcard(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << c.pattern;
    EXPECT_EQ(wildcard_match(*pattern, c.label), c.match) << c.pattern << " vs " << c.label;
  }
  for (auto bad : {"[abc", "main[", "[z-a]", "[]"}) EXPECT_FALSE(parse_wildcard(bad).has_value()) << bad;
}

}  // namespace
}  // namespace quorin::config
