#include <gtest/gtest.h>

#include "src/lib/asset_store.h"
#include "tests/assets/test_store.h"

using namespace quorin::assets;
using namespace quorin::assets::testing;

namespace {

TEST(Store, GetDecompressesExactlyTheStoredKey) {
  const std::string big(300000, 'x');
  const auto owned = make_store({{"/a.txt", "alpha", {}}, {"/big.bin", big, {}}, {"/empty", "", {}}}, {}, {});
  EXPECT_EQ(get(owned->store, "/a.txt"), bytes_of("alpha"));
  EXPECT_EQ(get(owned->store, "/big.bin"), bytes_of(big));
  EXPECT_EQ(get(owned->store, "/empty"), std::vector<std::uint8_t>{});
  EXPECT_EQ(get(owned->store, "/A.txt"), std::nullopt);
  EXPECT_EQ(get(owned->store, "/a.txt "), std::nullopt);
}

TEST(Store, CorruptStreamsAnswerNone) {
  const auto good = brotli("some text that compresses into more than a few bytes, some text");
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto trailing = good;
  trailing.push_back(0x42);
  auto flipped = good;
  flipped[flipped.size() / 2] ^= 0xff;
  const std::vector<TestFile> files = {
      {"/garbage", "", {0xff, 0xff, 0xff, 0xff, 0x00, 0x13}},
      {"/truncated", "", truncated},
      {"/trailing", "", trailing},
      {"/flipped", "", flipped},
      {"/good", "", good},
  };
  const auto owned = make_store(files, {}, {});
  EXPECT_EQ(get(owned->store, "/garbage"), std::nullopt);
  EXPECT_EQ(get(owned->store, "/truncated"), std::nullopt);
  EXPECT_EQ(get(owned->store, "/trailing"), std::nullopt);
  // A flipped byte either breaks the stream or changes the text; it must never crash.
  const auto maybe = get(owned->store, "/flipped");
  EXPECT_NE(maybe, bytes_of("some text that compresses into more than a few bytes, some text"));
  EXPECT_TRUE(get(owned->store, "/good").has_value());
}

TEST(Store, CspHashesAreGlobalThenPage) {
  const auto owned = make_store({}, {"'g1'", "'g2'"}, {{"/p.html", {"'p1'", "'p2'"}}, {"/q.html", {}}});
  using V = std::vector<std::string_view>;
  EXPECT_EQ(csp_hashes(owned->store, "/p.html"), (V{"'g1'", "'g2'", "'p1'", "'p2'"}));
  EXPECT_EQ(csp_hashes(owned->store, "/q.html"), (V{"'g1'", "'g2'"}));
  EXPECT_EQ(csp_hashes(owned->store, "/absent.html"), (V{"'g1'", "'g2'"}));
}

TEST(Store, EmptyStoreFindsNothing) {
  const Store empty{};
  EXPECT_EQ(get(empty, "/index.html"), std::nullopt);
  EXPECT_TRUE(csp_hashes(empty, "/index.html").empty());
}

}  // namespace
