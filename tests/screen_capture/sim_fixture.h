/*
 * Runs capture workers against the simulated system in virtual time and collects what they send.
 * `start` builds a request whose bridge carries the sink from `channel`; messages then land in
 * `received` under the mutex, and tests read them through `messages`. All workers of one test
 * share the same page queue, `dead` flag and message list. Tests advance time with `run_until`,
 * and TearDown stops the workers before the clock turns real again.
 */
#pragma once
// A capture on the simulated system, on the virtual clock, with a page that takes every frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/capture/simulation.h"
#include "src/screen_capture/start.h"
#include "tests/support/paused_child.h"

namespace quorin::screen_capture::sim {

namespace clock = capture::clock;
using namespace std::chrono_literals;

// Counts the raises and restores of the capture runs.
class RecordingGpu final : public GpuPriority {
 public:
  // Every lease is marked as raised, so a balanced run ends with `raises` equal to `restores`.
  // `restore` skips leases without that mark.
  GpuLease raise(capture::Device&) override {
    raises.fetch_add(1);
    return {true, class_given};
  }
  void restore(GpuLease lease) override {
    if (lease.raised) restores.fetch_add(1);
  }
  void device_reset(std::int64_t) override { bans.fetch_add(1); }

  std::int64_t class_given = 5;
  std::atomic<int> raises{0}, restores{0}, bans{0};
};

// Little-endian, and the caller must make sure that four bytes are there. The top byte is cast
// before the shift because it would otherwise be a signed int: 0x80 << 24 doesn't fit into one.
inline std::uint32_t u32_at(const shell::Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline std::uint64_t u64_at(const shell::Bytes& b, std::size_t at) {
  return u32_at(b, at) | static_cast<std::uint64_t>(u32_at(b, at + 4)) << 32;
}

class SimCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::use_virtual();
    self.emplace();
    self->enter();
    platform->backend = sim;
    platform->windows = sim;
    platform->gpu = gpu;
  }
  void TearDown() override {
    // The workers' sinks point into this fixture, so they must be stopped before its members go.
    for (auto& w : workers) stop_worker(w);
    self.reset();
    clock::use_real();
  }

  // A page that acknowledges each message as it takes the next.
  FrameSink channel() {
    return [this](shell::Bytes message) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(message));
      // Acknowledges one message fewer than has arrived: 0 after the first, 2 after the third. The
      // newest one always counts as still unread.
      queue->parsed.store(static_cast<std::uint32_t>(received.size() - 1));
      return true;
    };
  }

  // A refused start returns the error text and adds nothing to `workers`. The returned pointer
  // belongs to the fixture and must not be used after TearDown.
  std::expected<CaptureWorker*, std::string> start(const std::string& id, std::uint32_t max_side = 1920,
                                                   std::uint32_t fps = 30,
                                                   std::optional<std::uint32_t> pid = std::nullopt) {
    StartRequest request;
    request.source_id = id;
    request.max_side = max_side;
    request.fps = fps;
    request.dead = dead;
    request.bridge = FrameBridge{clock::now(), queue, dead, channel()};
    request.page_pid = pid;
    auto worker = start_capture_thread(platform, std::move(request));
    if (!worker) return std::unexpected(worker.error());
    workers.push_back(std::move(*worker));
    return &workers.back();
  }

  // Lets virtual time run until `done` holds or `limit` passed.
  template <class Done>
  bool run_until(Done done, clock::Duration limit = 30s) {
    // The limit is virtual time, and `done` is asked once more at the end, so a condition met
    // during the last step still counts.
    const auto until = clock::now() + limit;
    while (!done() && clock::now() < until) clock::sleep_for(10ms);
    return done();
  }
  static bool ended(const CaptureWorker& w) { return w.ended->load(); }

  std::vector<shell::Bytes> messages() {
    // Returns a copy, so a test can walk it while workers go on appending.
    std::lock_guard lock(mutex);
    return received;
  }

  std::optional<clock::Participant> self;  // made once the clock is virtual
  std::shared_ptr<capture::Simulation> sim = std::make_shared<capture::Simulation>();
  std::shared_ptr<RecordingGpu> gpu = std::make_shared<RecordingGpu>();
  std::shared_ptr<Platform> platform = std::make_shared<Platform>();
  std::shared_ptr<PageQueue> queue = std::make_shared<PageQueue>();
  std::shared_ptr<std::atomic<bool>> dead = std::make_shared<std::atomic<bool>>(false);
  // A deque, because adding a worker at the end leaves the pointers handed out by `start` valid; a
  // vector could move its elements.
  std::deque<CaptureWorker> workers;
  std::mutex mutex;
  std::vector<shell::Bytes> received;
};

using Child = test_support::PausedChild;

}  // namespace quorin::screen_capture::sim
