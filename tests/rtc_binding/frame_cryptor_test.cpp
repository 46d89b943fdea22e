// End-to-end encryption through the binding: Opus and pre-encoded H.264 between two connections of
// one process, the trailer chained behind the cryptor, and data packets with their refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "rtc_binding/audio_source.h"
#include "rtc_binding/frame_cryptor.h"
#include "rtc_binding/packet_trailer.h"
#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/rtp_transceiver.h"
#include "rtc_binding/stats_request.h"
#include "rtc_binding/video_source.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/rtc_glue/h264_publisher.h"
#include "tests/support/tone_feeder.h"

namespace {

namespace rb = quorin::rtc_binding;
namespace fc = rb::frame_cryptor;
namespace pc = rb::peer_connection;
namespace vs = rb::video_source;
using rtc_test::Peer;
using rtc_test::Recorder;
using State = rb::FrameCryptionState;

// Providers made in separate calls agree only because they all hold these same 32 bytes.
const std::vector<uint8_t> kKey(32, 0x5a);

// Each call makes a separate provider, so ratcheting one leaves the others at the starting key.
// The key goes in at index 0 alone, which is why the tests below can use 5, 7 and 9 as indices
// without a key. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
rb::KeyProvider provider_with(const std::vector<uint8_t>& key) {
  auto provider = fc::new_key_provider({});
  EXPECT_TRUE(fc::set_shared_key(provider, 0, key));
  return provider;
}

// What the far end decoded so far, by kind.
struct Decoded {
  uint64_t audio_samples = 0;
  uint32_t video_frames = 0;
};
// Blocks until one stats report is ready and sums it over the inbound streams. Every call starts
// from zero because the counters in a report are already running totals. A failed report gives
// zeros, so the polling loop below simply goes round again.
Decoded decoded(Peer& peer) {
  Decoded seen;
  auto report = pc::get_stats(peer.pc).get();
  if (!report) return seen;
  for (const auto& entry : *report) {
    // Report entries are variants, and get_if gives null for the ones that are not inbound
    // streams.
    const auto* in = std::get_if<rb::InboundRtpStats>(&entry);
    if (!in) continue;
    if (in->stream.kind == "audio") seen.audio_samples += in->inbound.total_samples_received;
    if (in->stream.kind == "video") seen.video_frames += in->inbound.frames_decoded;
  }
  return seen;
}

// The sending half is built before negotiation and the receiving half after it, because the
// receivers come only with the track events. Both halves name the participant "alice" and use
// providers with equal keys.
TEST(FrameCryptors, OpusAndH264EncryptedAtOneEndDecryptAtTheOther) {
  auto factory = rb::peer_connection_factory::create_peer_connection_factory(false, false);
  Peer offerer, answerer;
  offerer.pc = *rb::peer_connection_factory::create_peer_connection(factory, rtc_test::loopback_configuration());
  answerer.pc = *rb::peer_connection_factory::create_peer_connection(factory, rtc_test::loopback_configuration());
  rtc_test::record_events(offerer);
  rtc_test::record_events(answerer);

  auto mic = *rb::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto audio = pc::add_transceiver(
      offerer.pc, rb::RtcMediaTrack{rb::peer_connection_factory::create_audio_track(factory, "mic", mic)},
      {rb::RtpTransceiverDirection::SendOnly, {"v"}, {}});
  ASSERT_TRUE(audio);
  auto screen = vs::new_video_track_source({320, 240});
  auto video = pc::add_transceiver(
      offerer.pc, rb::RtcMediaTrack{rb::peer_connection_factory::create_video_track(factory, "screen:1", screen)},
      {rb::RtpTransceiverDirection::SendOnly, {"v"}, {}});
  ASSERT_TRUE(video);
  // The frames are H.264 made outside the connection, so the transceiver is narrowed to that codec
  // before the offer is created.
  ASSERT_TRUE(rb::rtp_transceiver::set_codec_preferences(*video, rtc_test::packetized_h264(factory)));
  auto video_sender = rb::rtp_transceiver::sender(*video);
  rb::rtp_sender::set_video_encoder_backend(video_sender, rb::VideoEncoderBackend::Preencoded);

  // Each end has its own provider holding the same key.
  const auto sending_keys = provider_with(kKey);
  // Declared before the cryptors, so it is destroyed after them; their handlers hold it by
  // reference.
  Recorder<State> sent_states;
  std::vector<rb::FrameCryptor> senders;
  // Audio first, video second: the trailer is chained to senders.back() below, which has to be the
  // video cryptor.
  for (auto* transceiver : {&*audio, &*video}) {
    senders.push_back(fc::new_frame_cryptor_for_rtp_sender(factory, "alice", rb::EncryptionAlgorithm::AesGcm,
                                                           sending_keys, rb::rtp_transceiver::sender(*transceiver)));
    fc::on_state_change(senders.back(), [&](const std::string&, State s) { sent_states.push(s); });
  }
  // The trailer goes on after encryption and stays readable to the room.
  auto trailer = rb::packet_trailer::new_packet_trailer_handler_for_sender(factory, video_sender);
  // The sending handler is attached in two places, to the source whose frames it serves and to the
  // cryptor it runs behind.
  vs::set_packet_trailer_handler(screen, trailer);
  fc::chain_packet_trailer(senders.back(), trailer);
  // Encryption is switched on once the state handlers and the trailer chain are in place, and
  // before any media can flow.
  for (const auto& cryptor : senders) fc::set_enabled(cryptor, true);

  ASSERT_TRUE(rtc_test::negotiate(offerer, answerer));
  // One track event for each of the two transceivers; the loop below would miss a receiver if it
  // ran earlier.
  ASSERT_TRUE(answerer.tracks.wait_count(2));
  const auto receiving_keys = provider_with(kKey);
  Recorder<State> received_states;
  Recorder<rb::FrameTiming> carried;
  std::vector<rb::FrameCryptor> receivers;
  // Gets an entry for the video track only, so its back() matches receivers.back() just when the
  // arriving track is video.
  std::vector<rb::PacketTrailerHandler> stripping;
  for (const auto& arrived : answerer.tracks.items()) {
    receivers.push_back(fc::new_frame_cryptor_for_rtp_receiver(factory, "alice", rb::EncryptionAlgorithm::AesGcm,
                                                               receiving_keys, arrived.receiver));
    // The handler is given the participant name that the cryptor was created with.
    fc::on_state_change(receivers.back(), [&](const std::string& who, State s) {
      EXPECT_EQ(who, "alice");
      received_states.push(s);
    });
    if (std::holds_alternative<rb::RtcVideoTrack>(arrived.track)) {
      stripping.push_back(rb::packet_trailer::new_packet_trailer_handler_for_receiver(factory, arrived.receiver));
      rb::packet_trailer::set_subscribe_timing_observer(
          stripping.back(), std::make_shared<std::function<void(const rb::FrameTiming&)>>(
                                [&](const rb::FrameTiming& timing) { carried.push(timing); }));
      // Mirrors the sending side: the trailer handler and the cryptor being linked belong to the
      // same receiver.
      fc::chain_packet_trailer(receivers.back(), stripping.back());
    }
    fc::set_enabled(receivers.back(), true);
  }

  test_support::ToneFeeder tone(mic);
  rtc_glue_test::H264Publisher h264(320, 240, 300'000);
  ASSERT_TRUE(h264.ready());
  // Incremented before use, so the first frame carries id 1 and the metadata value 1001. Id 0 is
  // never sent, which lets the check at the end read 0 as "no id".
  uint32_t frame_id = 0;
  // The stream has to begin with a key frame, since nothing can be decoded without one. The flag
  // is cleared only when the publisher returns a unit, so a request survives a round that produces
  // nothing.
  bool key_next = true;
  Decoded seen;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < until) {
    // The receiving side can ask for a fresh key frame at any time, for example when it could not
    // use the first one.
    if (vs::take_keyframe_request(screen)) key_next = true;
    if (auto unit = h264.next(key_next)) {
      key_next = false;
      ++frame_id;
      vs::capture_frame(screen, {rb::FrameMetadata{1000 + frame_id, frame_id, std::nullopt}, unit->bytes, 0, 320, 240,
                                 !unit->key, rb::EncodedVideoCodec::H264});
    }
    seen = decoded(answerer);
    // 9600 samples are 200 ms at the source's 48000 Hz. Both kinds must get through, so audio
    // alone does not end the loop.
    if (seen.audio_samples > 9600 && seen.video_frames >= 10) break;
    // Paces the capture at roughly 30 frames a second; the stats call in each round adds to that.
    std::this_thread::sleep_for(33ms);
  }
  EXPECT_GT(seen.audio_samples, 9600U);
  EXPECT_GE(seen.video_frames, 10U);
  // An exact comparison: a repeated Ok or a passing error state would make the list differ.
  EXPECT_EQ(sent_states.items(), (std::vector<State>{State::Ok, State::Ok})) << "each sender reports once";
  EXPECT_EQ(received_states.items(), (std::vector<State>{State::Ok, State::Ok}));
  // Timings arrive through a callback, so this waits for one with a real id instead of looking
  // once.
  EXPECT_TRUE(carried.wait_for([](const auto& timings) {
    return std::ranges::any_of(timings, [](const auto& t) { return t.frame_id.value_or(0) > 0; });
  })) << "the trailer was read before decryption";
  // As a share's stop does: the source lets go of the handler that holds its sender.
  vs::clear_packet_trailer_handler(screen);
}

// The two cryptors have separate providers, so the round trip depends on equal key bytes and on
// what the packet itself carries: its data, iv and key index.
TEST(DataPacketCryptors, PacketsRoundTripAndFailuresSayWhy) {
  const auto keys = provider_with(kKey);
  auto cryptor = fc::new_data_packet_cryptor(rb::EncryptionAlgorithm::AesGcm, keys);
  const std::vector<uint8_t> data{'h', 'i', 0, 1, 2};
  auto packet = fc::encrypt_data_packet(cryptor, "alice", 0, data);
  ASSERT_TRUE(packet) << packet.error();
  // AES-GCM's usual nonce of 96 bits.
  EXPECT_EQ(packet->iv.size(), 12U);
  EXPECT_EQ(packet->key_index, 0U);
  EXPECT_NE(packet->data, data);
  auto far = fc::new_data_packet_cryptor(rb::EncryptionAlgorithm::AesGcm, provider_with(kKey));
  EXPECT_EQ(fc::decrypt_data_packet(far, "alice", *packet), data);

  struct Refusal {
    const char* what;
    std::expected<std::vector<uint8_t>, std::string> got;
    std::string text;
  };
  // Changes nothing but the index, so a refusal can come only from the index.
  auto at = [&](uint32_t index) {
    rb::EncryptedPacket moved = *packet;
    moved.key_index = index;
    return fc::decrypt_data_packet(far, "alice", moved);
  };
  // The first byte is inverted in a copy; GCM's tag no longer matches, while the original packet
  // stays usable for the other rows.
  auto garbled = *packet;
  garbled.data[0] ^= 0xff;
  // Reduces the encryption result to its bytes, giving it the type decryption returns, so that one
  // table holds both directions.
  const auto encrypt_refusal = [&](uint32_t index) {
    auto got = fc::encrypt_data_packet(cryptor, "alice", index, data);
    return got ? std::expected<std::vector<uint8_t>, std::string>(got->data) : std::unexpected(got.error());
  };
  // All calls run while the table is built. Index 256 matters because cut down to one byte it
  // would become 0, which does hold a key; 257 would become 1. The largest unsigned value,
  // 4294967295, is reported as 2147483647, the top of the signed range.
  const std::vector<Refusal> refusals{
      {"no key at that index", encrypt_refusal(5),
       "Encryption failed: Failed to encrypt data packet: no key at index 5"},
      {"an index past one byte names no key", encrypt_refusal(256),
       "Encryption failed: Failed to encrypt data packet: key index 256 is out of range"},
      {"nor does one past the signed range", encrypt_refusal(4294967295U),
       "Encryption failed: Failed to encrypt data packet: key index 2147483647 is out of range"},
      {"a received index past one byte", at(257),
       "Decryption failed: Failed to decrypt data packet: key index 257 is out of range"},
      {"a received index without a key", at(9), "Decryption failed: Failed to decrypt data packet: no key at index 9"},
      {"a packet that does not authenticate", fc::decrypt_data_packet(far, "alice", garbled),
       "Decryption failed: Failed to decrypt data packet: the packet does not authenticate under the participant's "
       "key"},
      {"the refused algorithm",
       fc::decrypt_data_packet(fc::new_data_packet_cryptor(static_cast<rb::EncryptionAlgorithm>(1), keys), "alice",
                               *packet),
       "Decryption failed: Failed to decrypt data packet: unsupported algorithm"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    // Ends the test before error() is called on a result that holds a value, which is undefined.
    ASSERT_FALSE(r.got);
    EXPECT_EQ(r.got.error(), r.text);
  }
}

// Decrypting may ratchet, but only a ratchet that reads the packet is kept: garbage leaves the key
// as it was, while a packet from a ratcheted sender moves the receiver on.
TEST(DataPacketCryptors, GarbageLeavesTheKeyAsItWas) {
  const auto receiving = provider_with(kKey);
  auto far = fc::new_data_packet_cryptor(rb::EncryptionAlgorithm::AesGcm, receiving);
  // Stands for a sender that never ratchets; its provider stays at the starting key throughout.
  auto same = fc::new_data_packet_cryptor(rb::EncryptionAlgorithm::AesGcm, provider_with(kKey));
  const std::vector<uint8_t> data{1, 2, 3};
  // Five different bodies of 40 bytes, all at index 0. That index has a key, so each one is
  // refused for its content and not for a missing key.
  for (int i = 0; i < 5; ++i) {
    rb::EncryptedPacket garbage{std::vector<uint8_t>(40, static_cast<uint8_t>(i)), std::vector<uint8_t>(12, 7), 0};
    EXPECT_FALSE(fc::decrypt_data_packet(far, "alice", garbage));
  }
  EXPECT_EQ(fc::decrypt_data_packet(far, "alice", *fc::encrypt_data_packet(same, "alice", 0, data)), data);

  const auto ratcheted_keys = provider_with(kKey);
  // Only the sender's provider is ratcheted here. The receiver is told nothing and has to find the
  // new key from the packet that follows.
  EXPECT_FALSE(fc::ratchet_key(ratcheted_keys, "alice", 0).empty());
  auto ratcheted = fc::new_data_packet_cryptor(rb::EncryptionAlgorithm::AesGcm, ratcheted_keys);
  EXPECT_EQ(fc::decrypt_data_packet(far, "alice", *fc::encrypt_data_packet(ratcheted, "alice", 0, data)), data);
  // Ratcheting runs one way: the earlier key cannot be worked out from the later one, so the
  // sender that stayed behind is no longer readable.
  EXPECT_FALSE(fc::decrypt_data_packet(far, "alice", *fc::encrypt_data_packet(same, "alice", 0, data)))
      << "the receiver moved on with the sender";
  EXPECT_TRUE(fc::ratchet_key(ratcheted_keys, "alice", 7).empty()) << "no key there to ratchet";
}

TEST(FrameCryptors, StateNumbersOutsideTheTableAreFatal) {
  // One number from the table, then one past it on either side; an unknown number throws instead
  // of being turned into some state.
  EXPECT_EQ(fc::state_from_glue(5), State::KeyRatcheted);
  EXPECT_THROW(fc::state_from_glue(7), rb::native::FatalError);
  EXPECT_THROW(fc::state_from_glue(-1), rb::native::FatalError);
}

}  // namespace
