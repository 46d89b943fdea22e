#include "src/screen_sound/status.h"

#include <array>

#include "base/log.h"

namespace quorin::screen_sound {

shell::Json serialize(const ScreenAudioStatus& status) {
  shell::Json out = shell::Json::object();
  out["code"] = status.code;
  out["stage"] = status.stage;
  out["requestId"] = status.request_id ? shell::Json(*status.request_id) : shell::Json();
  out["epoch"] = status.epoch;
  out["message"] = status.message;
  return out;
}

namespace audio_capture_stop {

std::string classify(std::string_view text) {
  static constexpr std::array<std::string_view, 8> reasons = {
      "window-gone",       "epoch-revoked",        "bridge-silence",        "capture-panicked",
      "output-owner-gone", "output-owner-changed", "page-mute-unconfirmed", "output-route-unstable"};
  for (auto reason : reasons) {
    if (text == reason) return std::string(reason);
  }
  if (text == "запуск захвата отменён" || text == "страница захвата закрыта") return "epoch-revoked";
  return "capture-failed";
}

}  // namespace audio_capture_stop

namespace {

void send(const ScreenAudioStatusSink& sink, ScreenAudioStatus status) {
  if (sink.channel) (void)sink.channel->push(serialize(status));
}

}  // namespace

void send_status(const ScreenAudioStatusSink& sink, const std::string& text, const std::string& stage) {
  const std::string request = sink.request_id ? "Some(\"" + *sink.request_id + "\")" : "None";
  log::to("app_lib")->warn("[звук показа] request={} epoch={} stage={} reason={}", request, sink.epoch, stage, text);
  send(sink, {audio_capture_stop::classify(text), stage, sink.request_id, sink.epoch, text});
}

void send_progress(const ScreenAudioStatusSink& sink, const std::string& code, const std::string& stage,
                   const std::string& message) {
  send(sink, {code, stage, sink.request_id, sink.epoch, message});
}

}  // namespace quorin::screen_sound
