#include "records/native_voice_events.h"

#include <array>

namespace quorin::records {

namespace {

constexpr std::array<std::string_view, 19> kKindNames{
    "speakers",     "participant-joined", "participant-left", "mic-muted",       "reconnecting", "reconnected",
    "disconnected", "capture-failed",     "capture-stalled",  "playout-stalled", "listen-only",  "mic-meter",
    "mic-gate",     "mic-overload",       "mic-failed",       "mic-engine",      "device-moved", "echo-heard",
    "ended"};
static_assert(kKindNames.size() == std::variant_size_v<NativeVoiceEventKind>);

constexpr std::array<std::string_view, 2> kMuteSources{"server", "watchdog"};
constexpr std::array<std::string_view, 2> kFlows{"recording", "playout"};
constexpr std::array<std::string_view, 4> kMoveReasons{"revive", "returned", "default", "lost"};
constexpr std::array<std::string_view, 4> kFallbacks{"model", "runtime", "slow", "unavailable"};
constexpr std::array<std::string_view, 3> kConnections{"Disconnected", "Connected", "Reconnecting"};
constexpr std::array<std::string_view, 3> kAecModes{"Hardware", "Software", "None"};

void write_fields(JsonWriter& w, const voice_event::Speakers& e) { w.key("identities").put(e.identities); }
void write_fields(JsonWriter& w, const voice_event::ParticipantJoined& e) { w.key("identity").put(e.identity); }
void write_fields(JsonWriter& w, const voice_event::ParticipantLeft& e) { w.key("identity").put(e.identity); }
void write_fields(JsonWriter& w, const voice_event::MicMuted& e) {
  w.key("muted").put(e.muted).key("by").put(spelled(kMuteSources, e.by));
}
void write_fields(JsonWriter& w, const voice_event::Disconnected& e) { w.key("reason").put(e.reason); }
void write_fields(JsonWriter& w, const voice_event::CaptureFailed& e) { w.key("reason").put(e.reason); }
void write_fields(JsonWriter& w, const voice_event::ListenOnly& e) { w.key("reason").put(e.reason); }
void write_fields(JsonWriter& w, const voice_event::MicMeter& e) {
  w.key("level").put(e.level).key("out").put(e.out).key("floor").put(e.floor);
  w.key("silent").put(e.silent).key("active").put(e.active).key("rate").put(e.rate);
}
void write_fields(JsonWriter& w, const voice_event::MicGate& e) {
  w.key("open_db").put(e.open_db).key("floor_db").put(e.floor_db);
  w.key("adaptive").put(e.adaptive).key("active").put(e.active);
}
void write_fields(JsonWriter& w, const voice_event::MicFailed& e) { w.key("reason").put(e.reason); }
void write_fields(JsonWriter& w, const voice_event::MicEngine& e) {
  w.key("engine").put(name_of(e.engine)).key("reason");
  if (e.reason)
    w.put(spelled(kFallbacks, *e.reason));
  else
    w.null();
}
void write_fields(JsonWriter& w, const voice_event::DeviceMoved& e) {
  w.key("flow").put(spelled(kFlows, e.flow)).key("name").put(e.name).key("why").put(spelled(kMoveReasons, e.why));
}
void write_fields(JsonWriter& w, const voice_event::EchoHeard& e) {
  w.key("lag_ms").put(e.lag_ms).key("z").put(e.z).key("gain_db").put(e.gain_db);
}
// Kinds without fields.
template <class E>
void write_fields(JsonWriter&, const E&) {}

template <class R>
std::string serialize_record(const R& record) {
  auto out = reply_buffer();
  JsonWriter w(out);
  record.write(w);
  return out;
}

}  // namespace

std::string_view kind_name(const NativeVoiceEventKind& kind) { return kKindNames[kind.index()]; }

void NativeVoiceEvent::write(JsonWriter& w) const {
  w.begin_object();
  w.key("session").put(session).key("sequence").put(sequence).key("вид").put(kind_name(kind));
  std::visit([&](const auto& fields) { write_fields(w, fields); }, kind);
  w.end_object();
}

std::string NativeVoiceEvent::serialize() const { return serialize_record(*this); }

void InboundLoss::write(JsonWriter& w) const {
  w.begin_object();
  w.key("track").put(track).key("received").put(received).key("lost").put(lost);
  w.key("loud_concealed").put(loud_concealed).key("samples").put(samples);
  w.key("jb_delay_s").put(jb_delay_s).key("jb_emitted").put(jb_emitted);
  w.end_object();
}

std::string InboundLoss::serialize() const { return serialize_record(*this); }

std::string VoiceStats::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  w.key("uptime_ms").put(uptime_ms);
  w.key("connection").put(spelled(kConnections, connection));
  w.key("remote_participants").put(remote_participants);
  w.key("active_speakers").put(active_speakers);
  w.key("mic_muted").put(mic_muted);
  w.key("gate_open").put(gate_open);
  w.key("listen_only").put(listen_only);
  w.key("recording_initialized").put(recording_initialized);
  w.key("packets_sent").put(packets_sent);
  w.key("outbound_ssrc").put(outbound_ssrc);
  w.key("outbound_streams").begin_array();
  for (const auto& [ssrc, packets] : outbound_streams) w.begin_array().put(ssrc).put(packets).end_array();
  w.end_array();
  w.key("bytes_sent").put(bytes_sent);
  w.key("target_bitrate_bps").put(target_bitrate_bps);
  w.key("packet_send_delay_ms").put(packet_send_delay_ms);
  w.key("source_audio_level").put(source_audio_level);
  w.key("capture_delay_ms").put(capture_delay_ms);
  w.key("samples_captured").put(samples_captured);
  w.key("dropped_samples_events").put(dropped_samples_events);
  w.key("echo_return_loss_db").put(echo_return_loss_db);
  w.key("echo_return_loss_enhancement_db").put(echo_return_loss_enhancement_db);
  w.key("rtt_ms").put(rtt_ms);
  w.key("remote_fraction_lost").put(remote_fraction_lost);
  w.key("remote_jitter_ms").put(remote_jitter_ms);
  w.key("remote_packets_lost").put(remote_packets_lost);
  w.key("inbound_tracks").put(inbound_tracks);
  w.key("inbound_packets_received").put(inbound_packets_received);
  w.key("inbound_packets_lost").put(inbound_packets_lost);
  w.key("inbound_jitter_ms").put(inbound_jitter_ms);
  w.key("jitter_buffer_delay_ms").put(jitter_buffer_delay_ms);
  w.key("concealed_samples").put(concealed_samples);
  w.key("total_samples_received").put(total_samples_received);
  w.key("inbound_streams").begin_array();
  for (const auto& [ssrc, packets, samples] : inbound_streams)
    w.begin_array().put(ssrc).put(packets).put(samples).end_array();
  w.end_array();
  w.key("inbound_loss").begin_array();
  for (const auto& loss : inbound_loss) loss.write(w);
  w.end_array();
  w.key("concealed_pct").put(concealed_pct);
  w.key("playout_samples").put(playout_samples);
  w.key("playout_delay_ms").put(playout_delay_ms);
  w.key("playout_synthesized_ms").put(playout_synthesized_ms);
  w.key("ice_rtt_ms").put(ice_rtt_ms);
  w.key("available_outgoing_bps").put(available_outgoing_bps);
  w.key("echo_reference").put(echo_reference);
  w.key("capture_extra_delay_ms").put(capture_extra_delay_ms);
  w.key("aec_delay_ms").put(aec_delay_ms);
  w.end_object();
  return out;
}

void AudioDevice::write(JsonWriter& w) const {
  w.begin_object().key("index").put(index).key("name").put(name).key("id").put(id).end_object();
}

std::string AudioDevice::serialize() const { return serialize_record(*this); }

std::string NativeVoiceDevices::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object().key("recording").begin_array();
  for (const auto& device : recording) device.write(w);
  w.end_array().key("playout").begin_array();
  for (const auto& device : playout) device.write(w);
  w.end_array().end_object();
  return out;
}

std::string NativeVoiceStartResult::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  w.key("session").put(session).key("session_commands").put(session_commands).key("room").put(room);
  w.key("identity").put(identity).key("recording_device").put(recording_device);
  w.key("playout_device").put(playout_device).key("aec").put(spelled(kAecModes, aec));
  w.end_object();
  return out;
}

std::string NativeVoiceCapabilities::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  w.key("system_reference").put(system_reference).key("echo_watch").put(echo_watch);
  w.key("deepfilter").put(deepfilter).key("sfu_hosts").put(sfu_hosts);
  if (voice_safe_receive_levels_v1) w.key("voice_safe_receive_levels_v1").put(true);
  w.end_object();
  return out;
}

}  // namespace quorin::records
