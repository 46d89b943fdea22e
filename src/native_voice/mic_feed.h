#pragma once
// Where the published microphone track takes its audio from: the audio device module (the chosen
// recording device), or a native source that a feed task fills with a test tone in 10 ms frames,
// continuous or in pulses of 50 ms with each onset logged.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "rtc_binding/audio_source.h"

namespace quorin::native_voice {

// No native source: the device module feeds the track.
struct MicSource {
  std::optional<rtc_binding::AudioSource> native;
};

inline constexpr std::uint32_t tone_rate = 48000;
inline constexpr std::size_t tone_frame = 480;  // 10 ms, one channel

// Ticks of 10 ms between pulse onsets: the period in ms / 10, never under 10.
std::optional<std::uint64_t> pulse_period_of(std::optional<std::uint64_t> tone_pulse_ms);

class ToneGenerator {
 public:
  ToneGenerator(float hz, std::optional<std::uint64_t> pulse_period);
  // The next 10 ms; true when it starts a pulse.
  bool next(std::array<std::int16_t, tone_frame>& frame);

 private:
  float step_;
  float phase_ = 0;
  std::uint64_t ticks_ = 0;
  std::optional<std::uint64_t> pulse_period_;
};

// The tone's native source: no processing of its own, 48 kHz, one channel, 100 ms of queue.
std::expected<rtc_binding::AudioSource, std::string> new_tone_source();

// Hands one frame over; an error ends the feed.
using FrameDelivery = std::function<std::expected<void, std::string>(std::span<const std::int16_t> frame)>;
FrameDelivery deliver_to(rtc_binding::AudioSource source);

// Until aborted or a delivery fails: one frame per 10 ms tick, a late tick delaying the grid.
boost::asio::awaitable<void> feed_audio_source(float hz, std::optional<std::uint64_t> pulse_period,
                                               FrameDelivery deliver);

}  // namespace quorin::native_voice
