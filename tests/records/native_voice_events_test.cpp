#include "records/native_voice_events.h"

#include <limits>

#include <gtest/gtest.h>

namespace quorin::records {
namespace {

using namespace voice_event;

TEST(NativeVoiceEventWrite, EnvelopeThenTheKindsFieldsInOrder) {
  const auto nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<NativeVoiceEvent, const char*> cases[] = {
      {{3, 7, Ended{}}, R"({"session":3,"sequence":7,"вид":"ended"})"},
      {{kMaxPageInteger, kMaxPageInteger, Reconnecting{}},
       R"({"session":9007199254740991,"sequence":9007199254740991,"вид":"reconnecting"})"},
      {{1, 1, Speakers{}}, R"({"session":1,"sequence":1,"вид":"speakers","identities":[]})"},
      {{1, 2, Speakers{{"a", "б"}}}, R"({"session":1,"sequence":2,"вид":"speakers","identities":["a","б"]})"},
      {{1, 3, ParticipantJoined{"u1"}}, R"({"session":1,"sequence":3,"вид":"participant-joined","identity":"u1"})"},
      {{1, 4, ParticipantLeft{"u1"}}, R"({"session":1,"sequence":4,"вид":"participant-left","identity":"u1"})"},
      {{1, 5, MicMuted{true, MuteSource::watchdog}},
       R"({"session":1,"sequence":5,"вид":"mic-muted","muted":true,"by":"watchdog"})"},
      {{1, 6, Reconnected{}}, R"({"session":1,"sequence":6,"вид":"reconnected"})"},
      {{1, 7, Disconnected{"ServerShutdown"}},
       R"({"session":1,"sequence":7,"вид":"disconnected","reason":"ServerShutdown"})"},
      {{1, 8, CaptureFailed{"native voice audio device failed"}},
       R"({"session":1,"sequence":8,"вид":"capture-failed","reason":"native voice audio device failed"})"},
      {{1, 9, CaptureStalled{}}, R"({"session":1,"sequence":9,"вид":"capture-stalled"})"},
      {{1, 10, PlayoutStalled{}}, R"({"session":1,"sequence":10,"вид":"playout-stalled"})"},
      {{1, 11, ListenOnly{"нет права говорить в этой комнате"}},
       R"({"session":1,"sequence":11,"вид":"listen-only","reason":"нет права говорить в этой комнате"})"},
      {{1, 12, MicMeter{0.5, 0.25, -60.0, false, true, 48000}},
       R"({"session":1,"sequence":12,"вид":"mic-meter","level":0.5,"out":0.25,"floor":-60.0,"silent":false,"active":true,"rate":48000})"},
      {{1, 13, MicGate{-45.0, std::nullopt, true, false}},
       R"({"session":1,"sequence":13,"вид":"mic-gate","open_db":-45.0,"floor_db":null,"adaptive":true,"active":false})"},
      {{1, 14, MicOverload{}}, R"({"session":1,"sequence":14,"вид":"mic-overload"})"},
      {{1, 15, MicFailed{"control-state"}},
       R"({"session":1,"sequence":15,"вид":"mic-failed","reason":"control-state"})"},
      {{1, 16, MicEngine{DenoiseEngine::rnnoise, std::nullopt}},
       R"({"session":1,"sequence":16,"вид":"mic-engine","engine":"rnnoise","reason":null})"},
      {{1, 17, MicEngine{DenoiseEngine::rnnoise, EngineFallback::slow}},
       R"({"session":1,"sequence":17,"вид":"mic-engine","engine":"rnnoise","reason":"slow"})"},
      {{1, 18, DeviceMoved{DeviceFlow::playout, "Динамики", DeviceMoveReason::system_default}},
       R"({"session":1,"sequence":18,"вид":"device-moved","flow":"playout","name":"Динамики","why":"default"})"},
      {{1, 19, EchoHeard{120.5, 3.0, nan}},
       R"({"session":1,"sequence":19,"вид":"echo-heard","lag_ms":120.5,"z":3.0,"gain_db":null})"},
  };
  for (const auto& [event, text] : cases) EXPECT_EQ(event.serialize(), text);
}

TEST(VoiceStatsWrite, FortyTwoKeysInOrderWithNullsAndNestedLists) {
  VoiceStats empty;
  empty.uptime_ms = 1500;
  empty.connection = RoomConnection::reconnecting;
  EXPECT_EQ(empty.serialize(),
            R"({"uptime_ms":1500,"connection":"Reconnecting","remote_participants":0,"active_speakers":[],)"
            R"("mic_muted":false,"gate_open":false,"listen_only":false,"recording_initialized":false,)"
            R"("packets_sent":0,"outbound_ssrc":0,"outbound_streams":[],"bytes_sent":0,"target_bitrate_bps":0.0,)"
            R"("packet_send_delay_ms":null,"source_audio_level":0.0,"capture_delay_ms":null,"samples_captured":0,)"
            R"("dropped_samples_events":0,"echo_return_loss_db":0.0,"echo_return_loss_enhancement_db":0.0,)"
            R"("rtt_ms":null,"remote_fraction_lost":null,"remote_jitter_ms":null,"remote_packets_lost":0,)"
            R"("inbound_tracks":0,"inbound_packets_received":0,"inbound_packets_lost":0,"inbound_jitter_ms":0.0,)"
            R"("jitter_buffer_delay_ms":null,"concealed_samples":0,"total_samples_received":0,"inbound_streams":[],)"
            R"("inbound_loss":[],"concealed_pct":null,"playout_samples":0,"playout_delay_ms":null,)"
            R"("playout_synthesized_ms":0.0,"ice_rtt_ms":null,"available_outgoing_bps":0.0,"echo_reference":0,)"
            R"("capture_extra_delay_ms":0,"aec_delay_ms":null})");
  EXPECT_EQ(Json::parse(empty.serialize()).size(), 42U);

  VoiceStats full = empty;
  full.outbound_streams = {{11, 10}, {12, 10}};
  full.inbound_streams = {{21, 5, 960}};
  full.inbound_loss = {{"TR_a", 5, -2, 0, 960, 0.125, 4}};
  full.remote_packets_lost = -3;
  full.aec_delay_ms = -12;
  full.rtt_ms = 42.5;
  const auto text = full.serialize();
  EXPECT_NE(text.find(R"("outbound_streams":[[11,10],[12,10]])"), std::string::npos);
  EXPECT_NE(text.find(R"("inbound_streams":[[21,5,960]])"), std::string::npos);
  EXPECT_NE(text.find(R"("inbound_loss":[{"track":"TR_a","received":5,"lost":-2,"loud_concealed":0,)"
                      R"("samples":960,"jb_delay_s":0.125,"jb_emitted":4}])"),
            std::string::npos);
  EXPECT_NE(text.find(R"("remote_packets_lost":-3)"), std::string::npos);
  EXPECT_NE(text.find(R"("rtt_ms":42.5)"), std::string::npos);
  EXPECT_NE(text.find(R"("aec_delay_ms":-12})"), std::string::npos);
}

TEST(NativeVoiceRepliesWrite, PlainStructuresInDeclarationOrder) {
  NativeVoiceStartResult start{7, true, "room-1", "u1", "Микрофон", "Динамики", AecMode::software};
  EXPECT_EQ(start.serialize(),
            R"({"session":7,"session_commands":true,"room":"room-1","identity":"u1","recording_device":"Микрофон",)"
            R"("playout_device":"Динамики","aec":"Software"})");

  NativeVoiceCapabilities caps{true, true, false, {"sfu1.example", "sfu2.example"}};
  EXPECT_EQ(
      caps.serialize(),
      R"({"system_reference":true,"echo_watch":true,"deepfilter":false,"sfu_hosts":["sfu1.example","sfu2.example"]})");
  EXPECT_FALSE(Json::parse(caps.serialize()).contains("voice_safe_receive_levels_v1"));
  caps.voice_safe_receive_levels_v1 = true;
  EXPECT_EQ(
      caps.serialize(),
      R"({"system_reference":true,"echo_watch":true,"deepfilter":false,"sfu_hosts":["sfu1.example","sfu2.example"],)"
      R"("voice_safe_receive_levels_v1":true})");

  NativeVoiceDevices devices{{{0, "Mic \"USB\"", "{id-0}"}}, {}};
  EXPECT_EQ(devices.serialize(), R"({"recording":[{"index":0,"name":"Mic \"USB\"","id":"{id-0}"}],"playout":[]})");
}

}  // namespace
}  // namespace quorin::records
