#pragma once
// The screen sound's status messages to the page: progress of the route and the reason a capture
// ended, each as {code, stage, requestId, epoch, message} on the status channel the page gave.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/page_channel.h"

namespace quorin::screen_sound {

inline constexpr char kRouteChanging[] = "route-changing";
inline constexpr char kRouteReady[] = "route-ready";
inline constexpr char kRouteChangingText[] = "маршрут звука пересоздаётся";
inline constexpr char kRouteReadyText[] = "новый маршрут звука запущен";
inline constexpr char kCapturePanicked[] = "capture-panicked";

struct ScreenAudioStatusSink {
  std::optional<shell::PageChannel> channel;  // none: nothing is sent
  std::optional<std::string> request_id;
  std::uint64_t epoch = 0;
};

struct ScreenAudioStatus {
  std::string code;
  std::string stage;
  std::optional<std::string> request_id;
  std::uint64_t epoch = 0;
  std::string message;
};

shell::Json serialize(const ScreenAudioStatus& status);

namespace audio_capture_stop {
// The stop reason of a failure text: a reason code as itself, a cancelled or closed start as
// "epoch-revoked", anything else "capture-failed".
std::string classify(std::string_view text);
}  // namespace audio_capture_stop

// Classifies, logs and sends one failure; a page that closed the channel is not an error.
void send_status(const ScreenAudioStatusSink& sink, const std::string& text, const std::string& stage);
void send_progress(const ScreenAudioStatusSink& sink, const std::string& code, const std::string& stage,
                   const std::string& message);

}  // namespace quorin::screen_sound
