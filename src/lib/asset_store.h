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
};

struct PageHashes {
  std::string_view key;                     // "/index.html"
  std::span<const std::string_view> hashes; // "'sha256-…'" per inline script, document order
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

// The tables generated from the web build and compiled into the program.
const Store& embedded();

// The decompressed bytes of the file stored under exactly `path`; none when absent.
std::optional<std::vector<std::uint8_t>> get(const Store& store, std::string_view path);

// Every global hash followed by the page's own inline-script hashes.
std::vector<std::string_view> csp_hashes(const Store& store, std::string_view page_path);

}  // namespace quorin::assets
