#pragma once
// The embedded web client: every file as one brotli stream behind a CHD perfect-hash index
// (SipHash-1-3, 128-bit output), plus the script hashes the pages' security policy admits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorin::assets {

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

struct Asset {
  std::string_view key;  // "/index.html"
  const std::uint8_t* compressed;
  std::size_t compressed_size;
  std::size_t size;  // decompressed bytes: one exact allocation, and a stream that disagrees is corrupt
};

struct PageHashes {
  std::string_view key;                      // "/index.html"
  std::span<const std::string_view> hashes;  // "'sha256-…'" per inline script, document order
};

template <class Entry>
struct PerfectMap {
  std::uint64_t key;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;
};

struct Store {
  PerfectMap<Asset> assets;
  std::span<const std::string_view> global_hashes;  // one per script file
  PerfectMap<PageHashes> pages;
};

// Where a key text falls in a map: the bucket selector and the two mixing words of one SipHash.
struct KeyHash {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

KeyHash key_hash(std::uint64_t map_key, std::string_view text);

// The entry slot that a displacement pair gives a key, before reduction modulo the entry count.
constexpr std::uint32_t displace(const KeyHash& h, const Displacement& d) { return d.d2 + h.f1 * d.d1 + h.f2; }

// The one slot a key may occupy; `displacements` and `entry_count` must not be empty.
std::size_t slot_of(std::uint64_t map_key, std::span<const Displacement> displacements, std::size_t entry_count,
                    std::string_view text);

// The entry stored under exactly `text`, or nullptr. One hash and one probe; no allocation.
template <class Entry>
const Entry* find(const PerfectMap<Entry>& map, std::string_view text) {
  if (map.entries.empty() || map.displacements.empty()) return nullptr;
  const Entry& entry = map.entries[slot_of(map.key, map.displacements, map.entries.size(), text)];
  return entry.key == text ? &entry : nullptr;
}

// The tables generated from the web build and compiled into the program.
const Store& embedded();

// The decompressed bytes of the file stored under exactly `path`; none when absent.
std::optional<std::vector<std::uint8_t>> get(const Store& store, std::string_view path);

// Every global hash followed by the page's own inline-script hashes.
std::vector<std::string_view> csp_hashes(const Store& store, std::string_view page_path);

}  // namespace quorin::assets
