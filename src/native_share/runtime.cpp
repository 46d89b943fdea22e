#include "src/native_share/runtime.h"

#include <pthread.h>

#include "base/join_within.h"
#include "base/log.h"

namespace quorin::native_share {

namespace {
constexpr int kThreads = 2;
}

ShareRuntime::ShareRuntime() = default;

ShareRuntime::~ShareRuntime() { stop(std::chrono::milliseconds(2000)); }

bool ShareRuntime::start() {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  if (threads_.empty()) {
    work_.emplace(io_.get_executor());
    for (int i = 0; i < kThreads; ++i) {
      auto ended = std::make_shared<std::atomic<bool>>(false);
      ended_.push_back(ended);
      threads_.emplace_back([this, ended] {
        pthread_setname_np(pthread_self(), "share-runtime");
        for (;;) {
          try {
            io_.run();
            break;
          } catch (const std::exception& failure) {
            log::to("app_lib::native_share")->error("[показ·натив] задача упала: {}", failure.what());
          } catch (...) {
            log::to("app_lib::native_share")->error("[показ·натив] задача упала");
          }
        }
        ended->store(true);
      });
    }
  }
  return true;
}

const rtc_binding::PeerConnectionFactory& ShareRuntime::peers() {
  std::lock_guard lock(mutex_);
  if (!peers_) peers_.emplace(rtc_binding::peer_connection_factory::create_peer_connection_factory(false, false));
  return *peers_;
}

bool ShareRuntime::stop(std::chrono::milliseconds limit) {
  std::vector<std::thread> threads;
  std::vector<std::shared_ptr<std::atomic<bool>>> ended;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    work_.reset();
    threads.swap(threads_);
    ended.swap(ended_);
  }
  if (threads.empty()) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool confirmed = true;
  for (std::size_t i = 0; i < threads.size(); ++i) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Tasks still waiting on timers are dropped at the limit: the loop is told to stop.
    confirmed = join_within(threads[i], *ended[i], std::max(left, std::chrono::milliseconds(0)),
                            [this, &deadline] {
                              if (std::chrono::steady_clock::now() >= deadline - std::chrono::milliseconds(200))
                                io_.stop();
                            }) &&
                confirmed;
  }
  return confirmed;
}

}  // namespace quorin::native_share
