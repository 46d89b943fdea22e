#include "src/screen_sound/start_wait.h"

#include "platform/capture/clock.h"
#include "src/screen_sound/bridge.h"
#include "src/screen_sound/capture.h"
#include "src/screen_sound/route_watch.h"

namespace quorin::screen_sound {

namespace clock = capture::clock;

namespace {

void reset_queue(screen_capture::SoundQueue& queue) {
  queue.sent.store(0);
  queue.parsed.store(0);
  queue.dropped.store(0);
  queue.silence_ms.store(0);
  queue.dead.store(false);
}

std::expected<screen_capture::LoopbackWorker, std::string> start_sound(SoundStartRequest& request,
                                                                       std::uint32_t engine_pid) {
  reset_queue(*request.queue);
  auto bridge_reset = std::make_shared<std::atomic<bool>>(false);
  auto bridge = std::make_shared<ScreenSoundBridge>(request.stream, request.queue, bridge_reset);
  const ScreenAudioStatusSink status{request.status, request.request_id, request.generation};

  RouteContext route;
  route.window_pid = request.window_pid;
  route.window_source_id = request.window_source_id;
  route.page_engine_pid = engine_pid;
  route.page_mute = request.page_mute;
  route.status = status;
  route.slot = request.slot;
  route.generation = request.generation;
  route.queue = request.queue;
  route.bridge_reset = bridge_reset;
  route.owner = request.owner;

  CaptureRequest capture;
  capture.loopback = request.loopback;
  capture.source = std::make_shared<RouteWatch>(std::move(route));
  capture.sink = [bridge](std::span<const std::uint8_t> bytes) { bridge->push(bytes); };
  capture.status = status;
  return start_capture_thread(std::move(capture));
}

}  // namespace

std::expected<void, std::string> screen_audio_start_wait(SoundStartRequest request,
                                                         std::shared_ptr<EngineAnswer> answer) {
  auto came = answer->wait(kEngineAnswerLimit);
  if (!came) return std::unexpected(kEngineSilent);
  auto engine = *came;
  if (!engine) return std::unexpected(kEngineUnavailable);
  auto slot = request.slot;
  const std::uint64_t generation = request.generation;
  return screen_capture::sound_slot::claim(*slot, generation, [&] { return start_sound(request, *engine); });
}

}  // namespace quorin::screen_sound
