// The keys of end-to-end encryption: one shared ring or one ring per participant, each slot a
// material with its derived AES key; ratcheting derives the next material. A ratchet is tried on
// a copy and kept only when the frame or packet it was for then decrypts.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rtc_glue/src/e2ee_format.h"

namespace quorin::rtc_glue {

struct KeyProviderOptions {
  bool shared_key = true;
  std::vector<uint8_t> ratchet_salt{e2ee::default_ratchet_salt.begin(), e2ee::default_ratchet_salt.end()};
  // How many ratchet steps a failed decryption may try; 0 never ratchets.
  uint32_t ratchet_window_size = 8;
  uint32_t key_ring_size = 16;  // 1 to 256
  // Frames ending in the magic trailer pass undecrypted only when this is set: otherwise anyone
  // on the media path could put clear media into an encrypted room.
  bool pass_magic_trailer_frames = false;
};

struct KeySet {
  e2ee::Bytes material;
  e2ee::Bytes encryption_key;
  bool operator==(const KeySet&) const = default;
};

class KeyProvider {
 public:
  explicit KeyProvider(KeyProviderOptions options);

  const KeyProviderOptions& options() const { return options_; }

  // False for an index outside the ring; a participant's key is ignored with a shared ring.
  bool set_shared_key(uint32_t index, e2ee::ByteView material);
  bool set_key(const std::string& participant, uint32_t index, e2ee::ByteView material);
  // The ratcheted material, stored in place; none without a key there.
  std::optional<e2ee::Bytes> ratchet_key(const std::string& participant, uint32_t index);

  std::optional<KeySet> key(const std::string& participant, uint32_t index);
  // The index encryption uses: the last one a key was set at.
  uint32_t current_index(const std::string& participant);
  KeySet next_in_ratchet(const KeySet& keys) const;
  // Stores `ratcheted` only if the slot still holds `tried_from`: a key set meanwhile wins.
  void keep_ratcheted(const std::string& participant, uint32_t index, const KeySet& tried_from,
                      const KeySet& ratcheted);

  void set_magic_trailer(e2ee::Bytes trailer);
  e2ee::Bytes magic_trailer();
  // Frames that ended in the magic trailer, passed or dropped.
  uint64_t magic_trailer_frames() const { return magic_frames_.load(); }
  void count_magic_trailer_frame() { magic_frames_.fetch_add(1); }

 private:
  struct Ring {
    std::vector<std::optional<KeySet>> slots;
    uint32_t current = 0;
  };
  Ring& ring_of(const std::string& participant);
  KeySet key_set(e2ee::ByteView material) const;

  const KeyProviderOptions options_;
  std::mutex lock_;
  std::map<std::string, Ring> rings_;  // "" is the shared ring
  e2ee::Bytes magic_trailer_;
  std::atomic<uint64_t> magic_frames_{0};
};

}  // namespace quorin::rtc_glue
