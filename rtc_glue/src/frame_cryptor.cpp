/*
 * Encrypts and decrypts media frames as libwebrtc delivers them, and data packets on direct call,
 * with keys looked up in a shared KeyProvider. A frame enters FrameCryptorTransformer::Transform,
 * goes through encrypt or decrypt by direction, and either leaves through the callback for its
 * SSRC or is dropped with its state reported. FrameCryptor is the control side: it hands the
 * transformer its codec table, on/off switch and observer, held there in locked or atomic members
 * so they can change between frames. DataPacketCryptor has no observer and throws on failure. The
 * ffi functions at the end build these objects and forward calls to them.
 */
#include "rtc_glue/src/frame_cryptor.h"

#include <openssl/rand.h>

#include <bit>
#include <stdexcept>

#include "absl/strings/ascii.h"
#include "rtc_base/logging.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/packet_trailer.h"
#include "rtc_glue/src/peer_connection_factory.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {

namespace {

uint32_t random_word() {
  uint32_t value = 0;
  RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value);
  return value;
}

// Case is folded first, so "VP8" and "vp8" both match. A name not listed, such as "rtx", becomes
// Other, the same value shape_of gives a payload type that is not in the table.
e2ee::VideoCodec codec_named(const std::string& name) {
  const std::string lower = absl::AsciiStrToLower(name);
  if (lower == "vp8") return e2ee::VideoCodec::Vp8;
  if (lower == "vp9") return e2ee::VideoCodec::Vp9;
  if (lower == "h264") return e2ee::VideoCodec::H264;
  if (lower == "av1") return e2ee::VideoCodec::Av1;
  return e2ee::VideoCodec::Other;
}

// An empty tail matches nothing; without that test every frame would count as ending in it. The
// size test must come before the subtraction, which would otherwise point before the start of the
// data.
bool ends_with(e2ee::ByteView data, const e2ee::Bytes& tail) {
  return !tail.empty() && data.size() >= tail.size() && std::equal(tail.begin(), tail.end(), data.end() - tail.size());
}

}  // namespace

FrameCryptorTransformer::FrameCryptorTransformer(Direction direction, std::string participant_id, e2ee::MediaKind kind,
                                                 uint32_t algorithm, std::shared_ptr<KeyProvider> keys)
    : direction_(direction),
      participant_id_(std::move(participant_id)),
      kind_(kind),
      algorithm_(algorithm),
      keys_(std::move(keys)) {}

// The whole table is replaced, not merged: a payload type absent from the new one falls back to
// Other in shape_of.
void FrameCryptorTransformer::set_codecs(std::unordered_map<uint8_t, e2ee::VideoCodec> codecs) {
  std::lock_guard guard(codecs_lock_);
  codecs_ = std::move(codecs);
}

void FrameCryptorTransformer::set_observer(std::shared_ptr<RtcFrameCryptorObserverWrapper> observer) {
  // Declared before the guard so that it is destroyed after it: if this was the last reference,
  // the old observer's destructor runs with state_lock_ already released.
  std::shared_ptr<RtcFrameCryptorObserverWrapper> previous;
  std::lock_guard guard(state_lock_);
  previous = std::exchange(observer_, std::move(observer));
}

FrameCryptionState FrameCryptorTransformer::last_state() {
  std::lock_guard guard(state_lock_);
  return state_;
}

// Only a change is reported, as the browser cryptors do.
void FrameCryptorTransformer::report(FrameCryptionState state) {
  std::shared_ptr<RtcFrameCryptorObserverWrapper> observer;
  {
    // Comparing and storing under one lock means two threads arriving with the same new state
    // cause one callback. The observer is copied here and called after the lock is released, so it
    // may call last_state without deadlock, and the copy keeps it alive if set_observer replaces
    // it meanwhile.
    std::lock_guard guard(state_lock_);
    if (state_ == state) return;
    state_ = state;
    observer = observer_;
  }
  if (observer && *observer) {
    observer->vtable().on_frame_cryption_state_change(observer->object(), participant_id_, static_cast<int32_t>(state));
  }
}

// Audio frames keep the defaults, Other and not a key frame. The cast to a video frame is
// unchecked and relies on kind_ matching the track the transformer is attached to, which
// make_cryptor sets from the track's kind.
e2ee::FrameShape FrameCryptorTransformer::shape_of(webrtc::TransformableFrameInterface& frame) const {
  e2ee::FrameShape shape{kind_, e2ee::VideoCodec::Other, false};
  if (kind_ == e2ee::MediaKind::Video) {
    shape.key_frame = static_cast<webrtc::TransformableVideoFrameInterface&>(frame).IsKeyFrame();
    std::lock_guard guard(codecs_lock_);
    const auto found = codecs_.find(frame.GetPayloadType());
    if (found != codecs_.end()) shape.codec = found->second;
  }
  return shape;
}

// Apart from the empty frame, every result carries either a payload or the drop flag, so a frame
// that cannot be encrypted while the cryptor is on is held back instead of going out in the clear.
FrameCryptorTransformer::Outcome FrameCryptorTransformer::encrypt(webrtc::TransformableFrameInterface& frame) {
  const e2ee::ByteView data(frame.GetData().data(), frame.GetData().size());
  if (data.empty()) return {};  // an empty (DTX) frame goes on as it is
  if (algorithm_ == kRefusedAlgorithm) return {std::nullopt, FrameCryptionState::EncryptionFailed, true};
  // Read once and used for both the key lookup and the index given to the encryption below, so the
  // two agree even if the provider's current index changes in between.
  const uint32_t index = keys_->current_index(participant_id_);
  const auto keys = keys_->key(participant_id_, index);
  if (!keys) return {std::nullopt, FrameCryptionState::MissingKey, true};
  // Passed as a function so that the encryption can ask for more than one IV for a frame; each
  // call takes a new count, so repeated calls for the same SSRC and timestamp still differ in that
  // input.
  const auto next_iv = [&] {
    uint32_t count = 0;
    {
      std::lock_guard guard(send_counts_lock_);
      // try_emplace leaves an existing count alone, so the random start applies only to an SSRC's
      // first frame. The start lies between 0 and 65534 and then rises by one per IV: 500, 501,
      // 502. The count is 32 bits wide and does not wrap at 65535.
      auto [entry, fresh] = send_counts_.try_emplace(frame.GetSsrc(), 0);
      // A random start, as RTP sequence numbers have.
      if (fresh) entry->second = random_word() % 0xFFFF;
      count = entry->second++;
    }
    return e2ee::frame_iv(frame.GetSsrc(), frame.GetTimestamp(), count);
  };
  auto sealed = e2ee::encrypt_frame_for_receivers(keys->encryption_key, next_iv, static_cast<uint8_t>(index), data,
                                                  shape_of(frame));
  if (!sealed) return {std::nullopt, FrameCryptionState::EncryptionFailed, true};
  return {std::move(sealed), FrameCryptionState::Ok, false};
}

// Checks run in a fixed order: empty frame, magic trailer, algorithm, key index, key, then
// decryption with the stored key and its ratchet successors. The trailer test comes before the
// algorithm test, so it also applies under the refused algorithm.
FrameCryptorTransformer::Outcome FrameCryptorTransformer::decrypt(webrtc::TransformableFrameInterface& frame) {
  const e2ee::ByteView data(frame.GetData().data(), frame.GetData().size());
  if (data.empty()) return {};
  const auto trailer = keys_->magic_trailer();
  if (ends_with(data, trailer)) {
    keys_->count_magic_trailer_frame();
    const uint64_t seen = keys_->magic_trailer_frames();
    const bool pass = keys_->options().pass_magic_trailer_frames;
    // True for powers of two only, so the warning appears at counts 1, 2, 4, 8 and so on, and a
    // long run of such frames does not flood the log.
    if (std::has_single_bit(seen)) {
      RTC_LOG(LS_WARNING) << "FrameCryptor: a received frame ends in the magic trailer and is "
                          << (pass ? "passed on undecrypted" : "dropped") << " participant=" << participant_id_
                          << " frames=" << seen;
    }
    if (!pass) return {std::nullopt, FrameCryptionState::DecryptionFailed, true};
    // The trailer is cut off before the frame goes on: 100 bytes ending in a 10-byte trailer
    // continue as the first 90.
    return {e2ee::Bytes(data.begin(), data.end() - static_cast<std::ptrdiff_t>(trailer.size())), FrameCryptionState::Ok,
            false};
  }
  if (algorithm_ == kRefusedAlgorithm) return {std::nullopt, FrameCryptionState::DecryptionFailed, true};
  // The receiving side takes the key index from the frame itself, not from the provider's current
  // index, so frames sent under different indexes can be mixed while a sender switches keys.
  const auto index = e2ee::frame_key_index(data);
  if (!index) return {std::nullopt, FrameCryptionState::DecryptionFailed, true};
  const auto keys = keys_->key(participant_id_, *index);
  if (!keys) return {std::nullopt, FrameCryptionState::MissingKey, true};
  const auto shape = shape_of(frame);
  if (auto plain = e2ee::decrypt_frame(keys->encryption_key, data, shape)) {
    return {std::move(plain), FrameCryptionState::Ok, false};
  }
  // The sender may have ratcheted: try the next keys on a copy, and keep one only if it works.
  KeySet tried = *keys;
  // Each step derives from the one before, so a window of 3 tries the first, second and third
  // successors in turn. A window of 0 skips the loop and the frame fails straight away.
  for (uint32_t step = 0; step < keys_->options().ratchet_window_size; ++step) {
    tried = keys_->next_in_ratchet(tried);
    if (auto plain = e2ee::decrypt_frame(tried.encryption_key, data, shape)) {
      // Only a key that has just opened a frame is handed to the provider, along with the set the
      // search began from. A damaged frame that fails at every step therefore moves no key
      // forward.
      keys_->keep_ratcheted(participant_id_, *index, *keys, tried);
      return {std::move(plain), FrameCryptionState::KeyRatcheted, false};
    }
  }
  return {std::nullopt, FrameCryptionState::DecryptionFailed, true};
}

void FrameCryptorTransformer::Transform(std::unique_ptr<webrtc::TransformableFrameInterface> frame) {
  // A transformer that is switched off still forwards frames, unchanged and without touching the
  // state.
  if (enabled_.load()) {
    auto outcome = direction_ == kSend ? encrypt(*frame) : decrypt(*frame);
    // An empty frame yields neither payload nor drop and is not reported; otherwise its default Ok
    // would overwrite an earlier state such as MissingKey.
    if (outcome.payload || outcome.drop) report(outcome.state);
    // Returning here destroys the frame, and the callback never sees it.
    if (outcome.drop) return;
    if (outcome.payload) frame->SetData(*outcome.payload);
  }
  // Looked up for each frame, so a callback registered or removed between frames takes effect at
  // once. Without one the frame has nowhere to go and is discarded, even when the cryptor is off.
  auto callback = callback_for(frame->GetSsrc());
  if (!callback) {
    report(FrameCryptionState::InternalError);
    return;
  }
  callback->OnTransformedFrame(std::move(frame));
}

// onward_ is built from the member second_, not the parameter, which has been moved from by then.
// This depends on second_ being declared before onward_ in the class.
ChainedFrameTransformer::ChainedFrameTransformer(rtc::scoped_refptr<webrtc::FrameTransformerInterface> first,
                                                 rtc::scoped_refptr<webrtc::FrameTransformerInterface> second)
    : first_(std::move(first)), second_(std::move(second)), onward_(rtc::make_ref_counted<Onward>(second_)) {}

void ChainedFrameTransformer::Transform(std::unique_ptr<webrtc::TransformableFrameInterface> frame) {
  first_->Transform(std::move(frame));
}

// The second transformer gets libwebrtc's callback before the first is connected to it. In the
// other order a frame could pass through the first and reach a second that has no callback yet.
void ChainedFrameTransformer::RegisterTransformedFrameCallback(
    rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback) {
  second_->RegisterTransformedFrameCallback(std::move(callback));
  first_->RegisterTransformedFrameCallback(onward_);
}

void ChainedFrameTransformer::RegisterTransformedFrameSinkCallback(
    rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback, uint32_t ssrc) {
  second_->RegisterTransformedFrameSinkCallback(std::move(callback), ssrc);
  first_->RegisterTransformedFrameSinkCallback(onward_, ssrc);
}

// The reverse of registration: the first is disconnected before the second loses its callback, so
// frames stop entering the second while it can still deliver.
void ChainedFrameTransformer::UnregisterTransformedFrameCallback() {
  first_->UnregisterTransformedFrameCallback();
  second_->UnregisterTransformedFrameCallback();
}

void ChainedFrameTransformer::UnregisterTransformedFrameSinkCallback(uint32_t ssrc) {
  first_->UnregisterTransformedFrameSinkCallback(ssrc);
  second_->UnregisterTransformedFrameSinkCallback(ssrc);
}

// Exactly one of sender and receiver is set by make_cryptor, and at least one must be: read_codecs
// uses the receiver whenever the sender is null.
FrameCryptor::FrameCryptor(std::shared_ptr<RtcRuntime> runtime, std::string participant_id,
                           rtc::scoped_refptr<FrameCryptorTransformer> transformer, std::shared_ptr<KeyProvider> keys,
                           rtc::scoped_refptr<webrtc::RtpSenderInterface> sender,
                           rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver)
    : runtime_(std::move(runtime)),
      participant_id_(std::move(participant_id)),
      transformer_(std::move(transformer)),
      keys_(std::move(keys)),
      sender_(std::move(sender)),
      receiver_(std::move(receiver)) {
  read_codecs();
}

// The transformer is reference counted and may outlive this object while libwebrtc still holds it.
// Clearing the observer ends its reports; frames keep flowing under the last enabled setting.
FrameCryptor::~FrameCryptor() {
  std::lock_guard guard(lock_);
  transformer_->set_observer(nullptr);
}

// Builds the table from the endpoint's current parameters, for example payload type 96 named "VP8"
// becomes 96 to Vp8. Called at construction and again on each switch-on, as the list can change
// with negotiation.
void FrameCryptor::read_codecs() {
  const auto parameters = sender_ ? sender_->GetParameters() : receiver_->GetParameters();
  std::unordered_map<uint8_t, e2ee::VideoCodec> codecs;
  for (const auto& codec : parameters.codecs)
    codecs[static_cast<uint8_t>(codec.payload_type)] = codec_named(codec.name);
  transformer_->set_codecs(std::move(codecs));
}

void FrameCryptor::set_enabled(bool enabled) {
  std::lock_guard guard(lock_);
  // Switched on after negotiation: the payload types are known by now.
  if (enabled) read_codecs();
  // Comes after read_codecs so that the first frame processed already finds the new table.
  transformer_->set_enabled(enabled);
}

void FrameCryptor::register_observer(RtcFrameCryptorObserverWrapper observer) {
  std::lock_guard guard(lock_);
  transformer_->set_observer(std::make_shared<RtcFrameCryptorObserverWrapper>(std::move(observer)));
}

// The order mirrors between the two ends. A sender encrypts first and then runs the trailer
// transformer, so that one works on the encrypted payload; a receiver runs the trailer transformer
// first and decrypts what it leaves. The chain is installed in place of the lone cryptor that
// make_cryptor attached, and with no handler or transformer that one stays.
void FrameCryptor::chain_packet_trailer(const std::shared_ptr<PacketTrailerHandler>& handler) {
  if (!handler || !handler->transformer()) return;
  rtc::scoped_refptr<webrtc::FrameTransformerInterface> cryptor(transformer_.get());
  rtc::scoped_refptr<webrtc::FrameTransformerInterface> trailer(handler->transformer().get());
  if (sender_) {
    chain_ = rtc::make_ref_counted<ChainedFrameTransformer>(cryptor, trailer);
    sender_->SetEncoderToPacketizerFrameTransformer(chain_);
  } else if (receiver_) {
    chain_ = rtc::make_ref_counted<ChainedFrameTransformer>(trailer, cryptor);
    receiver_->SetDepacketizerToDecoderFrameTransformer(chain_);
  }
}

namespace {

// Marked noreturn, so callers may dereference a result right after the check that calls this, and
// decrypt may end in it without a return. The two parts join as "Failed to encrypt data packet: no
// key at index 3".
[[noreturn]] void refuse(const char* what, const std::string& reason) {
  throw std::runtime_error(std::string(what) + reason);
}

constexpr const char* kEncryptFailed = "Failed to encrypt data packet: ";
constexpr const char* kDecryptFailed = "Failed to decrypt data packet: ";

}  // namespace

// The returned packet carries everything decrypt needs besides the key: the IV, the sealed data
// and the key index. Unlike frames, the caller chooses the index, and the IV is drawn at random
// for each packet.
EncryptedPacket DataPacketCryptor::encrypt(const std::string& participant_id, int32_t key_index,
                                           const std::vector<uint8_t>& data) {
  // The index travels in one byte: a larger one would name another key.
  if (key_index < 0 || static_cast<uint32_t>(key_index) > e2ee::max_key_index) {
    refuse(kEncryptFailed, "key index " + std::to_string(key_index) + " is out of range");
  }
  if (algorithm_ == kRefusedAlgorithm) refuse(kEncryptFailed, "unsupported algorithm");
  const auto keys = keys_->key(participant_id, static_cast<uint32_t>(key_index));
  if (!keys) refuse(kEncryptFailed, "no key at index " + std::to_string(key_index));
  EncryptedPacket packet;
  packet.iv.resize(e2ee::iv_length);
  // RAND_bytes returns 1 on success. Any other result must stop here, as the buffer would still
  // hold the zeros from resize and packets would share an IV.
  if (RAND_bytes(packet.iv.data(), static_cast<int>(packet.iv.size())) != 1) refuse(kEncryptFailed, "no random IV");
  auto sealed = e2ee::encrypt_packet(keys->encryption_key, packet.iv, data);
  if (!sealed) refuse(kEncryptFailed, "encryption error");
  packet.data = std::move(*sealed);
  packet.key_index = static_cast<uint32_t>(key_index);
  return packet;
}

// The index is unsigned here, so only the upper bound needs a test. On failure this throws and
// never returns an empty vector, which can be a valid plaintext.
std::vector<uint8_t> DataPacketCryptor::decrypt(const std::string& participant_id, const EncryptedPacket& packet) {
  if (packet.key_index > e2ee::max_key_index) {
    refuse(kDecryptFailed, "key index " + std::to_string(packet.key_index) + " is out of range");
  }
  if (algorithm_ == kRefusedAlgorithm) refuse(kDecryptFailed, "unsupported algorithm");
  const auto keys = keys_->key(participant_id, packet.key_index);
  if (!keys) refuse(kDecryptFailed, "no key at index " + std::to_string(packet.key_index));
  if (auto plain = e2ee::decrypt_packet(keys->encryption_key, packet.iv, packet.data)) return std::move(*plain);
  // A ratchet is tried on a copy: a packet that fails under every step leaves the key as it was.
  KeySet tried = *keys;
  // The same search as for frames: up to ratchet_window_size successors, each derived from the
  // last, with the provider updated only after one opens the packet.
  for (uint32_t step = 0; step < keys_->options().ratchet_window_size; ++step) {
    tried = keys_->next_in_ratchet(tried);
    if (auto plain = e2ee::decrypt_packet(tried.encryption_key, packet.iv, packet.data)) {
      keys_->keep_ratcheted(participant_id, packet.key_index, *keys, tried);
      return std::move(*plain);
    }
  }
  refuse(kDecryptFailed, "the packet does not authenticate under the participant's key");
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::frame_cryptor::ffi {

namespace {

// 1 reaches the cryptors as the refused second algorithm; every other number is AES-GCM.
uint32_t algorithm_of(uint32_t number) { return number == rtc_glue::kRefusedAlgorithm ? number : 0; }

// Returns null when the endpoint has no track, since the media kind is read from it. The
// transformer receives copies of participant_id and keys because both are moved into the
// FrameCryptor afterwards. It is attached here but starts switched off, so frames pass unchanged
// until set_enabled. The branch is if constexpr because senders and receivers have different
// setters and only the matching one would compile.
template <class Endpoint>
std::shared_ptr<rtc_glue::FrameCryptor> make_cryptor(rtc_glue::PeerConnectionFactory& factory,
                                                     std::string participant_id, uint32_t algorithm,
                                                     std::shared_ptr<rtc_glue::KeyProvider> keys,
                                                     const rtc::scoped_refptr<Endpoint>& endpoint) {
  const auto track = endpoint->track();
  if (!track) return nullptr;
  const auto kind = track->kind() == "audio" ? rtc_glue::e2ee::MediaKind::Audio : rtc_glue::e2ee::MediaKind::Video;
  constexpr bool sending = std::is_same_v<Endpoint, ::webrtc::RtpSenderInterface>;
  auto transformer = rtc::make_ref_counted<rtc_glue::FrameCryptorTransformer>(
      sending ? rtc_glue::FrameCryptorTransformer::kSend : rtc_glue::FrameCryptorTransformer::kReceive, participant_id,
      kind, algorithm_of(algorithm), keys);
  if constexpr (sending) {
    endpoint->SetEncoderToPacketizerFrameTransformer(transformer);
    return std::make_shared<rtc_glue::FrameCryptor>(factory.runtime(), std::move(participant_id), transformer,
                                                    std::move(keys), endpoint, nullptr);
  } else {
    endpoint->SetDepacketizerToDecoderFrameTransformer(transformer);
    return std::make_shared<rtc_glue::FrameCryptor>(factory.runtime(), std::move(participant_id), transformer,
                                                    std::move(keys), nullptr, endpoint);
  }
}

}  // namespace

std::shared_ptr<rtc_glue::KeyProvider> new_key_provider(rtc_glue::KeyProviderOptions options) {
  return std::make_shared<rtc_glue::KeyProvider>(std::move(options));
}

bool key_provider_set_shared_key(rtc_glue::KeyProvider& provider, uint32_t index, std::vector<uint8_t> key) {
  return provider.set_shared_key(index, key);
}

bool key_provider_set_key(rtc_glue::KeyProvider& provider, std::string participant_id, uint32_t index,
                          std::vector<uint8_t> key) {
  return provider.set_key(participant_id, index, key);
}

// An empty vector stands for the provider returning no key.
std::vector<uint8_t> key_provider_ratchet_key(rtc_glue::KeyProvider& provider, std::string participant_id,
                                              uint32_t index) {
  return provider.ratchet_key(participant_id, index).value_or(std::vector<uint8_t>{});
}

// These bytes are the magic trailer that FrameCryptorTransformer::decrypt looks for at the end of
// received frames. An empty vector turns that test off.
void key_provider_set_bytes(rtc_glue::KeyProvider& provider, std::vector<uint8_t> trailer) {
  provider.set_magic_trailer(std::move(trailer));
}

uint64_t key_provider_magic_trailer_frames(const rtc_glue::KeyProvider& provider) {
  return provider.magic_trailer_frames();
}

// The sender pointer must not be null; the result is null if the sender has no track.
std::shared_ptr<rtc_glue::FrameCryptor> new_frame_cryptor_for_rtp_sender(
    rtc_glue::PeerConnectionFactory& factory, std::string participant_id, uint32_t algorithm,
    std::shared_ptr<rtc_glue::KeyProvider> key_provider, std::shared_ptr<rtc_glue::RtpSender> sender) {
  return make_cryptor(factory, std::move(participant_id), algorithm, std::move(key_provider), sender->object);
}

std::shared_ptr<rtc_glue::FrameCryptor> new_frame_cryptor_for_rtp_receiver(
    rtc_glue::PeerConnectionFactory& factory, std::string participant_id, uint32_t algorithm,
    std::shared_ptr<rtc_glue::KeyProvider> key_provider, std::shared_ptr<rtc_glue::RtpReceiver> receiver) {
  return make_cryptor(factory, std::move(participant_id), algorithm, std::move(key_provider), receiver->object);
}

void set_enabled(rtc_glue::FrameCryptor& cryptor, bool enabled) { cryptor.set_enabled(enabled); }

void register_observer(rtc_glue::FrameCryptor& cryptor, rtc_glue::RtcFrameCryptorObserverWrapper observer) {
  cryptor.register_observer(std::move(observer));
}

void chain_packet_trailer(rtc_glue::FrameCryptor& cryptor, std::shared_ptr<rtc_glue::PacketTrailerHandler> handler) {
  cryptor.chain_packet_trailer(handler);
}

// The number goes through algorithm_of as for frame cryptors, so 1 still builds a cryptor, and the
// refusal comes as an error from each encrypt or decrypt call.
std::shared_ptr<rtc_glue::DataPacketCryptor> new_data_packet_cryptor(
    uint8_t algorithm, std::shared_ptr<rtc_glue::KeyProvider> key_provider) {
  return std::make_shared<rtc_glue::DataPacketCryptor>(algorithm_of(algorithm), std::move(key_provider));
}

// The cryptor reports failure by throwing, so the call runs inside guarded, which yields the
// Fallible passed back over the bridge.
Fallible<rtc_glue::EncryptedPacket> encrypt_data_packet(rtc_glue::DataPacketCryptor& cryptor,
                                                        std::string participant_id, int32_t key_index,
                                                        std::vector<uint8_t> data) {
  return rtc_glue::guarded([&] { return cryptor.encrypt(participant_id, key_index, data); });
}

Fallible<std::vector<uint8_t>> decrypt_data_packet(rtc_glue::DataPacketCryptor& cryptor, std::string participant_id,
                                                   rtc_glue::EncryptedPacket packet) {
  return rtc_glue::guarded([&] { return cryptor.decrypt(participant_id, packet); });
}

}  // namespace quorin::rtc_bridge::frame_cryptor::ffi
