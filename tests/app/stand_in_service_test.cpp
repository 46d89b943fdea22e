#include <gtest/gtest.h>

#include "src/app/stand_in_service.h"

namespace quorin::stand_in_service {
namespace {

TEST(StandInService, OnlyPlainHttpOriginsAreTaken) {
  struct Case {
    std::optional<std::string_view> value;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"http://127.0.0.1:47180", "http://127.0.0.1:47180"},
      {"HTTP://LocalHost:47180/", "http://localhost:47180"},
      {"https://stand.example", "https://stand.example"},
      {"http://127.0.0.1:47180/api", std::nullopt},
      {"http://user:pw@127.0.0.1:47180", std::nullopt},
      {"http://127.0.0.1:47180?x=1", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"http://127.0.0.1:47180 'unsafe-inline'", std::nullopt},
      {"ftp://127.0.0.1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_from(c.value), c.origin) << c.value.value_or("(unset)");
}

TEST(StandInService, PolicyAllowsConnectionsToTheStandIn) {
  EXPECT_EQ(
      allow_connections("default-src 'self'; connect-src 'self' https://a; object-src 'none'", "http://127.0.0.1:1"),
      "default-src 'self'; connect-src 'self' https://a http://127.0.0.1:1 ws://127.0.0.1:1; object-src 'none'");
  EXPECT_EQ(allow_connections("connect-src 'self'", "https://s"), "connect-src 'self' https://s wss://s");
  EXPECT_EQ(allow_connections("img-src 'self' data:; media-src 'self'; connect-src 'self'", "https://s"),
            "img-src 'self' data: https://s; media-src 'self' https://s; connect-src 'self' https://s wss://s");
  EXPECT_EQ(
      page_script("http://127.0.0.1:1"),
      "Object.defineProperty(window, '__QUORIN_SHELL_SERVICE_ORIGINS__', {value: "
      "Object.freeze([\"http://127.0.0.1:1\"])});"
      "Object.defineProperty(window, '__QUORIN_GIF_SERVICE__', {value: \"http://127.0.0.1:1/gif-service/api/v1\"});");
}

TEST(StandInService, NamedMediaRoomsJoinTheConnectionsAndNothingElseDoes) {
  const std::string policy = "default-src 'self'; connect-src 'self'; object-src 'none'";
  EXPECT_EQ(allow_media_rooms(policy, {"localhost", "media.test:7443"}),
            "default-src 'self'; connect-src 'self' https://localhost wss://localhost https://media.test:7443 "
            "wss://media.test:7443; object-src 'none'");
  for (const std::string bad :
       {"a; script-src *", "a b", "*.test", "a:", "a:1x", "a:123456", ":443", "Upper.test", "a/b"}) {
    EXPECT_EQ(allow_media_rooms(policy, {bad}), policy) << bad;
  }
}

TEST(StandInService, SameOriginComparesSchemeHostAndPort) {
  const std::string origin = "http://127.0.0.1:47180";
  EXPECT_TRUE(same_origin("http://127.0.0.1:47180/?app=1", origin));
  EXPECT_TRUE(same_origin("HTTP://127.0.0.1:47180", origin));
  EXPECT_FALSE(same_origin("http://127.0.0.1:47181/", origin));
  EXPECT_FALSE(same_origin("https://127.0.0.1:47180/", origin));
  EXPECT_FALSE(same_origin("http://u@127.0.0.1:47180/", origin));
  EXPECT_FALSE(same_origin("http://127.0.0.1.evil:47180/", origin));
  EXPECT_FALSE(same_origin("not a url", origin));
}

}  // namespace
}  // namespace quorin::stand_in_service
