#include "src/screen_capture/start.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>

#include "base/log.h"
#include "src/screen_capture/pin_mta.h"

namespace quorin::screen_capture {

namespace {

namespace clock = capture::clock;
using Report = std::expected<capture::Size, std::string>;

// A channel of capacity 1: the first report is kept, later ones are dropped.
struct StartReport {
  std::mutex mutex;
  std::optional<Report> report;

  void send(Report value) {
    {
      std::lock_guard lock(mutex);
      if (report) return;
      report = std::move(value);
    }
    clock::poke();
  }
  bool arrived() {
    std::lock_guard lock(mutex);
    return report.has_value();
  }
};

struct ThreadInput {
  clock::Participant participant;
  std::shared_ptr<StartReport> report;
  std::shared_ptr<std::atomic<bool>> ended;
  RunArgs args;
};

void capture_thread_main(ThreadInput input) {
  input.participant.enter();
  pthread_setname_np(pthread_self(), system_thread_name(kThreadName).c_str());
  RunArgs& args = input.args;
  args.fps = args.fps == 0 ? 1 : std::min<std::uint32_t>(args.fps, 120);
  auto report = input.report;
  args.report_started = [report](capture::Size size) { report->send(size); };
  auto logger = log::to("app_lib::screen_capture");
  try {
    auto outcome = run_with_device_reset(args);
    if (!outcome) {
      record_failure(*args.stats, outcome.error());
      logger->error("[показ] захват остановлен: {}", outcome.error());
      report->send(std::unexpected(outcome.error()));
    }
  } catch (...) {
    // A crash stays in this thread: it becomes the capture's failure text.
    record_failure(*args.stats, kThreadCrashed);
    logger->error("[показ] поток захвата УПАЛ паникой ({})", kThreadName);
    report->send(std::unexpected(kThreadCrashed));
  }
  args.running->store(false);
  input.ended->store(true);
  clock::poke();
}

}  // namespace

std::expected<CaptureWorker, std::string> start_capture_thread(std::shared_ptr<Platform> platform,
                                                               StartRequest request) {
  com::pin_mta();
  if (auto why = platform->backend->unsupported()) return std::unexpected("захват экрана здесь невозможен: " + *why);
  std::shared_ptr<CaptureSource> source = request.prepared;
  {
    auto device = platform->backend->create_device();
    if (!device) return std::unexpected("видеоустройство не создано: " + device.error());
    if (!source) {
      auto prepared = prepare_source(*platform, **device, request.source_id, request.page_pid);
      if (!prepared) return std::unexpected(prepared.error());
      source = std::move(*prepared);
    }
    if (auto checked = check_source(*platform, **device, *source, request.source_id, request.page_pid); !checked) {
      return std::unexpected(checked.error());
    }
  }
  auto size = source->item->size();
  if (!size) return std::unexpected("размер источника не прочитан: " + size.error());
  if (size->width < 1 || size->height < 1) return std::unexpected(kZeroSize);

  CaptureWorker worker;
  worker.stop = std::make_shared<std::atomic<bool>>(false);
  worker.stats = std::make_shared<CaptureStats>(audit_requested());
  worker.running = std::make_shared<std::atomic<bool>>(false);
  worker.ended = std::make_shared<std::atomic<bool>>(false);
  worker.source = source;
  auto report = std::make_shared<StartReport>();

  ThreadInput input{clock::Participant(), report, worker.ended, RunArgs{}};
  RunArgs& args = input.args;
  args.platform = platform;
  args.source_id = request.source_id;
  args.max_side = request.max_side;
  args.fps = request.fps;
  args.stop = worker.stop;
  args.dead = request.dead ? request.dead : std::make_shared<std::atomic<bool>>(false);
  args.running = worker.running;
  args.stats = worker.stats;
  args.source = source;
  args.bridge = std::move(request.bridge);
  args.encoder = std::move(request.encoder);
  args.page_pid = request.page_pid;
  try {
    worker.thread = std::thread(capture_thread_main, std::move(input));
  } catch (const std::system_error& failure) {
    return std::unexpected(std::string("поток захвата не создан: ") + failure.what());
  }

  clock::wait_until(clock::now() + kStartReportLimit, [&] { return report->arrived(); });
  std::optional<Report> got;
  {
    std::lock_guard lock(report->mutex);
    got = report->report;
    // Whatever comes later is dropped: nobody listens any more.
    if (!got) report->report = std::unexpected(kNoReport);
  }
  if (!got) {
    stop_worker(worker);
    return std::unexpected(kNoReport);
  }
  if (!*got) {
    stop_worker(worker);
    return std::unexpected(got->error());
  }
  worker.width = (*got)->width;
  worker.height = (*got)->height;
  return worker;
}

}  // namespace quorin::screen_capture
