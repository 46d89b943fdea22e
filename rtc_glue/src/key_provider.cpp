/*
 * Finds a participant's ring, made on first use, and reads or replaces one slot of it under a
 * single lock. With a shared key every participant maps to the same ring. Setting a key moves the
 * ring's current index, while ratcheting leaves it alone.
 */
#include "rtc_glue/src/key_provider.h"

#include <algorithm>

namespace quorin::rtc_glue {

// The size is clamped before options_ becomes const, so a requested 0 turns into 1 and each ring
// has at least one slot.
KeyProvider::KeyProvider(KeyProviderOptions options)
    : options_([&] {
        options.key_ring_size = std::clamp<uint32_t>(options.key_ring_size, 1, e2ee::max_key_index + 1);
        return std::move(options);
      }()) {}

// The caller must hold lock_, because the lookup may insert a ring.
KeyProvider::Ring& KeyProvider::ring_of(const std::string& participant) {
  auto& ring = rings_[options_.shared_key ? std::string() : participant];
  // No slots marks a ring just inserted. The size is fixed for the provider's life, so an index
  // checked against key_ring_size is valid in each ring.
  if (ring.slots.empty()) ring.slots.resize(options_.key_ring_size);
  return ring;
}

KeySet KeyProvider::key_set(e2ee::ByteView material) const {
  return KeySet{{material.begin(), material.end()}, e2ee::derive_encryption_key(material, options_.ratchet_salt)};
}

bool KeyProvider::set_shared_key(uint32_t index, e2ee::ByteView material) {
  if (!options_.shared_key) return false;
  return set_key({}, index, material);
}

// With a shared ring the participant is disregarded and the key goes into that one ring.
bool KeyProvider::set_key(const std::string& participant, uint32_t index, e2ee::ByteView material) {
  if (index >= options_.key_ring_size || material.empty()) return false;
  // Derived before the lock is taken, so that readers do not wait for the key derivation.
  auto keys = key_set(material);
  std::lock_guard guard(lock_);
  auto& ring = ring_of(participant);
  ring.slots[index] = std::move(keys);
  ring.current = index;
  return true;
}

std::optional<e2ee::Bytes> KeyProvider::ratchet_key(const std::string& participant, uint32_t index) {
  if (index >= options_.key_ring_size) return std::nullopt;
  std::lock_guard guard(lock_);
  auto& slot = ring_of(participant).slots[index];
  if (!slot) return std::nullopt;
  // Stepped under the lock, so two concurrent calls advance the slot twice instead of storing the
  // same step twice.
  slot = next_in_ratchet(*slot);
  return slot->material;
}

std::optional<KeySet> KeyProvider::key(const std::string& participant, uint32_t index) {
  if (index >= options_.key_ring_size) return std::nullopt;
  std::lock_guard guard(lock_);
  return ring_of(participant).slots[index];
}

uint32_t KeyProvider::current_index(const std::string& participant) {
  std::lock_guard guard(lock_);
  return ring_of(participant).current;
}

KeySet KeyProvider::next_in_ratchet(const KeySet& keys) const {
  return key_set(e2ee::ratchet_material(keys.material, options_.ratchet_salt));
}

void KeyProvider::keep_ratcheted(const std::string& participant, uint32_t index, const KeySet& tried_from,
                                 const KeySet& ratcheted) {
  if (index >= options_.key_ring_size) return;
  std::lock_guard guard(lock_);
  auto& slot = ring_of(participant).slots[index];
  if (slot && *slot == tried_from) slot = ratcheted;
}

void KeyProvider::set_magic_trailer(e2ee::Bytes trailer) {
  std::lock_guard guard(lock_);
  magic_trailer_ = std::move(trailer);
}

e2ee::Bytes KeyProvider::magic_trailer() {
  std::lock_guard guard(lock_);
  return magic_trailer_;
}

}  // namespace quorin::rtc_glue
