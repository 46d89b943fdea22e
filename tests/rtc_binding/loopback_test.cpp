// End to end through the binding API: negotiation, Opus audio from a self-fed source, a data
// channel both ways, and the order in which connection events reach their handlers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "rtc_binding/audio_source.h"
#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/rtp_transceiver.h"
#include "rtc_binding/stats_request.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/support/tone_feeder.h"

namespace {

using namespace rtc_test;
namespace pc = quorin::rtc_binding::peer_connection;

// The generated comparison covers the text or binary flag too, so a message with the right bytes
// but the wrong kind counts as different.
struct Message {
  std::vector<uint8_t> bytes;
  bool binary;
  bool operator==(const Message&) const = default;
};

// Keeps the order and cuts the prefix: for "ice", the event "ice:2" gives "2". Because the colon
// is part of the match, events without a number, such as "track", are never picked up.
std::vector<std::string> of_kind(const std::vector<std::string>& events, const std::string& kind) {
  std::vector<std::string> result;
  for (const auto& event : events) {
    if (event.starts_with(kind + ":")) result.push_back(event.substr(kind.size() + 1));
  }
  return result;
}

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Sets up media and handlers, negotiates, exchanges messages, polls the stats, and then closes
// both ends. The event lists are judged only after closing, as the closed states belong to the
// expected sequences.
TEST(Loopback, AudioAndDataChannelFlowBothWaysWithEventsInOrder) {
  auto factory = quorin::rtc_binding::peer_connection_factory::create_peer_connection_factory(false, true);
  Peer offerer, answerer;
  offerer.pc = *quorin::rtc_binding::peer_connection_factory::create_peer_connection(factory, loopback_configuration());
  answerer.pc =
      *quorin::rtc_binding::peer_connection_factory::create_peer_connection(factory, loopback_configuration());
  record_events(offerer);
  record_events(answerer);

  auto source = quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  ASSERT_TRUE(source);
  auto track = quorin::rtc_binding::peer_connection_factory::create_audio_track(factory, "mic", *source);
  // The stream id "voice" travels in the offer and is looked for on the answerer's track event.
  auto transceiver =
      pc::add_transceiver(offerer.pc, track, {quorin::rtc_binding::RtpTransceiverDirection::SendRecv, {"voice"}, {}});
  ASSERT_TRUE(transceiver) << quorin::rtc_binding::display(transceiver.error());
  // Created before the offer, so the data section is negotiated together with the audio.
  auto channel = pc::create_data_channel(offerer.pc, "chat", {});
  ASSERT_TRUE(channel) << quorin::rtc_binding::display(channel.error());

  Recorder<Message> at_answerer, at_offerer;
  quorin::rtc_binding::data_channel::on_message(*channel, [&](const quorin::rtc_binding::DataBuffer& buffer) {
    // The bytes are copied out of the buffer, which the handler receives only by reference.
    at_offerer.push({{buffer.data.begin(), buffer.data.end()}, buffer.binary});
  });
  Recorder<quorin::rtc_binding::DataState> offerer_channel_states;
  quorin::rtc_binding::data_channel::on_state_change(
      *channel, [&](quorin::rtc_binding::DataState state) { offerer_channel_states.push(state); });

  test_support::ToneFeeder tone(*source);
  ASSERT_TRUE(negotiate(offerer, answerer));

  // The remote audio track arrives with the offerer's stream id.
  ASSERT_TRUE(answerer.tracks.wait_count(1));
  auto event = answerer.tracks.items().front();
  ASSERT_TRUE(std::holds_alternative<quorin::rtc_binding::RtcAudioTrack>(event.track));
  ASSERT_EQ(event.streams.size(), 1u);
  EXPECT_EQ(quorin::rtc_binding::media_stream::id(event.streams[0]), "voice");
  EXPECT_EQ(quorin::rtc_binding::media_stream_track::state(event.track), quorin::rtc_binding::TrackState::Live);

  // The answerer's side of the channel.
  ASSERT_TRUE(answerer.channels.wait_count(1));
  // The answerer does not create this channel; it takes the one its data channel event delivered.
  auto remote_channel = answerer.channels.items().front();
  EXPECT_EQ(quorin::rtc_binding::data_channel::label(remote_channel), "chat");
  // Installed before the first message is sent, so none can arrive without a handler.
  quorin::rtc_binding::data_channel::on_message(remote_channel, [&](const quorin::rtc_binding::DataBuffer& buffer) {
    at_answerer.push({{buffer.data.begin(), buffer.data.end()}, buffer.binary});
  });
  // Looks at the latest state, so an earlier connecting state does not matter and an open one
  // already recorded is accepted at once.
  ASSERT_TRUE(offerer_channel_states.wait_for(
      [](const auto& s) { return !s.empty() && s.back() == quorin::rtc_binding::DataState::Open; }));
  ASSERT_TRUE(at_answerer.wait_for([](const auto&) { return true; }));
  // No state handler is set on this side, so its state is polled, 200 times 10 ms or about two
  // seconds at most.
  for (int i = 0;
       i < 200 && quorin::rtc_binding::data_channel::state(remote_channel) != quorin::rtc_binding::DataState::Open;
       ++i) {
    std::this_thread::sleep_for(10ms);
  }

  // Non-ASCII text, binary with zero bytes inside, an empty message, quotes and braces, and 4000
  // bytes at once. The empty one must arrive as a message of its own, or the count of five is not
  // reached.
  const std::vector<Message> outgoing = {
      {bytes_of("привет"), false},          {{0x00, 0xff, 0x10, 0x00, 0x7f}, true},   {bytes_of(""), false},
      {bytes_of("third {\"x\":1}"), false}, {std::vector<uint8_t>(4000, 0xab), true},
  };
  // Both ends send within the same round, so traffic crosses in the two directions.
  for (const auto& message : outgoing) {
    ASSERT_TRUE(quorin::rtc_binding::data_channel::send(*channel, message.bytes, message.binary));
    ASSERT_TRUE(quorin::rtc_binding::data_channel::send(remote_channel, message.bytes, message.binary));
  }
  ASSERT_TRUE(at_answerer.wait_count(outgoing.size()));
  ASSERT_TRUE(at_offerer.wait_count(outgoing.size()));
  // The wait accepts more than five messages; the comparison also rules out extra, reordered or
  // altered ones.
  EXPECT_EQ(at_answerer.items(), outgoing);
  EXPECT_EQ(at_offerer.items(), outgoing);

  // Opus packets of the tone reach the answerer, and the device pulls them through playout.
  bool audio_received = false;
  bool played_out = false;
  // Up to 50 rounds of 100 ms, about five seconds, ending early once both flags hold.
  for (int attempt = 0; attempt < 50 && !(audio_received && played_out); ++attempt) {
    std::this_thread::sleep_for(100ms);
    auto report = pc::get_stats(answerer.pc).get();
    ASSERT_TRUE(report) << report.error().message;
    for (const auto& entry : *report) {
      const auto* in = std::get_if<quorin::rtc_binding::InboundRtpStats>(&entry);
      // Streams with 20 packets or fewer are passed over, so neither flag is set by the first few
      // packets alone.
      if (!in || in->stream.kind != "audio" || in->received.packets_received <= 20) continue;
      audio_received = true;
      // 4800 samples are 100 ms at 48000 Hz. The counter is judged apart from the packets because
      // packets can arrive without anything pulling the sound out.
      played_out = in->inbound.total_samples_received > 4800;
      for (const auto& other : *report) {
        const auto* codec = std::get_if<quorin::rtc_binding::CodecStats>(&other);
        // A stream names its codec by id, and the matching entry is another item of the same
        // report.
        if (codec && codec->rtc.id == in->stream.codec_id) {
          EXPECT_EQ(codec->codec.mime_type, "audio/opus");
        }
      }
    }
  }
  EXPECT_TRUE(audio_received);
  EXPECT_TRUE(played_out);
  EXPECT_FALSE(tone.failed());

  // Closed explicitly, before the lists are copied, so that the final "5" is already recorded.
  pc::close(offerer.pc);
  pc::close(answerer.pc);

  // Each kind of event in order, per side (libwebrtc's numbering of the states); the ICE
  // connection state gets no event for closing.
  struct Sequence {
    const char* kind;
    std::vector<std::string> offerer;
    std::vector<std::string> answerer;
  };
  // For signaling, 1 is a local offer, 3 a remote offer, 0 stable and 5 closed. The offerer
  // therefore goes 1, 0, 5 and the answerer 3, 0, 5. For the connection, 1 is connecting, 2
  // connected and 5 closed; for gathering, 1 is running and 2 complete.
  const Sequence sequences[] = {
      {"signaling", {"1", "0", "5"}, {"3", "0", "5"}},
      {"gathering", {"1", "2"}, {"1", "2"}},
      {"connection", {"1", "2", "5"}, {"1", "2", "5"}},
  };
  const auto offerer_events = offerer.events.items();
  const auto answerer_events = answerer.events.items();
  for (const auto& row : sequences) {
    EXPECT_EQ(of_kind(offerer_events, row.kind), row.offerer) << row.kind;
    EXPECT_EQ(of_kind(answerer_events, row.kind), row.answerer) << row.kind;
  }
  for (const auto* events : {&offerer_events, &answerer_events}) {
    const auto ice = of_kind(*events, "ice");
    ASSERT_GE(ice.size(), 2u);
    // Only checking and connected are compared, since a side may go on to report completed.
    EXPECT_EQ(std::vector<std::string>(ice.begin(), ice.begin() + 2), (std::vector<std::string>{"1", "2"}));
  }
  // Events of different kinds that must come one after the other.
  struct Before {
    bool at_offerer;
    const char* first;
    const char* then;
  };
  // These pairs cut across kinds, which the sequences above cannot show. For the answerer, the
  // track comes from applying the offer, so it lies between signaling 3 and the return to stable.
  const Before orderings[] = {
      {true, "negotiation", "signaling:1"}, {true, "signaling:1", "gathering:1"}, {true, "ice:2", "connection:2"},
      {false, "signaling:3", "track"},      {false, "track", "signaling:0"},      {false, "ice:2", "connection:2"},
      {false, "ice:2", "datachannel"},
  };
  for (const auto& row : orderings) {
    const auto& events = row.at_offerer ? offerer_events : answerer_events;
    // Finds the first occurrence of each event.
    const auto first = std::find(events.begin(), events.end(), row.first);
    const auto then = std::find(events.begin(), events.end(), row.then);
    ASSERT_NE(first, events.end()) << row.first;
    // Needed before the comparison: a missing second event would give end(), and every found event
    // would count as coming before it.
    ASSERT_NE(then, events.end()) << row.then;
    EXPECT_LT(first, then) << row.first << " before " << row.then;
  }
}

}  // namespace
