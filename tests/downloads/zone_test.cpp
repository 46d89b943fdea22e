#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/downloads/internet_zone/zone_text.h"
#include "src/downloads/internet_zone/zone_url.h"

namespace quorin::internet_zone {
namespace {

TEST(ZoneUrl, KeepsOriginAndPathOfWebSourcesOnly) {
  struct Case {
    std::optional<std::string> source;
    std::string zone;
  };
  const std::string long_path = "https://cdn.quoval.ru/" + std::string(2070, 'p');
  for (const auto& [source, zone] : std::initializer_list<Case>{
           {"https://user:pw@cdn.quoval.ru:443/uploads/a.png?sig=1#top", "https://cdn.quoval.ru/uploads/a.png"},
           {"http://cdn.quoval.ru:8080/x", "http://cdn.quoval.ru:8080/x"},
           {"HTTPS://CDN.Quoval.RU", "https://cdn.quoval.ru/"},
           {"ftp://cdn.quoval.ru/a", "about:internet"},
           {"not a url", "about:internet"},
           {std::nullopt, "about:internet"},
           {"https://a.ru/" + std::string(8180, 'a'), "about:internet"},
           {long_path, "about:internet"},
       }) {
    EXPECT_EQ(zone_source_url(source), zone) << source.value_or("(absent)").substr(0, 60);
  }
}

TEST(ZoneText, IsFourLinesEndedByCrLf) {
  EXPECT_EQ(zone_text("https://a.ru/f"),
            "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=about:internet\r\nHostUrl=https://a.ru/f\r\n");
}

TEST(ZoneText, ConfirmationAcceptsRewritesOrRefuses) {
  const std::string url = "https://a.ru/f";
  struct Case {
    std::optional<std::string> current;
    std::optional<std::string> written;  // none: left as it is
    bool valid = true;
  };
  for (const auto& [current, written, valid] : std::initializer_list<Case>{
           {std::nullopt, zone_text(url)},
           {zone_text(url), std::nullopt},
           {"[zonetransfer]\nZoneId=4\nHostUrl=https://a.ru/f\n", std::nullopt},
           {"[ZoneTransfer]\r\nZoneId=3\r\n", "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://a.ru/f\r\n"},
           {"[ZoneTransfer]\r\nhosturl=x\r\nZoneId=3\r\nHostUrl=y\r\n[Other]\r\nHostUrl=z\r\n",
            "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://a.ru/f\r\n[Other]\r\nHostUrl=z\r\n"},
           {"[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://a.ru/F\r\nAppZoneId=4\r\n",
            "[ZoneTransfer]\r\nZoneId=3\r\nAppZoneId=4\r\nHostUrl=https://a.ru/f\r\n"},
           {"[ZoneTransfer]\r\nZoneId=2\r\n", std::nullopt, false},
           {"[ZoneTransfer]\r\nZoneId=03\r\n", std::nullopt, false},
           {"[ZoneTransfer]\r\nZoneId=3\r\nZoneId=3\r\n", std::nullopt, false},
           {"[ZoneTransfer]\r\nHostUrl=https://a.ru/f\r\n", std::nullopt, false},
           {"ZoneId=3\r\n", std::nullopt, false},
           {"[ZoneTransfer]\r\nZoneId=3\r\n\xFF", std::nullopt, false},
           {"[ZoneTransfer]\r\nZoneId=3\r\n" + std::string(8192, '#'), std::nullopt, false},
       }) {
    auto confirmed = confirm_zone_text(current, url);
    ASSERT_EQ(confirmed.has_value(), valid) << current.value_or("(absent)");
    if (valid) {
      EXPECT_EQ(*confirmed, written) << current.value_or("(absent)");
    }
  }
}

}  // namespace
}  // namespace quorin::internet_zone
