#include "src/screen_sound/capture.h"

#include <pthread.h>

#include <system_error>
#include <thread>
#include <vector>

#include "platform/capture/clock.h"
#include "base/log.h"
#include "src/mmcss/mmcss.h"

namespace quorin::screen_sound {

namespace {

namespace clock = capture::clock;
namespace lb = audio_devices::loopback;
using Failure = std::unexpected<std::string>;
constexpr auto kUnstableFor = std::chrono::seconds(4);
constexpr auto kSettledAfter = std::chrono::seconds(1);
constexpr auto kPauseStep = std::chrono::milliseconds(10);
constexpr int kPauseSteps = 10;
constexpr std::size_t kPacketCapacity = 61440;

std::string activation_text(const lb::ActivationFailure& failure) {
  switch (failure.kind) {
    case lb::ActivationFailure::Kind::unreadable:
      return "итог запроса не прочитан: " + failure.error;
    case lb::ActivationFailure::Kind::refused:
      return "устройство отказало: " + failure.error;
    case lb::ActivationFailure::Kind::empty:
      return "устройство ответило пустотой";
    case lb::ActivationFailure::Kind::wrong_interface:
      return "не тот интерфейс: " + failure.error;
  }
  return "устройство отказало: " + failure.error;
}

// One route from activation to the end of its pump. `unstable_since` is the mark of the first
// rebuild that has not settled yet; a run that flows for a second clears it.
std::expected<void, std::string> one_run(const CaptureRun& run, std::optional<clock::Instant>& unstable_since) {
  run.stage.set("before-start");
  auto target = run.source.resolve();
  if (!target) return Failure(target.error());
  mmcss::register_mmcss_thread(mmcss::MmcssTask::ProAudio, mmcss::MmcssPriority::Critical,
                               screen_capture::kSoundThreadName);
  auto activation = run.loopback.activate(*target);
  if (!activation) return Failure("запрос устройства отклонён: " + activation.error());
  if (!(*activation)->wait(kActivationWait)) return Failure(kActivationTimeout);
  auto client = (*activation)->result();
  if (!client) return Failure(activation_text(client.error()));
  auto& device = **client;
  if (auto ready = device.initialize(); !ready) return Failure("поток не настроен: " + ready.error());

  auto enter = [&](const char* stage) -> std::expected<void, std::string> {
    run.stage.set(stage);
    return run.source.on_stage(stage, *target);
  };
  if (auto checked = enter("before-start"); !checked) return checked;
  if (auto began = device.start(); !began) return Failure("захват не запустился: " + began.error());
  if (auto checked = enter("route-ready"); !checked) {
    device.stop();
    return checked;
  }
  run.started();

  const std::vector<std::uint8_t> silence(kSilenceBytes, 0);
  std::vector<std::uint8_t> packet;
  packet.reserve(kPacketCapacity);
  std::optional<clock::Instant> flowing_since;
  auto flowed = [&](const char* stage) -> std::expected<void, std::string> {
    if (auto checked = enter(stage); !checked) return checked;
    const auto now = clock::now();
    if (!flowing_since) flowing_since = now;
    if (now - *flowing_since >= kSettledAfter) unstable_since.reset();
    return {};
  };

  std::expected<void, std::string> outcome;
  while (outcome && !run.stop.load()) {
    auto signalled = device.wait(kPacketWait);
    if (!signalled) {
      outcome = Failure("ожидание звука отказало: " + signalled.error());
      break;
    }
    if (!*signalled) {
      run.counters.silence_inserted.fetch_add(1);
      outcome = flowed("silence");
      if (outcome) run.sink(silence);
      continue;
    }
    outcome = flowed("packet");
    while (outcome) {
      auto frames = device.next_packet_frames();
      if (!frames) {
        outcome = Failure("очередь звука недоступна: " + frames.error());
        break;
      }
      if (*frames == 0) break;
      auto view = device.get_buffer();
      if (!view) {
        outcome = Failure("буфер звука недоступен: " + view.error());
        break;
      }
      if (view->frames == 0) {
        if (auto released = device.release_buffer(0); !released) {
          outcome = Failure("пустой буфер звука не отпущен: " + released.error());
        }
        continue;
      }
      run.counters.packets.fetch_add(1);
      const std::size_t bytes = std::size_t{view->frames} * lb::kBytesPerFrame;
      packet.clear();
      if (view->silent || view->samples.size() * sizeof(float) < bytes) {
        packet.resize(bytes, 0);
        run.counters.silent_packets.fetch_add(1);
      } else {
        const auto* first = reinterpret_cast<const std::uint8_t*>(view->samples.data());
        packet.insert(packet.end(), first, first + bytes);
      }
      if (auto released = device.release_buffer(view->frames); !released) {
        outcome = Failure("буфер звука не отпущен: " + released.error());
        break;
      }
      outcome = flowed("packet");
      if (outcome) run.sink(packet);
    }
  }
  device.stop();
  return outcome;
}

}  // namespace

void StageCell::set(std::string_view stage) {
  std::lock_guard guard(lock_);
  stage_ = stage;
}

std::string StageCell::get() const {
  std::lock_guard guard(lock_);
  return stage_;
}

std::expected<void, std::string> run_capture(const CaptureRun& run) {
  std::optional<clock::Instant> unstable_since;
  while (!run.stop.load()) {
    if (unstable_since) {
      if (clock::now() - *unstable_since >= kUnstableFor) return Failure(kRouteUnstable);
      for (int step = 0; step < kPauseSteps; ++step) {
        clock::sleep_for(kPauseStep);
        if (run.stop.load()) return {};
      }
    }
    auto outcome = one_run(run, unstable_since);
    if (outcome || run.stop.load()) return {};
    if (outcome.error() != kOwnerChanged) return outcome;
    if (!unstable_since) unstable_since = clock::now();
  }
  return {};
}

namespace {

// A channel of room for one: the first report is kept, later ones are dropped.
struct StartReport {
  std::mutex lock;
  std::optional<std::expected<void, std::string>> report;

  void send(std::expected<void, std::string> value) {
    {
      std::lock_guard guard(lock);
      if (report) return;
      report = std::move(value);
    }
    clock::poke();
  }
  bool arrived() {
    std::lock_guard guard(lock);
    return report.has_value();
  }
};

struct ThreadInput {
  clock::Participant participant;
  CaptureRequest request;
  std::shared_ptr<StartReport> report;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<bool>> running;
  std::shared_ptr<std::atomic<bool>> ended;
  std::shared_ptr<LoopbackCounters> counters;
};

void capture_thread_main(ThreadInput input) {
  input.participant.enter();
  pthread_setname_np(pthread_self(), screen_capture::system_thread_name(screen_capture::kSoundThreadName).c_str());
  auto logger = log::to("app_lib::audio_loopback");
  StageCell stage;
  auto report = input.report;
  auto running = input.running;
  std::expected<void, std::string> outcome;
  bool crashed = false;
  try {
    const CaptureRun run{*input.request.loopback,
                         *input.stop,
                         stage,
                         *input.request.source,
                         *input.counters,
                         [report, running] {
                           running->store(true);
                           report->send({});
                         },
                         input.request.sink};
    outcome = run_capture(run);
  } catch (...) {
    crashed = true;
  }
  running->store(false);
  if (crashed) {
    if (input.request.status) send_status(*input.request.status, kCapturePanicked, stage.get());
    logger->error("[звук показа] поток захвата УПАЛ паникой");
    report->send(Failure(kThreadCrashed));
  } else if (!outcome) {
    if (input.request.status) send_status(*input.request.status, outcome.error(), stage.get());
    logger->error("[звук показа] захват остановлен: {}", outcome.error());
    report->send(Failure(outcome.error()));
  }
  // The run's device objects and the route watch go before the slot sees the end.
  input.request = {};
  input.ended->store(true);
  clock::poke();
}

}  // namespace

std::expected<LoopbackWorker, std::string> start_capture_thread(CaptureRequest request) {
  if (!request.loopback) return Failure("захват звука здесь невозможен");
  LoopbackWorker worker;
  auto report = std::make_shared<StartReport>();
  ThreadInput input{clock::Participant(), std::move(request), report,         worker.stop,
                    worker.running,       worker.ended,       worker.counters};
  try {
    worker.thread = std::thread(capture_thread_main, std::move(input));
  } catch (const std::system_error& failure) {
    return Failure(std::string("поток захвата не создан: ") + failure.what());
  }
  auto ended = worker.ended;
  clock::wait_until(clock::now() + kStartReportLimit, [&] { return report->arrived() || ended->load(); });
  std::optional<std::expected<void, std::string>> got;
  {
    std::lock_guard guard(report->lock);
    got = report->report;
    // Whatever comes later is dropped: nobody listens any more.
    if (!got) report->report = Failure(kNoReport);
  }
  if (!got || !*got) {
    stop_sound_worker(worker);
    return Failure(got ? got->error() : std::string(kNoReport));
  }
  return worker;
}

}  // namespace quorin::screen_sound
