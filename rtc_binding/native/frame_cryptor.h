// End-to-end encryption: frame cryptors on senders and receivers with their state events, the key
// provider they draw keys from, and the data-packet cryptor.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/packet_trailer.h"
#include "rtc_glue/src/key_provider.h"

namespace quorin::rtc_binding::native {

struct PeerConnectionFactory;
struct RtpSender;
struct RtpReceiver;

enum class EncryptionAlgorithm : uint8_t { AesGcm = 0 };

enum class FrameCryptionState : uint8_t {
  New = 0,
  Ok = 1,
  EncryptionFailed = 2,
  DecryptionFailed = 3,
  MissingKey = 4,
  KeyRatcheted = 5,
  InternalError = 6,
};

using FrameCryptionStateHandler = std::function<void(const std::string& participant_id, FrameCryptionState)>;

struct FrameCryptorObserverState {
  HandlerSlot<const std::string&, FrameCryptionState> handler;
};

struct FrameCryptor {
  std::shared_ptr<FrameCryptorObserverState> observer;
  std::shared_ptr<rtc_glue::FrameCryptor> handle;
};

using KeyProviderOptions = rtc_glue::KeyProviderOptions;

struct KeyProvider {
  std::shared_ptr<rtc_glue::KeyProvider> handle;
};

struct DataPacketCryptor {
  std::shared_ptr<rtc_glue::DataPacketCryptor> handle;
};

struct EncryptedPacket {
  std::vector<uint8_t> data;
  std::vector<uint8_t> iv;
  uint32_t key_index = 0;
  bool operator==(const EncryptedPacket&) const = default;
};

namespace frame_cryptor {

// The number carried across the bridge; anything outside 0 to 6 is fatal.
FrameCryptionState state_from_glue(int32_t state);

// The key provider: a shared ring or one per participant, ratchet window and salt.
KeyProvider new_key_provider(KeyProviderOptions options);
// False for an index outside the ring (or a participant key on a shared ring).
bool set_shared_key(const KeyProvider& provider, uint32_t index, std::vector<uint8_t> key);
bool set_key(const KeyProvider& provider, const std::string& participant_id, uint32_t index, std::vector<uint8_t> key);
// The next material of the ratchet, stored in place; empty without a key there.
std::vector<uint8_t> ratchet_key(const KeyProvider& provider, const std::string& participant_id, uint32_t index);
// Frames ending in these bytes pass undecrypted, only where the provider's options allow it.
void key_provider_set_bytes(const KeyProvider& provider, std::vector<uint8_t> trailer);
// Received frames that ended in those bytes, passed or dropped.
uint64_t magic_trailer_frames(const KeyProvider& provider);

FrameCryptor new_frame_cryptor_for_rtp_sender(const PeerConnectionFactory& factory, std::string participant_id,
                                              EncryptionAlgorithm algorithm, KeyProvider key_provider,
                                              RtpSender sender);
FrameCryptor new_frame_cryptor_for_rtp_receiver(const PeerConnectionFactory& factory, std::string participant_id,
                                                EncryptionAlgorithm algorithm, KeyProvider key_provider,
                                                RtpReceiver receiver);
void set_enabled(const FrameCryptor& cryptor, bool enabled);
// Nothing empties the slot; a handler must not replace its own cryptor's handler.
void on_state_change(const FrameCryptor& cryptor, FrameCryptionStateHandler handler);
void chain_packet_trailer(const FrameCryptor& cryptor, const PacketTrailerHandler& handler);

DataPacketCryptor new_data_packet_cryptor(EncryptionAlgorithm algorithm, KeyProvider key_provider);
// Failures are "Encryption failed: " and "Decryption failed: " before the glue's text.
std::expected<EncryptedPacket, std::string> encrypt_data_packet(const DataPacketCryptor& cryptor,
                                                                const std::string& participant_id, uint32_t key_index,
                                                                const std::vector<uint8_t>& data);
std::expected<std::vector<uint8_t>, std::string> decrypt_data_packet(const DataPacketCryptor& cryptor,
                                                                     const std::string& participant_id,
                                                                     const EncryptedPacket& packet);

}  // namespace frame_cryptor

}  // namespace quorin::rtc_binding::native
