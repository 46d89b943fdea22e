#pragma once
// A small asset store built in memory, laid out by the same builder as the generated one.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/lib/assets/store.h"

namespace quorin::assets::testing {

struct TestFile {
  std::string key;
  std::string content;
  std::vector<std::uint8_t> raw_stream;  // when not empty: stored as is instead of compressing content
  std::optional<std::size_t> size;       // the recorded decompressed size, when not content's
};

struct TestPage {
  std::string key;
  std::vector<std::string> hashes;
};

struct OwnedStore {
  std::deque<std::string> texts;
  std::deque<std::vector<std::uint8_t>> streams;
  std::vector<Displacement> asset_displacements;
  std::vector<Asset> assets;
  std::vector<std::string_view> globals;
  std::deque<std::vector<std::string_view>> page_lists;
  std::vector<Displacement> page_displacements;
  std::vector<PageHashes> pages;
  Store store;
};

std::vector<std::uint8_t> brotli(std::string_view content);

std::unique_ptr<OwnedStore> make_store(const std::vector<TestFile>& files,
                                       const std::vector<std::string>& global_hashes,
                                       const std::vector<TestPage>& pages);

std::vector<std::uint8_t> bytes_of(std::string_view text);

}  // namespace quorin::assets::testing
