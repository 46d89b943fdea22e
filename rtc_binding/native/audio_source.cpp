/*
 * Creates a self-fed PCM source and pushes frames into it. new_audio_track_source validates the
 * format and works out the queue size in samples, and that size later selects the path in
 * capture_frame. A size of zero sends exactly 10 ms at once; otherwise the data is cut into
 * queue-sized chunks, each awaited through a promise that on_capture_complete fulfils.
 */
#include "rtc_binding/native/audio_source.h"

#include <algorithm>
#include <future>
#include <limits>
#include <string>

#include "rtc_glue/src/audio_source.h"
#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace {

RtcError capture_error(std::string message) { return RtcError{RtcErrorType::Internal, std::move(message)}; }

// Takes back ownership of the promise that capture_frame released and frees it on return, so it
// must run exactly once for each accepted chunk.
void on_capture_complete(void* context) noexcept {
  std::unique_ptr<std::promise<void>> signal(static_cast<std::promise<void>*>(context));
  signal->set_value();
}

}  // namespace

std::expected<AudioSource, RtcError> audio_source::new_audio_track_source(AudioSourceOptions options,
                                                                          uint32_t sample_rate, uint32_t num_channels,
                                                                          uint32_t queue_size_ms) {
  // Zero passes this test and selects direct mode.
  if (queue_size_ms % 10 != 0) fatal("queue_size_ms must be a multiple of 10");
  // The bridge takes signed 32-bit values, so the range is checked before the casts below. These
  // checks throw, while an unsupported channel count or rate is returned as an error.
  constexpr uint32_t limit = std::numeric_limits<int32_t>::max();
  if (sample_rate > limit || num_channels > limit || queue_size_ms > limit) {
    fatal("audio source parameters must fit a signed 32-bit integer");
  }
  if (num_channels == 0 || num_channels > rtc_glue::kMaxAudioSourceChannels) {
    return std::unexpected(capture_error("unsupported channel count " + std::to_string(num_channels)));
  }
  if (!rtc_glue::supported_audio_source_rate(sample_rate)) {
    return std::unexpected(capture_error("unsupported sample rate " + std::to_string(sample_rate)));
  }
  auto handle = rtc_bridge::audio_source::ffi::new_audio_track_source(
      options.echo_cancellation, options.noise_suppression, options.auto_gain_control,
      static_cast<int32_t>(sample_rate), static_cast<int32_t>(num_channels), static_cast<int32_t>(queue_size_ms));
  // The product is formed in 64 bits: 48000 Hz, 2 channels and 50000 ms multiply to 4,800,000,000,
  // which would overflow 32 bits before the division. With 100 ms the result is 9600 interleaved
  // samples.
  const uint64_t queue = uint64_t{sample_rate} * num_channels * queue_size_ms / 1000;
  return AudioSource{std::move(handle), sample_rate, num_channels, static_cast<uint32_t>(queue)};
}

std::expected<void, RtcError> audio_source::capture_frame(const AudioSource& source, const AudioCaptureFrame& frame) {
  // Nothing is resampled or remixed here, so the frame's format must equal the source's.
  if (frame.sample_rate != source.sample_rate || frame.num_channels != source.num_channels) {
    return std::unexpected(capture_error("sample_rate and num_channels don't match"));
  }
  auto& glue = get<rtc_glue::AudioTrackSource>(source.handle, "AudioTrackSource");
  if (source.queue_size_samples == 0) {
    // This counts samples per channel: 48000 Hz gives 480, so a stereo frame must carry 960 values
    // in data.
    const size_t expected = source.sample_rate / 100;
    if (frame.data.size() % source.num_channels != 0) {
      return std::unexpected(capture_error("frame.data length not divisible by channel count"));
    }
    const size_t frames = frame.data.size() / source.num_channels;
    if (frames != expected) {
      return std::unexpected(capture_error("direct capture requires 10ms frames: got " + std::to_string(frames) +
                                           " frames, expected " + std::to_string(expected)));
    }
    // No completion is passed, so direct mode returns without waiting.
    if (!rtc_bridge::audio_track::ffi::capture_frame(glue, frame.data.data(), frame.data.size(), source.sample_rate,
                                                     source.num_channels, expected, nullptr, nullptr)) {
      return std::unexpected(capture_error("failed to capture frame without buffering"));
    }
    return {};
  }
  // With a queue of 9600 samples, 20000 samples go out as 9600, 9600 and 800. Empty data skips the
  // loop and succeeds without calling the glue.
  for (size_t offset = 0; offset < frame.data.size(); offset += source.queue_size_samples) {
    const auto chunk =
        frame.data.subspan(offset, std::min<size_t>(source.queue_size_samples, frame.data.size() - offset));
    // The promise lives on the heap because the completion deletes it. The future is taken
    // beforehand, since the completion may already have run when the call returns.
    auto signal = std::make_unique<std::promise<void>>();
    auto done = signal->get_future();
    if (!rtc_bridge::audio_track::ffi::capture_frame(glue, chunk.data(), chunk.size(), source.sample_rate,
                                                     source.num_channels, chunk.size() / source.num_channels,
                                                     signal.get(), on_capture_complete)) {
      // On refusal the unique_ptr still owns the promise and frees it. Chunks accepted earlier are
      // not withdrawn, so an error can follow a partly delivered frame.
      return std::unexpected(capture_error("failed to capture frame"));
    }
    signal.release();  // the completion owns it now
    // Blocks with no time limit, so this must not run on a thread that is needed to deliver the
    // completion.
    done.wait();
  }
  return {};
}

}  // namespace quorin::rtc_binding::native
