#include "src/screen_capture/commands.h"

#include <algorithm>

#include "base/log.h"
#include "platform/capture/clock.h"
#include "records/screen_share.h"
#include "src/lib/commands/reply.h"
#include "src/screen_capture/claim.h"
#include "src/screen_capture/command_steps.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/page_watch.h"
#include "src/screen_capture/picker_commands.h"
#include "src/screen_capture/slot.h"
#include "src/screen_capture/start_args.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

namespace {

using shell::Json;

// A request the page-silence watch ended is a bridge stopped by a silent page, unless the delivery
// already stopped it with a reason of its own.
void record_page_silence(PageQueue& queue, capture::clock::Duration silent) {
  std::uint32_t none = 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(silent).count();
  if (!queue.stop_reason.compare_exchange_strong(none, 1)) return;
  queue.silent_ms.store(static_cast<std::uint32_t>(ms));
  log::to("app_lib")->warn("[показ] страница молчит {} мс — запрос захвата снят", ms);
}

commands::Outcome supported(const shell::Invocation& call, Platform& platform) {
  if (auto checked = main_window(call); !checked) return records::fail(checked.error());
  return Json(!platform.backend->unsupported().has_value());
}

void start(shell::Invocation& call, const std::shared_ptr<Platform>& platform) {
  auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
  if (auto checked = main_window(call); !checked) return refuse(checked.error());
  auto args = CaptureStartArgs::read(call);
  if (!args) return refuse(args.error());

  auto state = commands::managed<КартинкаПоказа>(call);
  auto queue = commands::managed<ОчередьМоста>(call)->queue;
  auto generation = capture_slot::begin_request(state->slot->gate, args->stream.request_id);
  if (!generation) return refuse(generation.error());

  ClaimRequest request{args->source_id,  args->max_side, args->fps, std::move(args->stream.stream),
                       args->window_pid, queue};
  on_pool(call.responder,
          [platform, slot = state->slot, generation = *generation, request = std::move(request),
           watch = args->stream.heartbeat, share = args->share_request_id, queue,
           link = call.app->link()]() mutable -> commands::Outcome {
            if (capture_slot::current_generation(slot->gate) != generation) return records::fail(kStartCancelled);
            // No native share of this program offers its capture to the page.
            if (share) return records::fail(kShareEnded);
            auto size = screen_capture_start_claim(platform, *slot, generation, std::move(request));
            if (!size) return records::fail(size.error());
            if (watch) {
              start_page_watch(slot, generation, [link, queue](capture::clock::Duration silent) {
                record_page_silence(*queue, silent);
                link->reach([](shell::App& shell) { (void)shell.emit("native-screen-page-ended", Json()); });
              });
            }
            return Json::array({size->width, size->height});
          });
}

void stop(shell::Invocation& call) {
  auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
  if (auto checked = main_window(call); !checked) return refuse(checked.error());
  auto request_id = commands::arguments(call).optional_text("requestId");
  if (!request_id) return refuse(request_id.error());
  auto slot = commands::managed<КартинкаПоказа>(call)->slot;
  auto [matched, generation] = capture_slot::stop_request(slot->gate, *request_id);
  if (!matched) return commands::answer(call.responder, Json());
  on_pool(call.responder, [slot, generation]() -> commands::Outcome {
    if (auto released = capture_slot::release(*slot, generation); !released) return records::fail(released.error());
    return Json();
  });
}

commands::Outcome ack(const shell::Invocation& call) {
  if (auto checked = main_window(call); !checked) return records::fail(checked.error());
  auto args = AckArgs::read(call);
  if (!args) return records::fail(args.error());
  auto slot = commands::managed<КартинкаПоказа>(call)->slot;
  auto taken =
      acknowledge_frames(slot->gate, *commands::managed<ОчередьМоста>(call)->queue, args->request_id, args->parsed);
  if (!taken) return records::fail(taken.error());
  return Json();
}

records::GpuPriority priority_of(std::int64_t value) {
  if (value == 5) return records::GpuPriority::realtime;
  if (value == 4) return records::GpuPriority::high;
  return records::GpuPriority::normal;
}

records::ScalePath path_of(std::uint64_t value) {
  if (value == 2) return records::ScalePath::mips;
  if (value == 1) return records::ScalePath::exact;
  return records::ScalePath::none;
}

records::CaptureStats running_stats(const CaptureWorker& worker, const PageQueue& queue) {
  CaptureStats& stats = *worker.stats;
  records::CaptureStatsRunning out;
  out.auditTiming = audit_timing_report(stats);
  if (auto failure = last_failure(stats)) out.failure = records::ShareFailure::from_message(failure->message);
  out.вПолёте = queue.sent.load() - queue.parsed.load();
  const std::uint64_t size = stats.output_size.load();
  out.высота = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
  out.ширина = static_cast<std::uint32_t>(size >> 32);
  out.идёт = worker.running->load();
  out.мимоЧастоты = stats.skipped_by_pacing.load();
  out.отдано = stats.delivered.load();
  out.очередьВидеокарты = priority_of(stats.gpu_queue.load());
  out.пересборок = stats.rebuilds.load();
  out.пересозданий = stats.pool_recreations.load();
  out.потолокСтороны = stats.side_ceiling.load();
  out.придержано = queue.held_back.load();
  out.путьУменьшения = path_of(stats.downscale_path.load());
  out.сбоевВидеокарты = stats.gpu_failures.load();
  out.уменьшено = stats.downscaled.load();
  return out;
}

records::CaptureStats stopped_stats(const PageQueue& queue) {
  records::CaptureStatsStopped out;
  out.молчалМс = queue.silent_ms.load();
  out.придержано = queue.held_back.load();
  const std::uint32_t reason = queue.stop_reason.load();
  out.причинаСтопа = reason == 1   ? records::BridgeStopReason::page_silent
                     : reason == 2 ? records::BridgeStopReason::send_failing
                                   : records::BridgeStopReason::never_started;
  return out;
}

}  // namespace

void register_commands(commands::Registry& registry, std::shared_ptr<Platform> platform) {
  register_picker_commands(registry, platform);
  registry.add("screen_capture_supported",
               [platform](shell::Invocation& call) { commands::answer(call.responder, supported(call, *platform)); });
  registry.add("screen_capture_start", [platform](shell::Invocation& call) { start(call, platform); });
  registry.add("screen_capture_stop", stop);
  registry.add("screen_capture_ack", [](shell::Invocation& call) { commands::answer(call.responder, ack(call)); });
  registry.add("screen_capture_alive", [](shell::Invocation& call) {
    commands::answer(call.responder, on_idle_slot(call, *commands::managed<КартинкаПоказа>(call)->slot,
                                                  [](ScreenSlot& slot) -> commands::Outcome {
                                                    return Json(slot.worker && slot.worker->running->load());
                                                  }));
  });
  registry.add("screen_capture_stats", [](shell::Invocation& call) {
    auto queue = commands::managed<ОчередьМоста>(call)->queue;
    commands::answer(
        call.responder,
        on_idle_slot(call, *commands::managed<КартинкаПоказа>(call)->slot, [&](ScreenSlot& slot) -> commands::Outcome {
          auto stats = slot.worker ? running_stats(*slot.worker, *queue) : stopped_stats(*queue);
          return Json::parse(records::serialize(stats));
        }));
  });
}

}  // namespace quorin::screen_capture
