#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <atomic>
#include <future>

#include "config/updater_settings.h"
#include "platform/shell/updater/manifest.h"
#include "platform/shell/updater/minisign.h"
#include "tests/managed_update/release_fixture.h"

namespace quorin::updater::testing {
namespace {

using namespace std::chrono_literals;

const Package kPackage = bytes_of("#!/bin/sh\necho packaged\n");

DownloadHooks quiet_hooks() {
  return {[](const std::function<void()>&) { return true; }, [](std::size_t, std::optional<std::uint64_t>) {}, [] {}};
}

TEST(SteadyClock, AnAlarmRingsOnceItsTimeHasPassedAndADroppedOneNever) {
  auto& clock = steady_clock();
  std::promise<void> rang;
  auto passed = clock.alarm(clock.now(), [&] { rang.set_value(); });
  EXPECT_EQ(rang.get_future().wait_for(20s), std::future_status::ready);
  passed.reset();

  std::atomic<bool> late{false};
  auto distant = clock.alarm(clock.now() + std::chrono::hours(1), [&] { late = true; });
  distant.reset();
  EXPECT_FALSE(late.load());
}

TEST(PluginSettings, TheBuiltInEndpointsAndKeyMakeAnUpdater) {
  auto settings = with_plugin_settings(Settings{}, config::updater_settings());
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->endpoints, (std::vector<std::string>{"https://quoval.ru/download/latest.json",
                                                           "https://quoval.app/download/latest-quoval.json"}));
  EXPECT_EQ(settings->public_key, config::updater_public_key_text);
  EXPECT_TRUE(build_updater(*settings, 10s));

  for (const char* bad : {R"({})", R"({"endpoints":"x","pubkey":"eA=="})", R"({"endpoints":[1],"pubkey":"eA=="})",
                          R"({"endpoints":[],"pubkey":"%%"})"}) {
    EXPECT_FALSE(with_plugin_settings(Settings{}, nlohmann::ordered_json::parse(bad))) << bad;
  }
  EXPECT_FALSE(build_updater(Settings{}, 10s)) << "no endpoint, no key";
}

TEST(Minisign, VerifiesBothFormsAndRefusesWhatDoesNotHold) {
  SigningKey key;
  SigningKey other;
  auto public_key = minisign::parse_public_key(key.public_key_text());
  ASSERT_TRUE(public_key);
  const std::string comment = release_comment("1.1.0");
  const std::string good = key.sign(kPackage, comment);
  std::string forged_comment = good;
  forged_comment.replace(forged_comment.find("version:1.1.0"), 13, "version:9.9.9");
  Package tampered = kPackage;
  tampered.back() ^= 1;

  struct Case {
    const char* name;
    std::string signature;
    Package bytes;
    bool holds;
  };
  const Case cases[] = {
      {"pure Ed25519", good, kPackage, true},
      {"prehashed BLAKE2b-512", key.sign(kPackage, comment, true), kPackage, true},
      {"other bytes", good, tampered, false},
      {"trusted comment changed", forged_comment, kPackage, false},
      {"another key", other.sign(kPackage, comment), kPackage, false},
      {"empty", "", kPackage, false},
      {"three lines", good.substr(0, good.rfind('\n', good.size() - 2)), kPackage, false},
      {"not base64", "untrusted comment: x\n!!!!\ntrusted comment: y\n!!!!\n", kPackage, false},
      {"huge", std::string(100'000, 'A'), kPackage, false},
  };
  for (const auto& c : cases) {
    auto verified = minisign::verify(*public_key, c.signature, c.bytes);
    EXPECT_EQ(verified.has_value(), c.holds) << c.name << ": " << (verified ? *verified : verified.error());
    if (verified) {
      EXPECT_EQ(*verified, comment) << c.name;
    }
  }
}

TEST(Minisign, RefusesMalformedPublicKeys) {
  for (const char* text : {"", "untrusted comment: k\n", "untrusted comment: k\nRWQ=\n", "no comment\nAAAA\n"}) {
    EXPECT_FALSE(minisign::parse_public_key(text)) << text;
  }
}

TEST(SignedVersion, MustNameTheManifestVersionAndBeNewer) {
  const config::SemVer running{1, 0, 0};
  struct Case {
    const char* comment;
    const char* version;
    bool ok;
  };
  const Case cases[] = {
      {"timestamp:1\tfile:a\tversion:1.1.0", "1.1.0", true},
      {"version:1.1.0 hashed", "1.1.0", true},
      {"timestamp:1\tfile:a", "1.1.0", false},
      {"version:1.0.1", "1.1.0", false},
      {"version:1.0.0", "1.0.0", false},
      {"version:0.9.0", "0.9.0", false},
      {"version:1.1.0\tversion:1.2.0", "1.1.0", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_signed_version(c.comment, c.version, running).has_value(), c.ok) << c.comment;
}

TEST(Manifest, ReadsAGoodOneAndRefusesMalformedOnes) {
  const std::string signature = base64(std::string("untrusted comment: s\n"));
  auto good =
      parse_manifest(R"({"version":"1.2.3","url":"https://h/p","signature":")" + signature + R"(","notes":null})");
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good->version_text, "1.2.3");
  EXPECT_FALSE(good->notes);

  const std::string huge_notes(70'000, 'x');
  const std::string cases[] = {
      "not json",
      "[1,2]",
      R"({"url":"https://h/p","signature":")" + signature + R"("})",
      R"({"version":"1.2","url":"https://h/p","signature":")" + signature + R"("})",
      R"({"version":"01.2.3","url":"https://h/p","signature":")" + signature + R"("})",
      R"({"version":"1.2.3","url":"http://h/p","signature":")" + signature + R"("})",
      R"({"version":"1.2.3","url":"https://h/p","signature":"%%%"})",
      R"({"version":"1.2.3","url":"https://h/p","signature":")" + signature + R"(","notes":5})",
      R"({"version":"1.2.3","url":"https://h/p","signature":")" + signature + R"(","notes":")" + huge_notes + R"("})",
      std::string(70'000, '['),
      "{\"version\":\"1.2.3\xff\"}",
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_manifest(text)) << text.substr(0, 80);
}

TEST(Check, OffersOnlyANewerVersion) {
  Releases releases;
  struct Case {
    const char* version;
    bool offered;
  };
  for (const Case& c : {Case{"1.0.1", true}, Case{"1.0.0", false}, Case{"0.9.9", false}}) {
    releases.publish(c.version, "bytes");
    auto found = releases.updater()->check();
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->has_value(), c.offered) << c.version;
    if (c.offered) {
      EXPECT_EQ((*found)->version, c.version);
      EXPECT_EQ((*found)->notes, "Что нового");
      EXPECT_EQ((*found)->download_url, releases.server.url("/pkg.bin"));
    }
  }
}

TEST(Check, FallsBackToTheSecondEndpointAndReportsWhenBothFail) {
  Releases releases;
  releases.publish("1.1.0", "bytes");
  auto settings = releases.settings();
  settings.endpoints = {releases.server.url("/missing.json"), releases.server.url("/latest.json")};
  auto found = (*build_updater(settings, 10s))->check();
  ASSERT_TRUE(found && *found);

  settings.endpoints = {releases.server.url("/missing.json"), releases.server.url("/gone.json")};
  auto failed = (*build_updater(settings, 10s))->check();
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("status: 404"), std::string::npos) << failed.error();
}

TEST(Check, RefusesPlainHttpUnknownCertificatesAndHugeManifests) {
  Releases releases;
  HttpsServer plain(false);
  plain.route("/latest.json", Route{200, manifest_text("1.1.0", plain.url("/p"), "sig")});
  auto settings = releases.settings();
  settings.endpoints = {plain.url("/latest.json")};
  EXPECT_FALSE((*build_updater(settings, 10s))->check());
  EXPECT_EQ(plain.connections(), 0u);

  releases.publish("1.1.0", "bytes");
  settings = releases.settings();
  settings.extra_anchors.clear();
  auto untrusted = (*build_updater(settings, 10s))->check();
  ASSERT_FALSE(untrusted);
  EXPECT_NE(untrusted.error().find("TLS"), std::string::npos) << untrusted.error();

  releases.server.route("/latest.json", Route{200, std::string(200'000, ' ')});
  auto huge = releases.updater()->check();
  ASSERT_FALSE(huge);
  EXPECT_NE(huge.error().find("too large"), std::string::npos) << huge.error();
}

TEST(Check, PlainHttpOnlyWhenAllowedAndOnlyToThisMachine) {
  Releases releases;
  HttpsServer plain(false);
  const auto package = bytes_of("bytes");
  plain.route("/pkg.bin", Route{200, "bytes"});
  auto settings = releases.settings();
  settings.endpoints = {plain.url("/latest.json")};
  settings.loopback_http = true;
  plain.route("/latest.json", Route{200, manifest_text("1.1.0", plain.url("/pkg.bin"),
                                                       releases.key.sign(package, release_comment("1.1.0")))});
  auto updater = *build_updater(settings, 10s);
  auto found = updater->check();
  ASSERT_TRUE(found && *found) << (found ? "none" : found.error());
  auto downloaded = updater->download(**found, quiet_hooks(), 60s);
  ASSERT_TRUE(downloaded) << downloaded.error().text;
  EXPECT_EQ(*downloaded, package);

  plain.route("/latest.json", Route{200, manifest_text("1.1.0", "http://quoval.test/pkg.bin", "sig")});
  EXPECT_FALSE(updater->check()) << "a package on plain http elsewhere";
  settings.endpoints = {"http://quoval.test/latest.json"};
  EXPECT_FALSE((*build_updater(settings, 10s))->check()) << "a manifest on plain http elsewhere";
}

TEST(Check, AHangingServerEndsAtTheRequestLimit) {
  Releases releases;
  releases.server.route("/latest.json", Route{200, "{}", std::nullopt, 1, true});
  auto updater = releases.updater();
  auto check = std::async(std::launch::async, [&] { return updater->check(); });
  ASSERT_TRUE(releases.server.wait_requests("/latest.json", 1));
  releases.clock.advance(9s);
  EXPECT_EQ(check.wait_for(200ms), std::future_status::timeout);
  releases.clock.advance(2s);
  ASSERT_EQ(check.wait_for(20s), std::future_status::ready);
  auto outcome = check.get();
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().find("timed out"), std::string::npos) << outcome.error();
}

TEST(Check, TwoSilentEndpointsShareOneLimit) {
  Releases releases;
  const Route silent{200, "{}", std::nullopt, 1, true};
  releases.server.route("/first.json", silent);
  releases.server.route("/second.json", silent);
  auto settings = releases.settings();
  settings.endpoints = {releases.server.url("/first.json"), releases.server.url("/second.json")};
  auto updater = *build_updater(settings, 10s);
  auto check = std::async(std::launch::async, [&] { return updater->check(); });
  ASSERT_TRUE(releases.server.wait_requests("/first.json", 1));
  releases.clock.advance(10s);
  const bool ended = check.wait_for(20s) == std::future_status::ready;
  if (!ended) releases.clock.advance(std::chrono::hours(1));
  ASSERT_TRUE(ended) << "the second endpoint got a limit of its own";
  EXPECT_FALSE(check.get());
  EXPECT_EQ(releases.server.requests("/second.json"), 0u);
}

TEST(Download, YieldsVerifiedBytesAndStatusOfARefusal) {
  Releases releases;
  releases.publish("1.1.0", std::string(kPackage.begin(), kPackage.end()));
  auto updater = releases.updater();
  auto update = **updater->check();
  std::size_t seen = 0;
  std::optional<std::uint64_t> announced;
  bool finished = false;
  DownloadHooks hooks{[](const std::function<void()>&) { return true; },
                      [&](std::size_t chunk, std::optional<std::uint64_t> length) {
                        seen += chunk;
                        announced = length;
                      },
                      [&] { finished = true; }};
  auto package = updater->download(update, hooks, 60s);
  ASSERT_TRUE(package) << package.error().text;
  EXPECT_EQ(*package, kPackage);
  EXPECT_EQ(seen, kPackage.size());
  EXPECT_EQ(announced, kPackage.size());
  EXPECT_TRUE(finished);

  update.download_url = releases.server.url("/pkg-429.bin");
  auto missing = updater->download(update, quiet_hooks(), 60s);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, update.download_url + ": Download request failed with status: 404");
  EXPECT_EQ(missing.error().status, 404u);
}

TEST(Download, TheDevelopmentKeyVerifiesOnlyWhereItIsGiven) {
  Releases releases;
  releases.publish("1.1.0", "bytes");
  SigningKey release_key;
  auto settings = releases.settings();
  settings.public_key = release_key.public_key_text();
  auto without = *build_updater(settings, 10s);
  EXPECT_FALSE(without->download(**without->check(), quiet_hooks(), 60s)) << "a key nobody named";
  settings.development_key = releases.key.public_key_text();
  auto with = *build_updater(settings, 10s);
  EXPECT_TRUE(with->download(**with->check(), quiet_hooks(), 60s));
  settings.development_key = "not a key";
  EXPECT_FALSE(build_updater(settings, 10s));
}

TEST(Download, RefusesCutAndOverlongBodiesAndOlderSignedVersions) {
  const std::string bytes(kPackage.begin(), kPackage.end());
  struct Case {
    const char* name;
    Route route;
    std::optional<std::string> signed_version;
  };
  const Case cases[] = {
      {"cut short", Route{200, "", std::nullopt, 1, false, 5}, {}},
      {"more than announced", Route{200, "", "10"}, {}},
      {"signed for an older version", Route{}, "0.9.0"},
      {"signed for another version", Route{}, "1.2.0"},
  };
  for (const auto& c : cases) {
    Releases releases;
    releases.publish("1.1.0", bytes, c.route, "/pkg.bin", c.signed_version);
    auto updater = releases.updater();
    auto update = updater->check();
    ASSERT_TRUE(update && *update) << c.name;
    auto package = updater->download(**update, quiet_hooks(), 60s);
    EXPECT_FALSE(package) << c.name;
  }
}

}  // namespace
}  // namespace quorin::updater::testing
