#include "src/native_voice/mic_feed.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "base/log.h"
#include "src/native_voice/session_clock.h"

namespace quorin::native_voice {

namespace {

// Microseconds since 1970 (64 bits last for half a million years); 0 for a clock before it.
std::uint64_t unix_microseconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole).count();
  return static_cast<std::uint64_t>(whole.count()) * 1000000U + static_cast<std::uint64_t>(nanos / 1000);
}

}  // namespace

std::optional<std::uint64_t> pulse_period_of(std::optional<std::uint64_t> tone_pulse_ms) {
  if (!tone_pulse_ms) return std::nullopt;
  return std::max<std::uint64_t>(*tone_pulse_ms / 10, 10);
}

std::expected<rtc_binding::AudioSource, std::string> new_tone_source() {
  auto source = rtc_binding::audio_source::new_audio_track_source({false, false, false}, tone_rate, 1, 100);
  if (!source) return std::unexpected(rtc_binding::display(source.error()));
  return *source;
}

FrameDelivery deliver_to(rtc_binding::AudioSource source) {
  return [source = std::move(source)](std::span<const std::int16_t> frame) -> std::expected<void, std::string> {
    auto taken = rtc_binding::audio_source::capture_frame(
        source, {frame, tone_rate, 1, static_cast<std::uint32_t>(frame.size())});
    if (!taken) return std::unexpected(rtc_binding::display(taken.error()));
    return {};
  };
}

boost::asio::awaitable<void> feed_audio_source(float hz, std::optional<std::uint64_t> pulse_period,
                                               FrameDelivery deliver) {
  using std::chrono::milliseconds;
  ToneGenerator tone(hz, pulse_period);
  auto due = SessionClock::now();
  for (;;) {
    co_await session_clock::sleep_until(due);
    const auto fired = SessionClock::now();
    due = fired - due > milliseconds(5) ? fired + milliseconds(10) : due + milliseconds(10);
    std::array<std::int16_t, tone_frame> frame{};
    if (tone.next(frame)) {
      log::to("app_lib::native_voice")->info("tone-pulse onset_unix_us={}", unix_microseconds());
    }
    if (!deliver(frame)) co_return;
  }
}

}  // namespace quorin::native_voice
