#pragma once
// Build-time construction of the CHD perfect-hash index: chooses one displacement pair per bucket so
// that every key lands on its own entry slot under the runtime's lookup rule.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/lib/assets/store.h"

namespace quorin::asset_gen {

struct ChdLayout {
  std::vector<assets::Displacement> displacements;
  std::vector<std::size_t> slot_of_key;  // slot_of_key[i]: where keys[i] goes in the entry table
};

// About five keys per bucket, at least one bucket (so an empty map still has a valid table).
std::size_t bucket_count(std::size_t keys);

std::expected<ChdLayout, std::string> build_chd(std::uint64_t map_key, std::span<const std::string_view> keys);

}  // namespace quorin::asset_gen
