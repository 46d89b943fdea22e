// Interop with a real browser: a native peer connection negotiates Opus audio and a data channel
// with Chromium (driven by browser_peer.mjs through a local signalling page) and exchanges messages.
#include <gtest/gtest.h>

#include <filesystem>
#include "base/json.h"
#include <optional>
#include <thread>

#include "rtc_binding/audio_source.h"
#include "rtc_binding/rtp_parameters.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/support/child_process.h"
#include "tests/support/tone_feeder.h"

namespace {

using namespace rtc_test;
using nlohmann::json;
namespace pc = quorin::rtc_binding::peer_connection;
namespace jsep = quorin::rtc_binding::jsep;

// A child process spoken to in JSON lines over its stdin and stdout.
class LineChild {
 public:
  explicit LineChild(std::vector<std::string> argv) : process_(std::move(argv), true) {}
  void send(const json& message) { process_.write_line(message.dump()); }
  // The next line within the timeout, if any.
  std::optional<json> receive(std::chrono::milliseconds timeout) {
    // A timeout becomes nullopt, but a line that is not valid JSON makes json::parse throw, so the
    // child must print nothing except JSON on its stdout.
    auto line = process_.read_line(timeout);
    if (!line) return std::nullopt;
    return json::parse(*line);
  }

 private:
  test_support::ChildProcess process_;
};

// The defaulted equality compares the payload and the text/binary flag together, so the same bytes
// delivered with the wrong flag count as a mismatch.
struct Received {
  std::vector<uint8_t> bytes;
  bool binary;
  bool operator==(const Received&) const = default;
};

TEST(BrowserInterop, NegotiatesOpusAndADataChannelWithChromium) {
  const std::filesystem::path source_dir = QUORIN_TEST_SOURCE_DIR;
  const auto web = source_dir / "web";
  if (!std::filesystem::exists("/usr/bin/chromium") || !std::filesystem::exists(web / "node_modules/playwright-core")) {
    GTEST_SKIP() << "Chromium or playwright-core is not installed";
  }
  // The script gets the web directory as its argument. Both paths derive from the source
  // directory, so the working directory of the test does not matter.
  LineChild browser({"node", (source_dir / "tests/rtc_binding/browser_peer.mjs").string(), web.string()});
  auto ready = browser.receive(60s);
  ASSERT_TRUE(ready && (*ready)["type"] == "ready") << (ready ? ready->dump() : "no answer");

  auto factory = quorin::rtc_binding::peer_connection_factory::create_peer_connection_factory(false, true);
  // Declared ahead of the peer and the channel because the message handler captures it by
  // reference. Locals are destroyed in reverse order, so the recorder is still alive while those
  // two go away.
  Recorder<Received> received;
  Peer native;
  native.pc = *quorin::rtc_binding::peer_connection_factory::create_peer_connection(factory, loopback_configuration());
  record_events(native);
  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 0);
  auto track = quorin::rtc_binding::peer_connection_factory::create_audio_track(factory, "mic", source);
  ASSERT_TRUE(
      pc::add_transceiver(native.pc, track, {quorin::rtc_binding::RtpTransceiverDirection::SendRecv, {"voice"}, {}}));
  // The channel has to exist before the offer is created: that is what puts a data section into
  // the SDP, and without it a second negotiation would be needed.
  auto channel = *pc::create_data_channel(native.pc, "chat", {});
  quorin::rtc_binding::data_channel::on_message(channel, [&](const quorin::rtc_binding::DataBuffer& buffer) {
    received.push({{buffer.data.begin(), buffer.data.end()}, buffer.binary});
  });

  // Direct mode: the feeder keeps the 10 ms clock itself.
  std::optional<test_support::ToneFeeder> tone(std::in_place, source);

  // Offer-to-receive false would turn the audio transceiver send-only in libwebrtc.
  auto offer = pc::create_offer(native.pc, {.offer_to_receive_audio = true}).get();
  ASSERT_TRUE(offer);
  // The text is taken now because the next statement moves the description away.
  const auto offer_sdp = jsep::session_description_to_string(*offer);
  ASSERT_TRUE(pc::set_local_description(native.pc, std::move(*offer)).get());
  browser.send({{"type", "offer"}, {"sdp", offer_sdp}});

  bool answered = false, browser_connected = false, browser_track = false;
  std::vector<json> browser_messages;
  size_t sent_candidates = 0;
  bool native_sent = false;
  const std::vector<uint8_t> text = {0xd0, 0xbf, 0xd1, 0x80, 0xd0, 0xb8, 0x20, 0x21};  // "при !"
  const std::vector<uint8_t> binary = {0x00, 0x01, 0xfe, 0xff, 0x00};
  // One deadline covers the whole exchange. When it passes, the loop simply ends and the
  // expectations after it report which part did not happen.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    // Candidates gathered before the answer stay in the recorder until it has been applied. The
    // index remembers how many have gone out: with three gathered and two sent, the next pass
    // sends just the third. It lives outside the loop so that no candidate is repeated.
    if (answered) {
      auto gathered = native.candidates.items();
      for (; sent_candidates < gathered.size(); ++sent_candidates) {
        const auto& c = gathered[sent_candidates];
        browser.send({{"type", "candidate"}, {"candidate", c.sdp}, {"mid", c.mid}, {"index", c.mline_index}});
      }
    }
    // The channel state is polled rather than awaited. The flag makes this a single send of the
    // text message followed by the binary one, an order the comparisons after the loop depend on.
    if (!native_sent && quorin::rtc_binding::data_channel::state(channel) == quorin::rtc_binding::DataState::Open) {
      ASSERT_TRUE(quorin::rtc_binding::data_channel::send(channel, text, false));
      ASSERT_TRUE(quorin::rtc_binding::data_channel::send(channel, binary, true));
      native_sent = true;
    }
    // Three received messages are the browser's greeting and two echoes; two browser messages are
    // its own reports of what we sent. Both sides must be done before the loop may stop early.
    if (native_sent && browser_connected && received.items().size() >= 3 && browser_messages.size() >= 2) break;
    // The short timeout keeps the loop turning while the browser is silent, so new candidates and
    // the opening of the channel are noticed within about 20 ms.
    auto message = browser.receive(20ms);
    if (!message) continue;
    const auto type = (*message)["type"].get<std::string>();
    if (type == "answer") {
      auto answer =
          jsep::create_session_description(quorin::rtc_binding::SdpType::Answer, (*message)["sdp"].get<std::string>());
      ASSERT_TRUE(answer) << quorin::rtc_binding::display(answer.error());
      // Waiting for the result here means the remote description is in place before a later
      // candidate message is handled, as candidates cannot be added without one.
      auto applied = pc::set_remote_description(native.pc, std::move(*answer)).get();
      ASSERT_TRUE(applied) << quorin::rtc_binding::display(applied.error());
      answered = true;
    } else if (type == "candidate") {
      auto candidate =
          jsep::create_ice_candidate_checked((*message)["mid"].get<std::string>(), (*message)["index"].get<int32_t>(),
                                             (*message)["candidate"].get<std::string>());
      ASSERT_TRUE(candidate) << quorin::rtc_binding::display(candidate.error());
      // Chromium hides its host addresses behind mDNS names, which libwebrtc may not resolve;
      // the connection then forms through peer-reflexive candidates.
      (void)pc::add_ice_candidate(native.pc, std::move(*candidate)).get();
    } else if (type == "state") {
      // Once seen, the connected state is remembered. A later state message cannot clear it.
      browser_connected = browser_connected || (*message)["state"] == "connected";
    } else if (type == "track") {
      browser_track = (*message)["kind"] == "audio";
    } else if (type == "message") {
      browser_messages.push_back(*message);
    } else if (type == "error") {
      ADD_FAILURE() << message->dump();
    }
  }
  EXPECT_TRUE(browser_connected);
  EXPECT_EQ(pc::connection_state(native.pc), quorin::rtc_binding::PeerConnectionState::Connected);
  EXPECT_TRUE(browser_track);

  // Chromium's greeting, then our two messages echoed back byte for byte.
  ASSERT_TRUE(received.wait_count(3, 5s));
  // A snapshot of the recorder, compared by position: index 0 is the greeting and the echoes
  // follow in sending order.
  const auto from_browser = received.items();
  const std::string greeting = "hello from chromium";
  EXPECT_EQ(from_browser[0], (Received{{greeting.begin(), greeting.end()}, false}));
  EXPECT_EQ(from_browser[1], (Received{text, false}));
  EXPECT_EQ(from_browser[2], (Received{binary, true}));
  ASSERT_EQ(browser_messages.size(), 2u);
  EXPECT_EQ(browser_messages[0]["text"], "при !");
  // The browser reports the binary payload as a JSON array of numbers, which is turned back into
  // bytes here. The zero bytes at both ends show that nothing was cut at a terminator.
  EXPECT_EQ(browser_messages[1]["bytes"].get<std::vector<uint8_t>>(), binary);

  // Opus from the native source reaches Chromium, and Chromium's audio track reached us.
  int64_t packets = 0;
  // Audio builds up over time, so the counter is asked for repeatedly, up to 30 times with a 100
  // ms pause, until it reaches 20 packets.
  for (int attempt = 0; attempt < 30 && packets < 20; ++attempt) {
    browser.send({{"type", "stats"}});
    // Other messages may still be waiting ahead of the reply. They are read and dropped until the
    // stats arrive or two seconds pass without a line.
    for (auto reply = browser.receive(2s); reply; reply = browser.receive(2s)) {
      if ((*reply)["type"] == "stats") {
        packets = (*reply)["audioPacketsReceived"].get<int64_t>();
        break;
      }
    }
    if (packets < 20) std::this_thread::sleep_for(100ms);
  }
  EXPECT_GE(packets, 20);
  const auto local = pc::local_description(native.pc);
  ASSERT_TRUE(local);
  // Opus is written in SDP as 48000 Hz with two channels whatever is really sent, so this text is
  // right even though the source is mono.
  EXPECT_NE(jsep::session_description_to_string(*local).find("opus/48000/2"), std::string::npos);
  ASSERT_TRUE(native.tracks.wait_count(1, 5s));
  EXPECT_TRUE(std::holds_alternative<quorin::rtc_binding::RtcAudioTrack>(native.tracks.items().front().track));

  // The feeder is destroyed before the connection closes, and the browser is told to quit last.
  tone.reset();
  pc::close(native.pc);
  browser.send({{"type", "quit"}});
}

}  // namespace
