#include "src/native_share/commands.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "platform/h264_encoder/openh264.h"
#include "base/log.h"
#include "src/lib/commands/reply.h"
#include "src/native_share/rules.h"
#include "src/native_share/summary.h"
#include "src/native_share/within.h"
#include "src/screen_capture/gate.h"

namespace quorin::native_share {

namespace {

using commands::Outcome;
using shell::Json;
namespace gate = screen_capture::capture_slot;

std::expected<void, std::string> from_main(const shell::Invocation& call) {
  auto window = commands::calling_window(call);
  if (!window) return std::unexpected(window.error());
  if (*window != "main") return std::unexpected(kNotThisWindow);
  return {};
}

bool bad_id(const std::string& id) { return id.empty() || id.size() > kMaxRequestId; }

// Runs `work` on the share's runtime and answers the call with its outcome.
void answer_on_runtime(const shell::Invocation& call, const std::shared_ptr<ПоказНатив>& state,
                       boost::asio::awaitable<Outcome> work) {
  shell::Responder responder = call.responder;
  if (!state->runtime->start()) return commands::answer(responder, records::fail(kStartCancelled));
  boost::asio::co_spawn(state->runtime->executor(), std::move(work),
                        [responder](std::exception_ptr failure, Outcome outcome) {
                          if (failure) outcome = records::fail("native share task failed");
                          commands::answer(responder, std::move(outcome));
                        });
}

void start(shell::Invocation& call, const ShareEnvironment& base) {
  auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
  if (auto checked = from_main(call); !checked) return refuse(checked.error());
  auto request = commands::arguments(call).record<records::ПросьбаПоказа>("request");
  if (!request) return refuse(request.error());
  if (bad_id(request->requestId)) return refuse(kBadRequestId);
  auto state = commands::managed<ПоказНатив>(call);
  auto generation = gate::begin_request(state->capture->gate, request->requestId);
  if (!generation) return refuse(generation.error());
  ShareEnvironment env = base;
  shell::App* app = call.app;
  env.page_ended = [app] { (void)app->emit("native-screen-page-ended", Json()); };
  answer_on_runtime(call, state,
                    [](records::ПросьбаПоказа asked, std::shared_ptr<ПоказНатив> share_state, std::uint64_t current,
                       ShareEnvironment with) -> boost::asio::awaitable<Outcome> {
                      auto size = co_await run_share(std::move(asked), share_state, current, std::move(with));
                      if (!size) co_return records::fail(size.error());
                      co_return Json::parse(records::ShareSize{size->width, size->height}.serialize());
                    }(std::move(*request), state, *generation, std::move(env)));
}

boost::asio::awaitable<Outcome> stats(std::optional<std::string> id, std::shared_ptr<ПоказНатив> state) {
  if (!state->slot->lock.try_lock()) co_return Json();
  LockHold hold(state->slot->lock);
  auto share = state->slot->share;
  if (!share || !id || *id != share->request_id) co_return Json();
  const auto since = std::chrono::steady_clock::now() - share->started;
  share->heartbeat->store(
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
  records::NativeShareStats out;
  out.alive = share->room->connection_state() == room::ConnectionState::connected;
  if (share->capture) {
    if (auto failure = screen_capture::last_failure(*share->capture->stats)) {
      out.failure = records::ShareFailure::from_message(failure->message);
    }
    out.frames = share->capture->stats->delivered.load();
  }
  out.width = share->width;
  out.height = share->height;
  out.keyframes = share->cells.counters->keyframes.load();
  out.keyframeRequests = share->cells.counters->keyframe_requests.load();
  out.rejected = share->cells.counters->rejected.load();
  out.targetBitrate = share->cells.counters->target_bitrate.load();
  out.seconds = std::chrono::duration<double>(since).count();
  auto room = share->room;
  hold.release();

  auto report = co_await within<std::expected<room::StatsReport, std::string>>(kStatsLimit, room->stats());
  if (report && *report) {
    const auto video = stats_video((*report)->publisher);
    out.rtpAvailable = !video.rtc.id.empty();  // the zero record has none
    out.width = video.outbound.frame_width;
    out.height = video.outbound.frame_height;
    out.frames = video.outbound.frames_encoded;
    out.bytes = video.sent.bytes_sent;
  }
  co_return Json::parse(out.serialize());
}

boost::asio::awaitable<Outcome> stop(std::uint64_t generation, std::shared_ptr<ПоказНатив> state) {
  co_await state->slot->lock.lock();
  LockHold hold(state->slot->lock);
  if (gate::current_generation(state->capture->gate) != generation) co_return Json();
  if (auto share = std::move(state->slot->share)) {
    co_await stop_share(share);
    log::to("app_lib::native_share")->info("[показ·натив] остановлен");
  }
  co_return Json();
}

}  // namespace

void register_commands(commands::Registry& registry, ShareEnvironment environment) {
  registry.add("screen_native_share_supported", [](shell::Invocation& call) {
    auto checked = from_main(call);
    commands::answer(call.responder, checked ? Outcome(Json(std::uint64_t{0})) : records::fail(checked.error()));
  });
  registry.add("screen_native_share_start", [environment](shell::Invocation& call) { start(call, environment); });
  registry.add("screen_native_share_stats", [](shell::Invocation& call) {
    if (auto checked = from_main(call); !checked)
      return commands::answer(call.responder, records::fail(checked.error()));
    auto id = commands::arguments(call).optional_text("requestId");
    if (!id) return commands::answer(call.responder, records::fail(id.error()));
    auto state = commands::managed<ПоказНатив>(call);
    answer_on_runtime(call, state, stats(std::move(*id), state));
  });
  registry.add("screen_native_share_stop", [](shell::Invocation& call) {
    auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
    if (auto checked = from_main(call); !checked) return refuse(checked.error());
    auto id = commands::arguments(call).text("requestId");
    if (!id) return refuse(id.error());
    if (bad_id(*id)) return refuse(kBadRequestId);
    auto state = commands::managed<ПоказНатив>(call);
    auto [stopped, generation] = gate::stop_request(state->capture->gate, *id);
    if (!stopped) return commands::answer(call.responder, Json());
    if (auto released = release_capture(*state, generation); !released) return refuse(released.error());
    answer_on_runtime(call, state, stop(generation, state));
  });
}

ShareEnvironment program_environment() {
  ShareEnvironment env;
  env.platform = screen_capture::program_platform();
  env.encoder = [] { return h264::openh264_adapter(); };
  return env;
}

}  // namespace quorin::native_share
