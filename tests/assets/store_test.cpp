#include <gtest/gtest.h>

#include "src/lib/assets/store.h"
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
  const std::string text = "some text that compresses into more than a few bytes, some text";
  const auto good = brotli(text);
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto trailing = good;
  trailing.push_back(0x42);
  auto flipped = good;
  flipped[flipped.size() / 2] ^= 0xff;
  const std::vector<TestFile> files = {
      {"/garbage", "", {0xff, 0xff, 0xff, 0xff, 0x00, 0x13}, text.size()},
      {"/truncated", "", truncated, text.size()},
      {"/trailing", "", trailing, text.size()},
      {"/flipped", "", flipped, text.size()},
      {"/longer-than-recorded", "", good, text.size() - 1},
      {"/shorter-than-recorded", "", good, text.size() + 1},
      {"/good", "", good, text.size()},
  };
  const auto owned = make_store(files, {}, {});
  for (std::string_view key :
       {"/garbage", "/truncated", "/trailing", "/longer-than-recorded", "/shorter-than-recorded"}) {
    EXPECT_EQ(get(owned->store, key), std::nullopt) << key;
  }
  // A flipped byte either breaks the stream or changes the text; it must never crash.
  EXPECT_NE(get(owned->store, "/flipped"), bytes_of(text));
  EXPECT_EQ(get(owned->store, "/good"), bytes_of(text));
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
