#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/spellcheck/language_tags.h"

namespace quorin::spellcheck {
namespace {

TEST(LanguageTags, ValidityRefusesEmptyLongAndPrivateSubtags) {
  const std::pair<std::string, bool> cases[] = {
      {"en-US", true},
      {"sr-Latn-RS", true},
      {"de-DE-u-co-phonebk", true},
      {"ru", true},
      {"en-x-private", false},
      {"en-X-a", false},
      {"en--US", false},
      {"-en", false},
      {"en-", false},
      {"", false},
      {"en-abcdefghi", false},
      {"en_US", false},
      {std::string(36, 'a'), false},
  };
  for (const auto& [tag, valid] : cases) EXPECT_EQ(is_valid_language_tag(tag), valid) << tag;
}

TEST(LanguageTags, KeyKeepsAScriptSubtagOnly) {
  EXPECT_EQ(language_key("sr-Latn-RS"), "sr-latn");
  EXPECT_EQ(language_key("EN-us"), "en");
  EXPECT_EQ(language_key("ru"), "ru");
  EXPECT_EQ(language_key("RU"), "ru");
  EXPECT_EQ(language_key("zh-Hant"), "zh-hant");
  EXPECT_EQ(language_key("de-1996"), "de");
}

TEST(LanguageTags, ResolutionByTagThenKeyThenPrimarySubtag) {
  const std::vector<std::string> supported{"en-US", "ru-RU", "sr-Latn-RS", "sr-Cyrl-BA"};
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"EN-us", "en-US"},           {"ru", "ru-RU"},      {"en-GB", "en-US"},      {"sr-Latn", "sr-Latn-RS"},
      {"sr-Cyrl-RS", "sr-Cyrl-BA"}, {"sr", "sr-Latn-RS"}, {"de-DE", std::nullopt}, {"en_US", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [requested, expected] : cases)
    EXPECT_EQ(resolve_language(requested, supported), expected) << requested;
  const std::vector<std::string> latin_only{"sr-Latn-RS"};
  EXPECT_EQ(resolve_language("sr-Cyrl-RS", latin_only), "sr-Latn-RS");
}

TEST(LanguageTags, ThePageListKeepsSixValidTagsInOrder) {
  const std::vector<std::string> malformed{"ru_RU", "en--US",       "en-abcdefghi", std::string(36, 'a'),
                                           "",      "en-x-private", "x-klingon",    "ru-X-a"};
  for (const auto& tag : malformed) EXPECT_TRUE(requested_languages(std::vector{tag}).empty()) << tag;
  const std::vector<std::string> eight{"ru-RU", "en", "de", "fr", "es", "it", "pl", "uk"};
  EXPECT_EQ(requested_languages(eight), std::vector<std::string>(eight.begin(), eight.begin() + 6));
  const std::vector<std::string> mixed{"ru_RU", "en-x-private", "en", "a--b", "de-DE"};
  EXPECT_EQ(requested_languages(mixed), (std::vector<std::string>{"en", "de-DE"}));
}

}  // namespace
}  // namespace quorin::spellcheck
