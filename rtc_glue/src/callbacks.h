// Calls from the glue back into the binding layer: the observer boxes with their operation tables
// and the completion functions of asynchronous requests. Every entry is noexcept: the binding side
// guards its own failures, so nothing unwinds into libwebrtc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtc_glue/src/bridge.h"
#include "rtc_glue/src/records.h"

namespace quorin::rtc_glue {

struct PeerConnectionObserverVtable {
  void (*on_signaling_change)(void* self, int32_t state) noexcept;
  void (*on_add_stream)(void* self, std::shared_ptr<MediaStream> stream) noexcept;
  void (*on_data_channel)(void* self, std::shared_ptr<DataChannel> channel) noexcept;
  void (*on_renegotiation_needed)(void* self) noexcept;
  void (*on_negotiation_needed_event)(void* self, uint32_t event_id) noexcept;
  void (*on_ice_connection_change)(void* self, int32_t state) noexcept;
  void (*on_standardized_ice_connection_change)(void* self, int32_t state) noexcept;
  void (*on_connection_change)(void* self, int32_t state) noexcept;
  void (*on_ice_gathering_change)(void* self, int32_t state) noexcept;
  void (*on_ice_candidate)(void* self, std::shared_ptr<IceCandidate> candidate) noexcept;
  void (*on_ice_candidate_error)(void* self, std::string address, int32_t port, std::string url, int32_t error_code,
                                 std::string error_text) noexcept;
  void (*on_ice_candidates_removed)(void* self, std::vector<std::shared_ptr<Candidate>> candidates) noexcept;
  void (*on_ice_connection_receiving_change)(void* self, bool receiving) noexcept;
  void (*on_ice_selected_candidate_pair_changed)(void* self, CandidatePairChangeEvent event) noexcept;
  void (*on_add_track)(void* self, std::shared_ptr<RtpReceiver> receiver,
                       std::vector<std::shared_ptr<MediaStream>> streams) noexcept;
  void (*on_track)(void* self, std::shared_ptr<RtpTransceiver> transceiver) noexcept;
  void (*on_remove_track)(void* self, std::shared_ptr<RtpReceiver> receiver) noexcept;
  void (*on_interesting_usage)(void* self, int32_t usage_pattern) noexcept;
  void (*release)(void* self) noexcept;
};
using PeerConnectionObserverWrapper = Boxed<PeerConnectionObserverVtable>;

struct DataChannelObserverVtable {
  void (*on_state_change)(void* self, int32_t state) noexcept;
  // The bytes are valid only during the call.
  void (*on_message)(void* self, const uint8_t* data, size_t size, bool binary) noexcept;
  void (*on_buffered_amount_change)(void* self, uint64_t sent_data_size) noexcept;
  void (*release)(void* self) noexcept;
};
using DataChannelObserverWrapper = Boxed<DataChannelObserverVtable>;

// Completions: plain functions valid for the life of the process.
struct CreateSdpCompletion {
  void (*on_success)(PeerContext context, UniqueSessionDescription description) noexcept;
  void (*on_error)(PeerContext context, RtcError error) noexcept;
};
// Set-description and candidate completions: an error of type 0 is success.
using ErrorCompletion = void (*)(PeerContext context, RtcError error) noexcept;
using StatsCompletion = void (*)(PeerContext context, std::string report) noexcept;
using SenderStatsCompletion = void (*)(SenderContext context, std::string report) noexcept;
using LogCallback = void (*)(std::string line, int32_t severity) noexcept;
// The raw completion of a queued audio chunk: called directly as function(context).
using RawCompletion = void (*)(void* context) noexcept;

// The capture post-processor of the binding layer. Each operation answers false when the
// processor failed; the glue then stops calling it.
struct CapturePostProcessorVtable {
  bool (*set_witness)(void* self, const ProcessingWitness& witness) noexcept;
  bool (*process)(void* self, float* samples, size_t count, int32_t sample_rate) noexcept;
  void (*release)(void* self) noexcept;
};
using CapturePostProcessorBox = Boxed<CapturePostProcessorVtable>;

// One point of a video frame's path, for the binding layer's timing observers.
struct FrameTimingEvent {
  int32_t kind = 0;
  int64_t time_us = 0;  // wall clock, microseconds since the Unix epoch
  uint64_t user_timestamp = 0;
  uint32_t frame_id = 0;
  bool operator==(const FrameTimingEvent&) const = default;
};

struct VideoPublishTimingObserverVtable {
  void (*on_publish_timing)(void* self, FrameTimingEvent event) noexcept;
  void (*release)(void* self) noexcept;
};
using VideoPublishTimingObserverWrapper = Boxed<VideoPublishTimingObserverVtable>;

struct VideoSubscribeTimingObserverVtable {
  void (*on_subscribe_timing)(void* self, FrameTimingEvent event) noexcept;
  void (*release)(void* self) noexcept;
};
using VideoSubscribeTimingObserverWrapper = Boxed<VideoSubscribeTimingObserverVtable>;

}  // namespace quorin::rtc_glue
