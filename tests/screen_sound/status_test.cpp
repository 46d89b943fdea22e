/*
 * Pins how stop texts become status codes, and what a status record looks like once it reaches the
 * page.
 */
#include "src/screen_sound/status.h"

#include "tests/screen_sound/sound_fixture.h"

namespace quorin::screen_sound::testing {
namespace {

TEST(AudioCaptureStop, ClassifiesByTheWholeText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"window-gone", "window-gone"},
      {"epoch-revoked", "epoch-revoked"},
      {"bridge-silence", "bridge-silence"},
      {"capture-panicked", "capture-panicked"},
      {"output-owner-gone", "output-owner-gone"},
      {"output-owner-changed", "output-owner-changed"},
      {"page-mute-unconfirmed", "page-mute-unconfirmed"},
      {"output-route-unstable", "output-route-unstable"},
      {"запуск захвата отменён", "epoch-revoked"},
      {"страница захвата закрыта", "epoch-revoked"},
      {"устройство не ответило за три секунды", "capture-failed"},
      {"window-gone ", "capture-failed"},
      {"", "capture-failed"},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(audio_capture_stop::classify(text), code) << text;
}

TEST(ScreenAudioStatus, SendsItsKeysInOrderAndIgnoresAClosedChannel) {
  RecordingPage page;
  const ScreenAudioStatusSink sink{page.channel(4), "r", 3};
  send_status(sink, "запуск захвата отменён", "packet");
  // Comparing the dumped text rather than the parsed values also fixes the order of the keys.
  EXPECT_EQ(
      page.records().at(0).dump(),
      R"({"code":"epoch-revoked","stage":"packet","requestId":"r","epoch":3,"message":"запуск захвата отменён"})");
  // The page now refuses messages, so the progress report must return quietly and the count stay
  // at one.
  page.gone = true;
  send_progress(sink, kRouteReady, kRouteReady, kRouteReadyText);
  EXPECT_EQ(page.records().size(), 1u);
  // A sink without a channel must be harmless as well; returning from the call is the whole check.
  send_status(ScreenAudioStatusSink{std::nullopt, std::nullopt, 0}, "window-gone", "silence");
}

}  // namespace
}  // namespace quorin::screen_sound::testing
