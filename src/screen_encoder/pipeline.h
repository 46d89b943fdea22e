#pragma once
// An encoder with what feeding it needs: a ring of 4 NV12 frames of the encoder's size (a frame is
// dropped, never waited for, when all 4 are with the encoder), the staged source frame that idle
// turns and the probe resubmit, and the life of a key-frame request.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/capture/clock.h"
#include "src/screen_encoder/encoder.h"

namespace quorin::screen_encoder {

namespace clock = capture::clock;

inline constexpr std::size_t kRingFrames = 4;
inline constexpr auto kIdrLimit = std::chrono::seconds(2);
inline constexpr char kNoIdr[] = "кодировщик не выдал IDR за две секунды после просьбы";
inline constexpr char kPrepareStopped[] = "подготовка кодировщика остановлена";

struct RingFrame {
  std::shared_ptr<Bytes> nv12;
  std::shared_ptr<std::atomic<bool>> in_use;
};

struct EncoderPipeline {
  std::unique_ptr<ScreenEncoder> encoder;
  std::array<RingFrame, kRingFrames> ring;
  clock::Instant last_submit;
  std::optional<clock::Instant> idr_requested_at;
  std::optional<clock::Instant> idr_commanded_at;
  std::optional<Bytes> source_copy;
  std::int64_t timestamp_offset_us = -1;
};

// The ring and the encoder; with a stop flag (the preparation thread) the work ends early with
// "подготовка кодировщика остановлена" once it is set.
std::expected<std::unique_ptr<EncoderPipeline>, std::string> build_pipeline(h264::Adapter& adapter,
                                                                            const EncoderParams& params,
                                                                            const std::atomic<bool>* stop = nullptr);

// Keeps a copy of the captured NV12 frame for feeding and resubmission.
void stage_source(EncoderPipeline& pipeline, std::span<const std::uint8_t> nv12);

// Gives the staged frame to the encoder: true when it was taken.
std::expected<bool, std::string> submit_frame(EncoderPipeline& pipeline, std::uint64_t timestamp_us);

// The request's 2-second limit, checked at every drop, submission and idle turn.
bool idr_overdue(const EncoderPipeline& pipeline);

}  // namespace quorin::screen_encoder
