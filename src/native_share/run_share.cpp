#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/log.h"
#include "src/native_share/rules.h"
#include "src/native_share/share.h"
#include "src/native_share/viewer_cap.h"
#include "src/native_share/within.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/start.h"

namespace quorin::native_share {

namespace {

namespace vs = rtc_binding::video_source;
namespace gate = screen_capture::capture_slot;
using Result = std::expected<Size, std::string>;

bool current(ПоказНатив& state, std::uint64_t generation) {
  return gate::current_generation(state.capture->gate) == generation;
}

boost::asio::awaitable<void> close_briefly(std::shared_ptr<room::Room> room) {
  co_await within<bool>(kCloseLimit, closed(room));
}

// The start's steps while the share slot is held; the caller cleans up after a failure.
boost::asio::awaitable<Result> start_held(const records::ПросьбаПоказа& request, std::shared_ptr<ПоказНатив> state,
                                          std::uint64_t generation, const ShareEnvironment& env,
                                          std::shared_ptr<std::atomic<bool>> stop, bool& logged) {
  auto logger = log::to("app_lib::native_share");
  if (!current(*state, generation)) co_return std::unexpected(kStartCancelled);
  if (auto old = std::move(state->slot->share)) co_await stop_share(old);
  logged = true;

  if (auto refused = check_request(request); !refused.empty()) co_return std::unexpected(refused);

  room::RoomOptions options = env.room_options;
  options.auto_subscribe = false;
  options.adaptive_stream = false;
  options.join_timeout = kConnectLimit;
  const auto executor = co_await boost::asio::this_coro::executor;
  std::function<void(std::expected<std::shared_ptr<room::Room>, std::string>)> close_late =
      [executor](std::expected<std::shared_ptr<room::Room>, std::string> late) {
        if (late) boost::asio::co_spawn(executor, close_briefly(*late), boost::asio::detached);
      };
  auto connecting =
      co_await within(kConnectLimit, room::Room::connect(request.url, request.token, options, state->runtime->peers()),
                      std::move(close_late));
  if (!connecting) co_return std::unexpected(kConnectLate);
  if (!*connecting) co_return std::unexpected(kConnectFailed + scrub(connecting->error(), request.url, request.token));
  std::shared_ptr<room::Room> room = **connecting;
  {
    std::lock_guard lock(state->exit_leg->mutex);
    state->exit_leg->room = room;
  }

  ShareCells cells;
  share_viewer_cap::watch_viewer_cap(executor, parent_identity(room->local_participant().identity), room->events(),
                                     room, cells.viewer_ceiling);
  if (!current(*state, generation)) {
    co_await close_briefly(room);
    co_return std::unexpected(kStartCancelled);
  }

  const ShareSettings settings = settings_of(request);
  auto capture_state = state->capture;
  auto callbacks = std::make_shared<ShareCallbacks>(
      cells, settings.bitrate_cap, settings.initial_bitrate,
      [capture_state, generation] { return gate::current_generation(capture_state->gate) == generation; });
  screen_capture::StartRequest capture;
  capture.source_id = request.sourceId;
  capture.max_side = settings.max_side;
  capture.fps = settings.fps;
  capture.dead = stop;
  capture.page_pid = request.windowPid;
  capture.encoder = screen_capture::EncoderConfig{callbacks, env.encoder()};
  // Built before the co_await: the compiler mishandles temporaries with captures inside one.
  std::function<std::expected<screen_capture::CaptureWorker, std::string>()> job =
      [platform = env.platform, start = std::make_shared<screen_capture::StartRequest>(std::move(capture))] {
        return screen_capture::start_capture_thread(platform, std::move(*start));
      };
  auto started = co_await run_blocking(std::move(job));
  if (!started.value) {
    co_await close_briefly(room);
    co_return std::unexpected(kCaptureCrashed);
  }
  if (!*started.value) {
    co_await close_briefly(room);
    co_return std::unexpected(started.value->error());
  }

  auto share = std::make_shared<ShareHandle>();
  share->request_id = request.requestId;
  share->room = room;
  share->stop = stop;
  share->cells = cells;
  share->width = (*started.value)->width;
  share->height = (*started.value)->height;
  share->capture = std::move(**started.value);
  share->generation = generation;
  const std::string name = "screen:" + request.requestId;
  auto source = vs::new_video_track_source({share->width, share->height});
  share->track = room::LocalVideoTrack::create(state->runtime->peers(), name, source);
  share->started = std::chrono::steady_clock::now();
  if (!current(*state, generation)) {
    co_await stop_share(share);
    co_return std::unexpected(kStartCancelled);
  }

  room::VideoPublishOptions publish;
  publish.name = name;
  publish.source = room::TrackSource::screenshare;
  publish.encoder_backend = rtc_binding::VideoEncoderBackend::Preencoded;
  publish.max_bitrate = settings.bitrate_cap;
  publish.max_framerate = static_cast<double>(settings.fps);
  auto published = co_await within<std::expected<room::Publication, std::string>>(
      kPublishLimit, room->publish_video_track(share->track, publish));
  if (!published) {
    co_await stop_share(share);
    co_return std::unexpected(kPublishLate);
  }
  if (!*published) {
    co_await stop_share(share);
    co_return std::unexpected(kPublishFailed + scrub(published->error(), request.url, request.token));
  }

  {
    std::lock_guard lock(cells.source->mutex);
    cells.source->source = source;
  }
  logger->info("[показ·натив] начат {}×{} {} к/с, до {} кбит/с", share->width, share->height, settings.fps,
               settings.bitrate_cap / 1000);
  if (!current(*state, generation)) {
    logged = false;
    co_await stop_share(share);
    co_return std::unexpected(kStartCancelled);
  }
  // The page's silence counts from here: a publication the room held for seconds is not silence.
  share->started = std::chrono::steady_clock::now();
  boost::asio::co_spawn(executor, watch_page(state, share, env.page_ended, steady_watch_clock()),
                        boost::asio::detached);
  state->slot->share = share;
  co_return Size{share->width, share->height};
}

}  // namespace

boost::asio::awaitable<Result> run_share(records::ПросьбаПоказа request, std::shared_ptr<ПоказНатив> state,
                                         std::uint64_t generation, ShareEnvironment env) {
  const std::string request_id = request.requestId;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  if (auto claimed = claim_capture(*state, generation, stop); !claimed) co_return std::unexpected(claimed.error());

  co_await state->slot->lock.lock();
  LockHold hold(state->slot->lock);
  bool logged = false;
  Result result = co_await start_held(request, state, generation, env, stop, logged);
  hold.release();
  if (result) co_return result;

  if (logged) log::to("app_lib::native_share")->warn("[показ·натив] не начат: {}", result.error());
  auto [stopped, next] = gate::stop_request(state->capture->gate, request_id);
  if (stopped) (void)release_capture(*state, next);
  co_return result;
}

}  // namespace quorin::native_share
