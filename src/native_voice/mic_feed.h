#pragma once
// Where the published microphone track takes its audio from: the audio device module (the chosen
// recording device), or a native source that a feed task fills with a test tone in 10 ms frames,
// continuous or in pulses of 50 ms with each onset logged.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "rtc_binding/audio_source.h"
#include "src/native_voice/tone_generator.h"

namespace quorin::native_voice {

// No native source: the device module feeds the track.
struct MicSource {
  std::optional<rtc_binding::AudioSource> native;
};

// Ticks of 10 ms between pulse onsets: the period in ms / 10, never under 10.
std::optional<std::uint64_t> pulse_period_of(std::optional<std::uint64_t> tone_pulse_ms);

// The tone's native source: no processing of its own, 48 kHz, one channel, 100 ms of queue.
std::expected<rtc_binding::AudioSource, std::string> new_tone_source();

// Hands one frame over; an error ends the feed.
using FrameDelivery = std::function<std::expected<void, std::string>(std::span<const std::int16_t> frame)>;
FrameDelivery deliver_to(rtc_binding::AudioSource source);

// Until aborted or a delivery fails: one frame per 10 ms tick, a late tick delaying the grid.
boost::asio::awaitable<void> feed_audio_source(float hz, std::optional<std::uint64_t> pulse_period,
                                               FrameDelivery deliver);

}  // namespace quorin::native_voice
