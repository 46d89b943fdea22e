#include "tools/asset_gen/chd.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>

namespace quorin::asset_gen {
namespace {

// Bounds one bucket's search. Past n the factor still helps (the product wraps at 2^32) unless n
// is a power of two, where only d1 mod n matters; then more buckets are the way out.
std::uint32_t factor_limit(std::size_t n) { return static_cast<std::uint32_t>(std::max<std::size_t>(n, 256)); }

std::optional<ChdLayout> try_layout(std::span<const assets::KeyHash> hashes, std::size_t buckets_n) {
  const std::size_t n = hashes.size();
  std::vector<std::vector<std::size_t>> buckets(buckets_n);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % buckets_n].push_back(i);
  // Largest buckets first: they are the hardest to place while the table is still empty.
  std::vector<std::size_t> order(buckets_n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  ChdLayout layout{std::vector<assets::Displacement>(buckets_n, {0, 0}), std::vector<std::size_t>(n)};
  std::vector<bool> taken(n, false);
  // Slots claimed by the current trial; a trial number avoids clearing between trials.
  std::vector<std::uint64_t> trial_of_slot(n, 0);
  std::uint64_t trial = 0;
  std::vector<std::size_t> trial_slots;

  for (std::size_t b : order) {
    if (buckets[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < factor_limit(n) && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        ++trial;
        trial_slots.clear();
        bool fits = true;
        for (std::size_t key : buckets[b]) {
          const std::size_t slot = assets::displace(hashes[key], {d1, d2}) % n;
          if (taken[slot] || trial_of_slot[slot] == trial) {
            fits = false;
            break;
          }
          trial_of_slot[slot] = trial;
          trial_slots.push_back(slot);
        }
        if (!fits) continue;
        for (std::size_t k = 0; k < buckets[b].size(); ++k) {
          taken[trial_slots[k]] = true;
          layout.slot_of_key[buckets[b][k]] = trial_slots[k];
        }
        layout.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::size_t bucket_count(std::size_t keys) { return std::max<std::size_t>(1, (keys + 4) / 5); }

std::expected<ChdLayout, std::string> build_chd(std::uint64_t map_key, std::span<const std::string_view> keys) {
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) {
    return std::unexpected("duplicate key");
  }
  std::vector<assets::KeyHash> hashes;
  hashes.reserve(keys.size());
  for (std::string_view key : keys) hashes.push_back(assets::key_hash(map_key, key));
  // The key is fixed, so a set that cannot be placed is not rehashed: it is split into more,
  // smaller buckets instead.
  for (std::size_t buckets_n = bucket_count(keys.size()); buckets_n <= std::max<std::size_t>(1, keys.size());
       ++buckets_n) {
    if (auto layout = try_layout(hashes, buckets_n)) return std::move(*layout);
  }
  return std::unexpected("no displacements place every key on its own slot");
}

}  // namespace quorin::asset_gen
