#include <gtest/gtest.h>

#include <string>

#include "src/native_http/request.h"

namespace quorin::native_http {
namespace {

Request get(std::string url, HeaderList headers = {}) { return {.url = std::move(url), .headers = std::move(headers)}; }

TEST(NativeHttpAdmission, AddressesAreCheckedAtTheirLimitsAndByTheirParts) {
  const std::string base = "https://room.example/";
  struct Case {
    std::string url;
    bool admitted;
  };
  const Case cases[] = {
      {base + std::string(65536 - base.size(), 'a'), true},
      {base + std::string(65537 - base.size(), 'a'), false},
      {"http://127.0.0.1:7880/rtc/validate", true},
      {"ws://room.example/rtc", false},
      {"ftp://room.example/", false},
      {"/rtc/validate", false},
      {"https://user@room.example/", false},
      {"https://user:secret@room.example/", false},
      {"https://room.example/#part", false},
      {"https://room.example/#", false},
      {"https:///", false},
      {"not a url", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(admit(get(c.url)).has_value(), c.admitted) << c.url.substr(0, 60) << " (" << c.url.size() << " bytes)";
  }
  auto folded = admit(get("HTTPS://ROOM.Example/Path"));
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->url.scheme, "https");
  EXPECT_EQ(folded->url.host, "room.example");
  EXPECT_EQ(folded->url.path, "/Path");
}

TEST(NativeHttpAdmission, BodyAndHeaderLimitsAdmitTheLimitAndRefuseOneMore) {
  auto with_body = [](std::size_t n) {
    return Request{.post = true, .url = "https://r.example/", .body = std::string(n, 'b')};
  };
  EXPECT_TRUE(admit(with_body(65536)));
  EXPECT_FALSE(admit(with_body(65537)));

  auto fields = [](std::size_t n) {
    HeaderList h;
    for (std::size_t i = 0; i < n; ++i) h.emplace_back("x-f", "v");
    return h;
  };
  EXPECT_TRUE(admit(get("https://r.example/", fields(64))));
  EXPECT_FALSE(admit(get("https://r.example/", fields(65))));
  EXPECT_TRUE(admit(get("https://r.example/", {{std::string(128, 'n'), "v"}})));
  EXPECT_FALSE(admit(get("https://r.example/", {{std::string(129, 'n'), "v"}})));
  EXPECT_TRUE(admit(get("https://r.example/", {{"n", std::string(16384, 'v')}})));
  EXPECT_FALSE(admit(get("https://r.example/", {{"n", std::string(16385, 'v')}})));
  // Two fields of 16384 bytes each: 2 + 32766 = 32768 passes, one byte more does not.
  EXPECT_TRUE(admit(get("https://r.example/", {{"a", std::string(16383, 'v')}, {"b", std::string(16383, 'v')}})));
  EXPECT_FALSE(admit(get("https://r.example/", {{"a", std::string(16384, 'v')}, {"b", std::string(16383, 'v')}})));
}

TEST(NativeHttpAdmission, HeaderFieldsAreValidatedLowerCasedAndMarkedSensitive) {
  EXPECT_FALSE(admit(get("https://r.example/", {{"x-a", "line\nfeed"}})));
  EXPECT_FALSE(admit(get("https://r.example/", {{"x-a", "del\x7f"}})));
  EXPECT_FALSE(admit(get("https://r.example/", {{"bad name", "v"}})));
  EXPECT_FALSE(admit(get("https://r.example/", {{"", "v"}})));

  auto admitted =
      admit(get("https://r.example/",
                {{"Authorization", "Bearer tok"}, {"X-Name", "Привет\tмир"}, {"Cookie", "c=1"}, {"x-name", "again"}}));
  ASSERT_TRUE(admitted);
  ASSERT_EQ(admitted->headers.size(), 4u);
  const OutgoingHeader expected[] = {{"authorization", "Bearer tok", true},
                                     {"x-name", "Привет\tмир", false},
                                     {"cookie", "c=1", true},
                                     {"x-name", "again", false}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(admitted->headers[i].name, expected[i].name);
    EXPECT_EQ(admitted->headers[i].value, expected[i].value);
    EXPECT_EQ(admitted->headers[i].sensitive, expected[i].sensitive);
  }
  EXPECT_EQ(admitted->credentials, std::vector<std::string>{"tok"});
}

TEST(NativeHttpAdmission, CredentialValuesDropTheSchemeWordAndKeepHeaderOrder) {
  const HeaderList headers = {{"authorization", "Bearer  abc "},
                              {"PROXY-AUTHORIZATION", "whole"},
                              {"cookie", "not-a-credential"},
                              {"Authorization", "Basic "},
                              {"authorization", "Token\tx y"}};
  EXPECT_EQ(credential_values(headers), (std::vector<std::string>{"abc", "whole", "x y"}));
}

}  // namespace
}  // namespace quorin::native_http
