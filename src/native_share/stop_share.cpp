#include "base/log.h"
#include "src/native_share/runtime.h"
#include "src/native_share/share.h"
#include "src/native_share/summary.h"
#include "src/native_share/within.h"

#include <boost/asio/this_coro.hpp>

namespace quorin::native_share {

namespace {

ShareSummary summary_of(const ShareHandle& share) {
  const auto& stats = *share.capture->stats;
  const auto& counters = *share.cells.counters;
  ShareSummary s;
  s.seconds = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - share.started).count());
  s.width = share.width;
  s.height = share.height;
  s.frames = stats.delivered.load();
  s.encoder_skipped = stats.encoder_dropped.load();
  s.rate_dropped = stats.skipped_by_pacing.load();
  s.keyframes = counters.keyframes.load();
  s.keyframe_requests = counters.keyframe_requests.load();
  s.target_bitrate = counters.target_bitrate.load();
  s.lowest_target = counters.lowest_target.load();
  s.lowest_ceiling = counters.lowest_ceiling.load();
  s.gpu_class = stats.gpu_queue.load();
  s.gpu_failures = stats.gpu_failures.load();
  s.rebuilds = stats.rebuilds.load();
  return s;
}

}  // namespace

boost::asio::awaitable<void> stop_share(std::shared_ptr<ShareHandle> share) {
  share->stop->store(true);
  std::optional<screen_capture::CaptureWorker> capture = std::move(share->capture);
  share->capture.reset();
  if (capture && capture->stats->delivered.load() > 0) {
    share->capture = std::move(capture);
    log::to("app_lib::native_share")->warn("{}", viewer_ceiling_log(summary_of(*share)));
    capture = std::move(share->capture);
    share->capture.reset();
  }
  // The capture thread is joined off the loop while the room closes; the capture's own limit
  // logs a clean-up it cannot confirm.
  auto joining = std::make_shared<BlockingJob>(co_await boost::asio::this_coro::executor);
  std::function<void()> join =
      [held = std::make_shared<std::optional<screen_capture::CaptureWorker>>(std::move(capture))] {
        if (*held) screen_capture::stop_worker(**held);
        held->reset();
      };
  joining->start(std::move(join));
  co_await within<bool>(kCloseLimit, closed(share->room));
  co_await joining->wait();
  {
    std::lock_guard lock(share->cells.source->mutex);
    share->cells.source->source.reset();
  }
  share->track.reset();
}

}  // namespace quorin::native_share
