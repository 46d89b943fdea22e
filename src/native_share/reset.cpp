#include "src/native_share/reset.h"

#include <pthread.h>

#include <condition_variable>
#include <future>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_future.hpp>

#include "src/native_share/share.h"
#include "src/native_share/within.h"
#include "src/screen_capture/gate.h"

namespace quorin::native_share {

namespace gate = screen_capture::capture_slot;

void reset_on_page(shell::App& app) { reset_on_page(app.state().get<ПоказНатив>()); }

void reset_on_page(const std::shared_ptr<ПоказНатив>& state) {
  const std::uint64_t generation = gate::cancel_current(state->capture->gate);
  (void)release_capture(*state, generation);
  if (!state->runtime->start()) return;
  boost::asio::co_spawn(state->runtime->executor(), stop_on_page_reset(state, generation), boost::asio::detached);
}

boost::asio::awaitable<void> stop_on_page_reset(std::shared_ptr<ПоказНатив> state, std::uint64_t generation) {
  co_await state->slot->lock.lock();
  LockHold hold(state->slot->lock);
  if (gate::current_generation(state->capture->gate) != generation) co_return;
  if (auto share = std::move(state->slot->share)) co_await stop_share(share);
}

std::uint64_t state(shell::App& app) { return gate::current_generation(app.state().get<ПоказНатив>()->capture->gate); }

void leave_on_exit(const std::shared_ptr<ПоказНатив>& state) {
  struct Done {
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  try {
    std::thread([state, done] {
      pthread_setname_np(pthread_self(), "share-exit");
      std::shared_ptr<room::Room> room;
      {
        std::lock_guard lock(state->exit_leg->mutex);
        room = state->exit_leg->room.lock();
      }
      if (room && state->runtime->start()) {
        auto left = boost::asio::co_spawn(state->runtime->executor(), closed(room), boost::asio::use_future);
        room.reset();
        try {
          left.wait();
        } catch (...) {
        }
      }
      std::lock_guard lock(done->mutex);
      done->done = true;
      done->signal.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return;
  }
  std::unique_lock lock(done->mutex);
  done->signal.wait_for(lock, kExitLegLimit, [&] { return done->done; });
}

}  // namespace quorin::native_share
