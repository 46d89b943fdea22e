#pragma once
// One H.264 encoder of the capture adapter behind our layer: its bring-up from the adapter's
// candidates, the event ring its subscription fills, output collection with the key-unit rebuild,
// bitrate changes and its shut-down. It never falls back to another kind of encoder.
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/h264_encoder/transform.h"
#include "src/screen_encoder/bitstream.h"
#include "src/screen_encoder/params.h"

namespace quorin::screen_encoder {

inline constexpr std::int32_t kBrokenSubscription = -1;
inline constexpr std::uint32_t kMinOutputBuffer = 1'048'576;

// Shared between the subscription's callback and the encoder's owner; each part behind its own lock.
struct EncoderEvents {
  std::mutex generator_mutex;
  std::shared_ptr<h264::Transform> generator;  // none once detached
  std::mutex ring_mutex;
  std::deque<std::int32_t> ring;
  std::mutex wake_mutex;
  std::function<void()> wake;  // the capture loop's wake, set by the drive

  void push(std::int32_t type);
  void set_wake(std::function<void()> sender);
};

struct ScreenEncoder {
  ScreenEncoder() = default;
  ScreenEncoder(const ScreenEncoder&) = delete;
  ScreenEncoder& operator=(const ScreenEncoder&) = delete;
  ~ScreenEncoder();

  ParameterSets sets;
  std::uint64_t repaired_key_units = 0;
  bool stream_started = false;
  std::deque<AccessUnit> pending_units;
  std::string name;
  std::shared_ptr<h264::Transform> transform;
  std::shared_ptr<EncoderEvents> events;
  std::shared_ptr<h264::Activate> activate;
  EncoderParams params;
  std::uint64_t dropped_frames = 0;
  h264::StreamIds streams;
  std::uint32_t output_buffer_size = kMinOutputBuffer;
  std::uint32_t vbv_bits = 0;
  std::uint32_t input_credits = 0;
  bool mft_provides_samples = false;
  bool shut_down = false;
};

using Outcome = std::expected<void, std::string>;

std::expected<std::unique_ptr<ScreenEncoder>, std::string> create_encoder(h264::Adapter& adapter,
                                                                          const EncoderParams& params);
// Drains the event ring and appends finished units to `pending_units`.
Outcome collect_output(ScreenEncoder& encoder);
// Both values are held to 150,000..50,000,000; an unchanged pair makes no call.
Outcome set_bitrate(ScreenEncoder& encoder, std::uint32_t mean_bps, std::uint32_t vbv_base_bps);
// Ends streaming once; also run when the record goes.
void shutdown(ScreenEncoder& encoder);

// The unit as the encoder's owner takes it, or none when it is dropped (a delta before the
// stream's first key unit, a key unit while a parameter set is unknown).
std::optional<AccessUnit> take_unit(ScreenEncoder& encoder, Bytes bytes, std::int64_t timestamp_us);

}  // namespace quorin::screen_encoder
