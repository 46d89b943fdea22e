#pragma once
// What a native voice session tells the page: its numbered events, statistics, devices, the start
// reply and the capabilities. Written only; the page never sends them back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "records/encoding.h"
#include "records/native_voice_args.h"

namespace quorin::records {

namespace voice_event {

enum class MuteSource : std::uint8_t { server, watchdog };
enum class DeviceFlow : std::uint8_t { recording, playout };
// "revive": the device in use again; "returned": the asked-for device is back; "default": moved to
// the system's choice while not on the asked-for device; "lost": the asked-for device went away.
enum class DeviceMoveReason : std::uint8_t { revive, returned, system_default, lost };
enum class EngineFallback : std::uint8_t { model, runtime, slow, unavailable };

struct Speakers {
  std::vector<std::string> identities;
};
struct ParticipantJoined {
  std::string identity;
};
struct ParticipantLeft {
  std::string identity;
};
struct MicMuted {
  bool muted = false;
  MuteSource by = MuteSource::server;
};
struct Reconnecting {};
struct Reconnected {};
struct Disconnected {
  std::string reason;
};
struct CaptureFailed {
  std::string reason;
};
struct CaptureStalled {};
struct PlayoutStalled {};
struct ListenOnly {
  std::string reason;
};
struct MicMeter {
  double level = 0;
  double out = 0;
  double floor = 0;
  bool silent = false;
  bool active = false;
  std::uint32_t rate = 0;
};
struct MicGate {
  double open_db = 0;
  std::optional<double> floor_db;
  bool adaptive = false;
  bool active = false;
};
struct MicOverload {};
struct MicFailed {
  std::string reason;
};
struct MicEngine {
  DenoiseEngine engine = DenoiseEngine::rnnoise;
  std::optional<EngineFallback> reason;  // none: the engine asked for is the one running
};
struct DeviceMoved {
  DeviceFlow flow = DeviceFlow::recording;
  std::string name;
  DeviceMoveReason why = DeviceMoveReason::revive;
};
struct EchoHeard {
  double lag_ms = 0;
  double z = 0;
  std::optional<double> gain_db;
};
struct Ended {};

}  // namespace voice_event

// The kinds in declaration order; the order gives each kind its name in the table below.
using NativeVoiceEventKind =
    std::variant<voice_event::Speakers, voice_event::ParticipantJoined, voice_event::ParticipantLeft,
                 voice_event::MicMuted, voice_event::Reconnecting, voice_event::Reconnected, voice_event::Disconnected,
                 voice_event::CaptureFailed, voice_event::CaptureStalled, voice_event::PlayoutStalled,
                 voice_event::ListenOnly, voice_event::MicMeter, voice_event::MicGate, voice_event::MicOverload,
                 voice_event::MicFailed, voice_event::MicEngine, voice_event::DeviceMoved, voice_event::EchoHeard,
                 voice_event::Ended>;

// The `вид` of each kind: "speakers", "participant-joined", ... "ended".
std::string_view kind_name(const NativeVoiceEventKind& kind);

struct NativeVoiceEvent {
  std::uint64_t session = 0;
  std::uint64_t sequence = 0;
  NativeVoiceEventKind kind;

  void write(JsonWriter& w) const;
  std::string serialize() const;
};

struct InboundLoss {
  std::string track;
  std::uint64_t received = 0;
  std::int64_t lost = 0;
  std::uint64_t loud_concealed = 0;
  std::uint64_t samples = 0;
  double jb_delay_s = 0;
  std::uint64_t jb_emitted = 0;

  void write(JsonWriter& w) const;
  std::string serialize() const;
};

enum class RoomConnection : std::uint8_t { disconnected, connected, reconnecting };

struct VoiceStats {
  std::uint64_t uptime_ms = 0;
  RoomConnection connection = RoomConnection::disconnected;
  std::uint64_t remote_participants = 0;
  std::vector<std::string> active_speakers;
  bool mic_muted = false;
  bool gate_open = false;
  bool listen_only = false;
  bool recording_initialized = false;
  std::uint64_t packets_sent = 0;
  std::uint32_t outbound_ssrc = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> outbound_streams;  // ssrc, packetsSent
  std::uint64_t bytes_sent = 0;
  double target_bitrate_bps = 0;
  std::optional<double> packet_send_delay_ms;
  double source_audio_level = 0;
  std::optional<double> capture_delay_ms;
  std::uint64_t samples_captured = 0;
  std::uint32_t dropped_samples_events = 0;
  double echo_return_loss_db = 0;
  double echo_return_loss_enhancement_db = 0;
  std::optional<double> rtt_ms;
  std::optional<double> remote_fraction_lost;
  std::optional<double> remote_jitter_ms;
  std::int64_t remote_packets_lost = 0;
  std::uint64_t inbound_tracks = 0;
  std::uint64_t inbound_packets_received = 0;
  std::int64_t inbound_packets_lost = 0;
  double inbound_jitter_ms = 0;
  std::optional<double> jitter_buffer_delay_ms;
  std::uint64_t concealed_samples = 0;
  std::uint64_t total_samples_received = 0;
  // ssrc, packetsReceived, totalSamplesReceived
  std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> inbound_streams;
  std::vector<InboundLoss> inbound_loss;
  std::optional<double> concealed_pct;
  std::uint64_t playout_samples = 0;
  std::optional<double> playout_delay_ms;
  double playout_synthesized_ms = 0;
  std::optional<double> ice_rtt_ms;
  double available_outgoing_bps = 0;
  std::uint8_t echo_reference = 0;
  std::uint32_t capture_extra_delay_ms = 0;
  std::optional<std::int32_t> aec_delay_ms;

  std::string serialize() const;
};

struct AudioDevice {
  std::uint64_t index = 0;
  std::string name;
  std::string id;

  void write(JsonWriter& w) const;
  std::string serialize() const;
};

struct NativeVoiceDevices {
  std::vector<AudioDevice> recording;
  std::vector<AudioDevice> playout;

  std::string serialize() const;
};

enum class AecMode : std::uint8_t { hardware, software, none };

struct NativeVoiceStartResult {
  std::uint64_t session = 0;
  bool session_commands = true;
  std::string room;
  std::string identity;
  std::string recording_device;
  std::string playout_device;
  AecMode aec = AecMode::software;

  std::string serialize() const;
};

struct NativeVoiceCapabilities {
  bool system_reference = false;
  bool echo_watch = true;
  bool deepfilter = false;
  std::vector<std::string> sfu_hosts;
  // Written only when a test host grants it; the program's own reply has the four keys above.
  bool voice_safe_receive_levels_v1 = false;

  std::string serialize() const;
};

}  // namespace quorin::records
