#include "src/screen_capture/workshop.h"

#include <pthread.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "base/log.h"
#include "src/screen_capture/start.h"
#include "src/screen_capture/worker.h"

namespace quorin::screen_capture {

namespace clock = capture::clock;

namespace {

// The workshop answers this long before the caller stops waiting, so the answer is never late.
constexpr auto kReplyMargin = std::chrono::milliseconds(100);

}  // namespace

struct ShotReply {
  std::optional<std::vector<Thumbnail>> value;
  bool abandoned = false;  // the caller stopped waiting: the answer is dropped
};

struct ShotRequest {
  std::vector<std::string> ids;
  std::uint32_t max_side = 0;
  clock::Instant budget_end;
  std::shared_ptr<ShotReply> reply;
};

// Everything the caller and the thread share, behind one mutex; every change is followed by a poke
// of the capture clock, which wakes the waiters.
struct WorkshopMailbox {
  std::mutex mutex;
  std::deque<ShotRequest> requests;
  std::vector<std::vector<std::uint8_t>> spare;  // storage of pictures sent on, in request order
  bool stop = false;
  bool ended = false;
  std::optional<std::expected<void, std::string>> start_report;

  template <class Change>
  void change(Change change) {
    {
      std::lock_guard lock(mutex);
      change();
    }
    clock::poke();
  }
  template <class Read>
  auto read(Read read) {
    std::lock_guard lock(mutex);
    return read();
  }
};

namespace {

std::vector<Thumbnail> serve_request(SessionCache& cache, capture::Device& device, const ShotRequest& request,
                                     std::vector<std::vector<std::uint8_t>> spare) {
  auto logger = log::to("app_lib::screen_capture");
  const auto& ids = request.ids;
  std::erase_if(cache, [&](const auto& entry) { return std::ranges::find(ids, entry.first) == ids.end(); });
  // Every new grabber starts before any frame is awaited, so their first frames come side by side.
  std::map<std::string, std::string> failed;
  for (const auto& id : ids) {
    if (cache.contains(id) || failed.contains(id)) continue;
    if (clock::now() + kFirstFrameLimit > request.budget_end) break;
    if (auto opened = open_session(cache, device, id); !opened) failed.emplace(id, opened.error());
  }
  std::vector<Thumbnail> shots;
  // The same sources come in the same order at every refresh, so the nth storage mostly fits the nth.
  auto storage = [&, next = std::size_t{0}]() mutable {
    return next < spare.size() ? std::move(spare[next++]) : std::vector<std::uint8_t>{};
  };
  for (const auto& id : ids) {
    std::expected<Thumbnail, std::string> shot = std::unexpected("не успели до срока ответа");
    if (auto found = failed.find(id); found != failed.end()) {
      shot = std::unexpected(found->second);
    } else if (cache.contains(id)) {
      shot = workshop_session(cache, device, id, request.max_side, request.budget_end, storage());
    }
    if (shot) {
      shots.push_back(std::move(*shot));
    } else {
      logger->debug("[показ] превью {}: {}", id, shot.error());
    }
  }
  return shots;
}

void serve(WorkshopMailbox& box, Platform& platform) {
  auto logger = log::to("app_lib::screen_capture");
  auto device = platform.backend->create_device();
  if (!device) {
    box.change([&] { box.start_report = std::unexpected("видеоустройство не создано: " + device.error()); });
    return;
  }
  box.change([&] { box.start_report = std::expected<void, std::string>(); });
  SessionCache cache;
  for (;;) {
    clock::wait_until(clock::now() + kWorkshopIdle,
                      [&] { return box.read([&] { return box.stop || !box.requests.empty(); }); });
    std::optional<ShotRequest> request;
    const bool stop = box.read([&] {
      if (!box.stop && !box.requests.empty()) {
        request = std::move(box.requests.front());
        box.requests.pop_front();
      }
      return box.stop;
    });
    if (stop) break;
    if (!request) {
      if (!cache.empty()) logger->debug("[показ] превью: {} сеансов погашены по простою", cache.size());
      cache.clear();
      box.change([&] { box.spare.clear(); });
      continue;
    }
    auto shots = serve_request(cache, **device, *request, box.read([&] { return std::exchange(box.spare, {}); }));
    box.change([&] {
      if (!request->reply->abandoned) request->reply->value = std::move(shots);
    });
  }
  cache.clear();
}

void workshop_thread_main(clock::Participant participant, std::shared_ptr<WorkshopMailbox> box,
                          std::shared_ptr<Platform> platform) {
  participant.enter();
  pthread_setname_np(pthread_self(), system_thread_name(kWorkshopThreadName).c_str());
  try {
    serve(*box, *platform);
  } catch (...) {
    // A crash stays in this thread: the waiting caller gets no pictures, the next request a new
    // workshop.
    log::to("app_lib::screen_capture")->error("[показ] поток {} УПАЛ паникой", kWorkshopThreadName);
  }
  box->change([&] {
    box->ended = true;
    if (!box->start_report) box->start_report = std::unexpected(kWorkshopSilent);
  });
}

}  // namespace

Workshop::Workshop(std::shared_ptr<WorkshopMailbox> mailbox, std::thread thread)
    : mailbox_(std::move(mailbox)), thread_(std::move(thread)) {}

Workshop::~Workshop() {
  mailbox_->change([&] { mailbox_->stop = true; });
  const bool ended =
      clock::wait_until(clock::now() + kJoinLimit, [&] { return mailbox_->read([&] { return mailbox_->ended; }); });
  if (ended) {
    thread_.join();
    return;
  }
  thread_.detach();
  log::to("app_lib::screen_capture")
      ->warn("[показ] поток {} не закончился за {} с — его очистка не подтверждена", kWorkshopThreadName,
             std::chrono::duration_cast<std::chrono::seconds>(kJoinLimit).count());
}

bool Workshop::ended() const {
  return mailbox_->read([&] { return mailbox_->ended; });
}

std::expected<std::unique_ptr<Workshop>, std::string> start_workshop(std::shared_ptr<Platform> platform) {
  if (platform->backend->unsupported()) return std::unexpected(kCaptureUnsupported);
  auto box = std::make_shared<WorkshopMailbox>();
  std::thread thread;
  try {
    thread = std::thread(workshop_thread_main, clock::Participant(), box, platform);
  } catch (const std::system_error& failure) {
    return std::unexpected(std::string("поток мастерской не создан: ") + failure.what());
  }
  clock::wait_until(clock::now() + kStartReportLimit,
                    [&] { return box->read([&] { return box->start_report.has_value(); }); });
  auto report = box->read([&] { return box->start_report; });
  if (report && *report) return std::make_unique<Workshop>(box, std::move(thread));
  // Let go without a join: a thread that failed has ended or ends as soon as it sees the stop.
  box->change([&] { box->stop = true; });
  thread.detach();
  return std::unexpected(report ? report->error() : kWorkshopSilent);
}

void return_shots(Workshop& workshop, std::vector<Thumbnail> shots) {
  WorkshopMailbox& box = workshop.mailbox();
  box.read([&] {
    box.spare.clear();
    for (auto& shot : shots) box.spare.push_back(std::move(shot.pixels));
  });
}

std::vector<Thumbnail> request_shots(Workshop& workshop, const std::vector<std::string>& ids, std::uint32_t max_side) {
  WorkshopMailbox& box = workshop.mailbox();
  auto reply = std::make_shared<ShotReply>();
  const auto deadline = clock::now() + kShotsWait;
  bool sent = false;
  box.change([&] {
    if (box.ended || box.stop) return;
    box.requests.push_back({ids, max_side, deadline - kReplyMargin, reply});
    sent = true;
  });
  if (!sent) return {};
  clock::wait_until(deadline, [&] { return box.read([&] { return reply->value.has_value() || box.ended; }); });
  return box.read([&] {
    if (reply->value) return std::move(*reply->value);
    reply->abandoned = true;
    return std::vector<Thumbnail>{};
  });
}

}  // namespace quorin::screen_capture
