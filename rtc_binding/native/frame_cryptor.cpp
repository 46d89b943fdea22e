/*
 * Wraps the glue's frame and data-packet encryption in value types that hold shared handles. Calls
 * pass through a glue() helper or get, which turn a handle into a reference, and then go to the
 * bridge. State events travel the other way: the glue calls on_state with a holder, which passes
 * the event to the handler slot shared with the FrameCryptor. Both frame cryptor constructors end
 * in with_observer, so the observer is registered before the caller has an object on which to
 * install a handler.
 */
#include "rtc_binding/native/frame_cryptor.h"

#include <limits>

#include "rtc_binding/native/peer_connection_factory.h"
#include "rtc_binding/native/rtp_sender.h"
#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::frame_cryptor::ffi;

namespace {

rtc_glue::FrameCryptor& glue(const FrameCryptor& cryptor) {
  return get<rtc_glue::FrameCryptor>(cryptor.handle, "FrameCryptor");
}
rtc_glue::KeyProvider& glue(const KeyProvider& provider) {
  return get<rtc_glue::KeyProvider>(provider.handle, "KeyProvider");
}
rtc_glue::DataPacketCryptor& glue(const DataPacketCryptor& cryptor) {
  return get<rtc_glue::DataPacketCryptor>(cryptor.handle, "DataPacketCryptor");
}

// The box the glue holds: a reference of the cryptor's observer state.
struct ObserverHolder {
  // Only the state is held, not the FrameCryptor. A reference to the cryptor's handle from here
  // could make the cryptor keep itself alive through its own observer.
  std::shared_ptr<FrameCryptorObserverState> state;
};

// Runs on the glue's call, with self being the holder made in with_observer. The function is
// noexcept, so an exception that got out would end the process; the work therefore runs inside
// guard_callback. The handler sees participant_id by reference to this call's own string and must
// copy it to keep it.
void on_state(void* self, std::string participant_id, int32_t state) noexcept {
  guard_callback("frame cryptor state", [&] {
    static_cast<ObserverHolder*>(self)->state->handler.deliver(
        [&](const auto& handler) { handler(participant_id, frame_cryptor::state_from_glue(state)); });
  });
}
// Counterpart of the new in with_observer. It drops the holder's reference, and the observer state
// itself goes only when no FrameCryptor copy shares it any more.
void release(void* self) noexcept { delete static_cast<ObserverHolder*>(self); }

// Wrappers store the address of this table, so it has to outlive them; at namespace scope it does.
// The entries are positional: the event callback, then the release.
constexpr rtc_glue::FrameCryptorObserverVtable observer_vtable{on_state, release};

// The null check must come first, because registration dereferences the handle. The state is then
// shared between the returned cryptor and the holder, so on_state_change only has to fill a slot
// that the glue already reaches.
FrameCryptor with_observer(std::shared_ptr<rtc_glue::FrameCryptor> made) {
  if (!made) fatal("a FrameCryptor needs a sender or receiver with a track");
  FrameCryptor cryptor{std::make_shared<FrameCryptorObserverState>(), std::move(made)};
  ffi::register_observer(*cryptor.handle, rtc_glue::RtcFrameCryptorObserverWrapper(new ObserverHolder{cryptor.observer},
                                                                                   &observer_vtable));
  return cryptor;
}

}  // namespace

FrameCryptionState frame_cryptor::state_from_glue(int32_t state) {
  // The 7 is the number of enumerators, New = 0 to InternalError = 6: a 4 becomes MissingKey and a
  // 7 is out of range. It must grow with the enum.
  return enum_from_glue<FrameCryptionState>(state, 7, "frame cyrptor FrameCryptionState");
}

KeyProvider frame_cryptor::new_key_provider(KeyProviderOptions options) {
  return {ffi::new_key_provider(std::move(options))};
}

bool frame_cryptor::set_shared_key(const KeyProvider& provider, uint32_t index, std::vector<uint8_t> key) {
  return ffi::key_provider_set_shared_key(glue(provider), index, std::move(key));
}

bool frame_cryptor::set_key(const KeyProvider& provider, const std::string& participant_id, uint32_t index,
                            std::vector<uint8_t> key) {
  return ffi::key_provider_set_key(glue(provider), participant_id, index, std::move(key));
}

std::vector<uint8_t> frame_cryptor::ratchet_key(const KeyProvider& provider, const std::string& participant_id,
                                                uint32_t index) {
  return ffi::key_provider_ratchet_key(glue(provider), participant_id, index);
}

void frame_cryptor::key_provider_set_bytes(const KeyProvider& provider, std::vector<uint8_t> trailer) {
  ffi::key_provider_set_bytes(glue(provider), std::move(trailer));
}

uint64_t frame_cryptor::magic_trailer_frames(const KeyProvider& provider) {
  return ffi::key_provider_magic_trailer_frames(glue(provider));
}

FrameCryptor frame_cryptor::new_frame_cryptor_for_rtp_sender(const PeerConnectionFactory& factory,
                                                             std::string participant_id, EncryptionAlgorithm algorithm,
                                                             KeyProvider key_provider, RtpSender sender) {
  auto& object = get<rtc_glue::PeerConnectionFactory>(factory.handle, "PeerConnectionFactory");
  // The references returned here and on the next line go unused. The calls put both handles
  // through get while they are still intact, since the bridge call below moves them away.
  glue(key_provider);
  get<rtc_glue::RtpSender>(sender.handle, "RtpSender");
  return with_observer(ffi::new_frame_cryptor_for_rtp_sender(object, std::move(participant_id),
                                                             static_cast<uint32_t>(algorithm),
                                                             std::move(key_provider.handle), std::move(sender.handle)));
}

FrameCryptor frame_cryptor::new_frame_cryptor_for_rtp_receiver(const PeerConnectionFactory& factory,
                                                               std::string participant_id,
                                                               EncryptionAlgorithm algorithm, KeyProvider key_provider,
                                                               RtpReceiver receiver) {
  auto& object = get<rtc_glue::PeerConnectionFactory>(factory.handle, "PeerConnectionFactory");
  // As for the sender, both handles go through get before they are moved.
  glue(key_provider);
  get<rtc_glue::RtpReceiver>(receiver.handle, "RtpReceiver");
  return with_observer(
      ffi::new_frame_cryptor_for_rtp_receiver(object, std::move(participant_id), static_cast<uint32_t>(algorithm),
                                              std::move(key_provider.handle), std::move(receiver.handle)));
}

void frame_cryptor::set_enabled(const FrameCryptor& cryptor, bool enabled) { ffi::set_enabled(glue(cryptor), enabled); }

void frame_cryptor::on_state_change(const FrameCryptor& cryptor, FrameCryptionStateHandler handler) {
  // Tests the observer rather than the handle, because only the shared slot is touched and the
  // glue is not called.
  if (!cryptor.observer) fatal("null FrameCryptor handle");
  cryptor.observer->handler.set(std::move(handler));
}

void frame_cryptor::chain_packet_trailer(const FrameCryptor& cryptor, const PacketTrailerHandler& handler) {
  ffi::chain_packet_trailer(glue(cryptor), handler.handle);
}

DataPacketCryptor frame_cryptor::new_data_packet_cryptor(EncryptionAlgorithm algorithm, KeyProvider key_provider) {
  glue(key_provider);
  return {ffi::new_data_packet_cryptor(static_cast<uint8_t>(algorithm), std::move(key_provider.handle))};
}

// Glue failures come back as text in the expected, not as a fatal error. The index is clamped
// first: 5 stays 5, while 3000000000 becomes 2147483647 instead of the -1294967296 that a plain
// cast would give.
std::expected<EncryptedPacket, std::string> frame_cryptor::encrypt_data_packet(const DataPacketCryptor& cryptor,
                                                                               const std::string& participant_id,
                                                                               uint32_t key_index,
                                                                               const std::vector<uint8_t>& data) {
  auto& object = glue(cryptor);
  // Beyond the glue's signed range the index is kept out of range rather than wrapped onto a key.
  const int32_t index = key_index > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                            ? std::numeric_limits<int32_t>::max()
                            : static_cast<int32_t>(key_index);
  auto sealed = ffi::encrypt_data_packet(object, participant_id, index, data);
  if (!sealed) return std::unexpected("Encryption failed: " + sealed.error());
  // The key index is the one the glue reports, not the argument, and decrypt_data_packet hands it
  // back to the glue unchanged. Data, iv and index belong together and must travel as one.
  return EncryptedPacket{std::move(sealed->data), std::move(sealed->iv), sealed->key_index};
}

std::expected<std::vector<uint8_t>, std::string> frame_cryptor::decrypt_data_packet(const DataPacketCryptor& cryptor,
                                                                                    const std::string& participant_id,
                                                                                    const EncryptedPacket& packet) {
  auto& object = glue(cryptor);
  auto plain = ffi::decrypt_data_packet(object, participant_id, {packet.data, packet.iv, packet.key_index});
  if (!plain) return std::unexpected("Decryption failed: " + plain.error());
  // Moves the bytes out of the result; returning *plain alone would copy them.
  return std::move(*plain);
}

}  // namespace quorin::rtc_binding::native
