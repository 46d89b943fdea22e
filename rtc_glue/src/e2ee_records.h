// What crosses the bridge for end-to-end encryption: the cryptor states, the observer box and the
// encrypted data packet. Nothing here includes libwebrtc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtc_glue/src/bridge.h"

namespace quorin::rtc_glue {

// The states as the binding layer numbers them.
enum class FrameCryptionState : int32_t {
  New = 0,
  Ok = 1,
  EncryptionFailed = 2,
  DecryptionFailed = 3,
  MissingKey = 4,
  KeyRatcheted = 5,
  InternalError = 6,
};

struct FrameCryptorObserverVtable {
  void (*on_frame_cryption_state_change)(void* self, std::string participant_id, int32_t state) noexcept;
  void (*release)(void* self) noexcept;
};
using RtcFrameCryptorObserverWrapper = Boxed<FrameCryptorObserverVtable>;

// Algorithm numbers: 0 AES-GCM; 1 a second algorithm this build refuses (every frame and packet
// then fails).
inline constexpr uint32_t kRefusedAlgorithm = 1;

struct EncryptedPacket {
  std::vector<uint8_t> data;
  std::vector<uint8_t> iv;
  uint32_t key_index = 0;
};

}  // namespace quorin::rtc_glue
