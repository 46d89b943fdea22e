#pragma once
// SipHash-1-3 with the 128-bit output: the hash behind the asset store's perfect-hash index, shared
// by the build-time generator and the runtime lookup so both place every key the same way.
#include <cstdint>
#include <span>

namespace quorin::assets {

struct Hash128 {
  std::uint64_t h1;  // first output half
  std::uint64_t h2;  // second output half
};

Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message);

}  // namespace quorin::assets
