#include "tests/assets/test_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "tools/asset_gen/chd.h"

namespace quorin::assets::testing {

constexpr std::uint64_t map_key = 0xd934eb7ae0631601ULL;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> brotli(std::string_view content) {
  std::size_t size = BrotliEncoderMaxCompressedSize(content.size());
  std::vector<std::uint8_t> out(size);
  const bool ok = BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                        reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data());
  EXPECT_TRUE(ok);
  out.resize(size);
  return out;
}

template <class Entry>
std::vector<Entry> in_slots(std::vector<Entry> entries, const asset_gen::ChdLayout& layout) {
  std::vector<Entry> slots(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) slots[layout.slot_of_key[i]] = entries[i];
  return slots;
}

std::unique_ptr<OwnedStore> make_store(const std::vector<TestFile>& files,
                                       const std::vector<std::string>& global_hashes,
                                       const std::vector<TestPage>& pages) {
  auto owned = std::make_unique<OwnedStore>();
  std::vector<std::string_view> keys;
  std::vector<Asset> assets;
  for (const auto& file : files) {
    const auto& key = owned->texts.emplace_back(file.key);
    const auto& stream = owned->streams.emplace_back(file.raw_stream.empty() ? brotli(file.content) : file.raw_stream);
    keys.push_back(key);
    assets.push_back({key, stream.data(), stream.size(), file.size.value_or(file.content.size())});
  }
  auto layout = asset_gen::build_chd(map_key, keys);
  EXPECT_TRUE(layout.has_value());
  owned->asset_displacements = layout->displacements;
  owned->assets = in_slots(assets, *layout);

  for (const auto& hash : global_hashes) owned->globals.push_back(owned->texts.emplace_back(hash));

  std::vector<std::string_view> page_keys;
  std::vector<PageHashes> entries;
  for (const auto& page : pages) {
    auto& list = owned->page_lists.emplace_back();
    for (const auto& hash : page.hashes) list.push_back(owned->texts.emplace_back(hash));
    const auto& key = owned->texts.emplace_back(page.key);
    page_keys.push_back(key);
    entries.push_back({key, list});
  }
  auto page_layout = asset_gen::build_chd(map_key, page_keys);
  EXPECT_TRUE(page_layout.has_value());
  owned->page_displacements = page_layout->displacements;
  owned->pages = in_slots(entries, *page_layout);

  owned->store = Store{{map_key, owned->asset_displacements, owned->assets},
                       owned->globals,
                       {map_key, owned->page_displacements, owned->pages}};
  return owned;
}

}  // namespace quorin::assets::testing
