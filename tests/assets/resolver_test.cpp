#include <gtest/gtest.h>

#include "src/lib/assets/resolver.h"
#include "tests/assets/test_store.h"

using namespace quorin::assets;
using namespace quorin::assets::testing;

namespace {

constexpr std::string_view base_policy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'";

const std::string replacement = "\xEF\xBF\xBD";

TEST(RequestKey, FollowsTheServingRule) {
  struct Case {
    std::string_view path;
    std::string key;
  };
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"//", "/index.html"},
      {"index.html", "/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/settings/", "/settings"},
      {"/a%2Fb", "/a/b"},
      {"/%2F", "//"},  // the trailing "/" is looked for before decoding
      {"/caf%C3%A9.html", "/caf\xC3\xA9.html"},
      {"/caf%c3%a9", "/caf\xC3\xA9"},
      {"/100%", "/100%"},
      {"/%zz%4", "/%zz%4"},
      {"/%20x", "/ x"},
      {"/%FF.js", "/" + replacement + ".js"},
      {"/%E2%82", "/" + replacement},
      {"/%E2%82A", "/" + replacement + "A"},
      {"/%ED%A0%80", "/" + replacement + replacement + replacement},
      {"/%F4%90%80%80", "/" + replacement + replacement + replacement + replacement},
      {"/%C0%AF", "/" + replacement + replacement},
      {"/\xD0\xB0", "/\xD0\xB0"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_key(c.path), c.key) << c.path;
}

TEST(ContentType, FollowsTheExtension) {
  struct Case {
    std::string_view key;
    std::string_view type;
  };
  const Case cases[] = {
      {"/index.html", "text/html"},
      {"/assets/app.js", "text/javascript"},
      {"/assets/app.css", "text/css"},
      {"/img/a.webp", "image/webp"},
      {"/img/a.avif", "image/avif"},
      {"/fonts/a.woff2", "font/woff2"},
      {"/img/A.PNG", "image/png"},
      {"/sfx/ring.wav", "audio/wav"},
      {"/robots.txt", "text/plain"},
      {"/df/x.wasm", "application/wasm"},
      {"/icon.svg", "image/svg+xml"},
      {"/site.webmanifest", "application/manifest+json"},
      {"/favicon.ico", "image/x-icon"},
      {"/sitemap.xml", "application/xml"},
      {"/df/model.dfmodel", "application/octet-stream"},
      {"/README", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type(c.key), c.type) << c.key;
}

TEST(PagePolicy, ExtendsOnlyScriptSrc) {
  using V = std::vector<std::string_view>;
  struct Case {
    std::string_view base;
    V hashes;
    std::string_view policy;
  };
  const Case cases[] = {
      {base_policy,
       {"'sha256-a'", "'sha256-b'"},
       "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-a' 'sha256-b'; style-src 'self' "
       "'unsafe-inline'"},
      {base_policy, {}, base_policy},
      {"script-src 'self'", {"'h'"}, "script-src 'self' 'h'"},
      {"script-src-elem 'self'; script-src 'none'", {"'h'"}, "script-src-elem 'self'; script-src 'none' 'h'"},
      {"Script-Src 'self';", {"'h'"}, "Script-Src 'self' 'h'"},
      {"default-src 'self'; img-src data:", {"'h'"}, "default-src 'self'; img-src data:"},
  };
  for (const auto& c : cases) EXPECT_EQ(page_policy(c.base, c.hashes), c.policy) << c.base;
}

class Resolver : public ::testing::Test {
 protected:
  std::unique_ptr<OwnedStore> owned = make_store(
      {
          {"/index.html", "<p>index</p>", {}},
          {"/offline.html", "<p>offline</p>", {}},
          {"/settings.html", "<p>settings</p>", {}},
          {"/docs/index.html", "<p>docs</p>", {}},
          {"/caf\xC3\xA9.html", "<p>cafe</p>", {}},
          {"/" + replacement + ".txt", "replaced", {}},
          {"/assets/app.js", "app()", {}},
          {"/img/logo.png", "png", {}},
      },
      {"'sha256-g1'", "'sha256-g2'"},
      {{"/index.html", {"'sha256-i1'"}},
       {"/offline.html", {}},
       {"/settings.html", {"'sha256-s1'"}},
       {"/docs/index.html", {}},
       {"/caf\xC3\xA9.html", {}}});
};

TEST_F(Resolver, ServesByKeyWithFallbacks) {
  struct Case {
    std::string_view path;
    std::string_view body;
    std::string_view type;
  };
  const Case cases[] = {
      {"/", "<p>index</p>", "text/html"},
      {"", "<p>index</p>", "text/html"},
      {"/index.html", "<p>index</p>", "text/html"},
      {"/offline.html", "<p>offline</p>", "text/html"},
      {"/settings", "<p>settings</p>", "text/html"},
      {"/settings/", "<p>settings</p>", "text/html"},
      {"/docs", "<p>docs</p>", "text/html"},
      {"/docs/", "<p>docs</p>", "text/html"},
      {"/overlay", "<p>index</p>", "text/html"},
      {"/assets/missing.js", "<p>index</p>", "text/html"},
      {"/Assets/app.js", "<p>index</p>", "text/html"},
      {"/assets/app.js", "app()", "text/javascript"},
      {"/assets%2Fapp.js", "app()", "text/javascript"},
      {"/img/logo.png", "png", "image/png"},
      {"/caf%C3%A9.html", "<p>cafe</p>", "text/html"},
      {"/caf%C3%A9", "<p>cafe</p>", "text/html"},
      {"/%FF.txt", "replaced", "text/plain"},
  };
  for (const auto& c : cases) {
    const auto response = resolve(owned->store, c.path, base_policy);
    ASSERT_TRUE(response.has_value()) << c.path;
    EXPECT_EQ(response->body, bytes_of(c.body)) << c.path;
    EXPECT_EQ(response->content_type, c.type) << c.path;
    EXPECT_EQ(response->content_security_policy.has_value(), c.type == "text/html") << c.path;
  }
}

TEST_F(Resolver, PagesCarryThePolicyWithGlobalHashesFirst) {
  const std::string prefix = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-g1' 'sha256-g2'";
  const std::string suffix = "; style-src 'self' 'unsafe-inline'";
  struct Case {
    std::string_view path;
    std::string policy;
  };
  const Case cases[] = {
      {"/", prefix + " 'sha256-i1'" + suffix},
      {"/offline.html", prefix + suffix},
      {"/settings", prefix + " 'sha256-s1'" + suffix},
      {"/unknown/route", prefix + " 'sha256-i1'" + suffix},
  };
  for (const auto& c : cases) {
    const auto response = resolve(owned->store, c.path, base_policy);
    ASSERT_TRUE(response.has_value()) << c.path;
    EXPECT_EQ(response->content_security_policy, c.policy) << c.path;
  }
}

TEST(ResolverWithoutEntryPage, UnknownPathIsNotFound) {
  const auto owned = make_store({{"/a.js", "a", {}}}, {}, {});
  EXPECT_EQ(resolve(owned->store, "/missing", base_policy), std::nullopt);
  EXPECT_EQ(resolve(owned->store, "/", base_policy), std::nullopt);
  EXPECT_TRUE(resolve(owned->store, "/a.js", base_policy).has_value());
}

TEST(ResolverWithCorruptEntry, AnswersNone) {
  const auto owned = make_store({{"/index.html", "", {0xde, 0xad, 0xbe, 0xef}, 4}}, {}, {});
  EXPECT_EQ(resolve(owned->store, "/", base_policy), std::nullopt);
}

TEST(ResolverOnEmbeddedStore, RootAndEmptyServeTheEntryPage) {
  const auto index = get(embedded(), "/index.html");
  ASSERT_TRUE(index.has_value());
  for (std::string_view path : {"/", "", "/no/such/route"}) {
    const auto response = resolve(embedded(), path, base_policy);
    ASSERT_TRUE(response.has_value()) << path;
    EXPECT_EQ(response->body, *index) << path;
    EXPECT_EQ(response->content_type, "text/html");
    EXPECT_EQ(response->content_security_policy, page_policy(base_policy, csp_hashes(embedded(), "/index.html")));
  }
}

}  // namespace
