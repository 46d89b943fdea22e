#include "src/lib/assets/store.h"

#include <brotli/decode.h>

#include <memory>

#include "src/lib/assets/siphash.h"

namespace quorin::assets {

KeyHash key_hash(std::uint64_t map_key, std::string_view text) {
  const auto h = siphash13_128(0, map_key, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1), static_cast<std::uint32_t>(h.h2)};
}

std::size_t slot_of(std::uint64_t map_key, std::span<const Displacement> displacements, std::size_t entry_count,
                    std::string_view text) {
  const KeyHash h = key_hash(map_key, text);
  const Displacement& d = displacements[h.g % displacements.size()];
  return displace(h, d) % entry_count;
}

namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Exactly one stream of exactly `expected` bytes, nothing after it; anything else is corrupt.
std::optional<std::vector<std::uint8_t>> decompress(const std::uint8_t* data, std::size_t size, std::size_t expected) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::vector<std::uint8_t> out(expected);
  std::size_t available_in = size;
  const std::uint8_t* next_in = data;
  std::size_t available_out = out.size();
  std::uint8_t* next_out = out.data();
  const auto result =
      BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
  // A stream longer than recorded stops with output still pending: also corrupt.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> get(const Store& store, std::string_view path) {
  const Asset* asset = find(store.assets, path);
  if (asset == nullptr) return std::nullopt;
  return decompress(asset->compressed, asset->compressed_size, asset->size);
}

std::vector<std::string_view> csp_hashes(const Store& store, std::string_view page_path) {
  std::vector<std::string_view> hashes(store.global_hashes.begin(), store.global_hashes.end());
  if (const PageHashes* page = find(store.pages, page_path)) {
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  return hashes;
}

}  // namespace quorin::assets
