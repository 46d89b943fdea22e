#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "src/lib/assets/store.h"
#include "src/lib/assets/siphash.h"
#include "tools/asset_gen/chd.h"

using namespace quorin::assets;
using quorin::asset_gen::bucket_count;
using quorin::asset_gen::build_chd;

namespace {

constexpr std::uint64_t chd_key = 0xd934eb7ae0631601ULL;

// SipHash-1-3, 128-bit output, key bytes 00..0f, message bytes 00..n-1, computed from the
// algorithm's definition (the same code reproduces the published SipHash-2-4 vectors).
TEST(SipHash13, ReferenceVectors) {
  struct Case {
    std::size_t length;
    std::uint64_t h1, h2;
  };
  const Case cases[] = {
      {0, 0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL},  {1, 0xa8edd36004376ffcULL, 0x63f02f2bcc73055eULL},
      {7, 0xc3e0aaf223b98410ULL, 0x77ab4808c82e2fa6ULL},  {8, 0xb4dae3d5e1fe12aaULL, 0x99c7f935ab164f72ULL},
      {15, 0x6c52bdb205557ec1ULL, 0x09017e1eeccd2129ULL}, {16, 0xeb8e511557d9a8d0ULL, 0x93179e3df8b013b5ULL},
      {63, 0x6f42fe4ee300584cULL, 0xad6052a70a6b9f07ULL},
  };
  std::vector<std::uint8_t> message(64);
  std::iota(message.begin(), message.end(), std::uint8_t{0});
  const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  for (const auto& c : cases) {
    const Hash128 h = siphash13_128(k0, k1, std::span(message).first(c.length));
    EXPECT_EQ(h.h1, c.h1) << c.length;
    EXPECT_EQ(h.h2, c.h2) << c.length;
  }
}

TEST(SipHash13, KeyHashSplitsTheOutputHalves) {
  // SipHash-1-3 of "/index.html" under keys (0, map key): h1 0x2a788b592c1a1f1e, h2 0xbcb9346057d2b0b0.
  const KeyHash h = key_hash(chd_key, "/index.html");
  EXPECT_EQ(h.g, 0x2a788b59u);
  EXPECT_EQ(h.f1, 0x2c1a1f1eu);
  EXPECT_EQ(h.f2, 0x57d2b0b0u);
}

struct Entry {
  std::string_view key;
};

std::vector<std::string> many_keys(std::size_t n) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < n; ++i) keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  return keys;
}

TEST(PerfectHash, EveryKeyFindsItsOwnEntry) {
  const std::vector<std::vector<std::string>> tables = {
      {},
      {""},
      {"/index.html"},
      {"", "/", "/index.html", "/offline.html", "/caf\xC3\xA9.html", "/ёлка/звук.wav", "/日本語.js"},
      {"/a", "/b", "/c", "/d", "/e"},
      many_keys(8),  // powers of two: only d1 mod n matters, so some sets need more buckets
      many_keys(1024),
      many_keys(998),
  };
  for (const auto& keys : tables) {
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    const auto layout = build_chd(chd_key, views);
    ASSERT_TRUE(layout.has_value()) << keys.size() << " keys";
    EXPECT_GE(layout->displacements.size(), bucket_count(keys.size()));
    std::vector<Entry> entries(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) entries[layout->slot_of_key[i]] = {keys[i]};
    const PerfectMap<Entry> map{chd_key, layout->displacements, entries};
    for (const auto& key : keys) {
      const Entry* found = find(map, key);
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(found->key, key);
    }
    EXPECT_EQ(find(map, "/not-a-key"), nullptr);
    EXPECT_EQ(find(map, "/INDEX.HTML"), nullptr);
  }
}

TEST(PerfectHash, TableSizesFollowTheKeyCount) {
  EXPECT_EQ(bucket_count(0), 1u);
  EXPECT_EQ(bucket_count(1), 1u);
  EXPECT_EQ(bucket_count(5), 1u);
  EXPECT_EQ(bucket_count(6), 2u);
  EXPECT_EQ(bucket_count(31), 7u);
  EXPECT_EQ(bucket_count(998), 200u);
}

TEST(PerfectHash, DuplicateKeysAreRefused) {
  const std::vector<std::string_view> keys = {"/a", "/b", "/a"};
  EXPECT_FALSE(build_chd(chd_key, keys).has_value());
}

}  // namespace
