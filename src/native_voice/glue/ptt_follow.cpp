#include "src/native_voice/glue/ptt_follow.h"

#include <condition_variable>
#include <thread>

#include "base/log.h"
#include "src/native_voice/session_senders.h"
#include "src/native_voice/glue/checks.h"
#include "src/native_voice/glue/glue_log.h"

namespace quorin::native_voice_glue {

namespace {

using Clock = std::chrono::steady_clock;

class SingleTimer {
 public:
  void schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    std::lock_guard guard(lock_);
    pending_ = Pending{Clock::now() + delay, std::move(task)};
    if (!started_) {
      started_ = true;
      std::thread([this] { run(); }).detach();
    }
    wake_.notify_one();
  }

 private:
  struct Pending {
    Clock::time_point due;
    std::function<void()> task;
  };

  void run() {
    std::unique_lock guard(lock_);
    for (;;) {
      wake_.wait(guard, [&] { return pending_.has_value(); });
      if (Clock::now() < pending_->due) {
        wake_.wait_until(guard, pending_->due);
        continue;  // replaced, or due: look again
      }
      auto task = std::move(pending_->task);
      pending_.reset();
      guard.unlock();
      task();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::optional<Pending> pending_;
  bool started_ = false;
};

void send_gate(голос_натив::Slot& slot, std::uint64_t session, bool open) {
  std::lock_guard guard(slot.lock);
  auto* running = std::get_if<голос_натив::Running>(&slot.state);
  if (running && running->session == session) (void)native_voice::set_gate(*running->handle->commands, open);
}

std::expected<void, std::string> gate_of(голос_натив::Slot& slot, std::optional<std::uint64_t> session, bool open) {
  std::lock_guard guard(slot.lock);
  auto running = session_rule(slot.state, session);
  if (!running) return std::unexpected(running.error());
  return native_voice::set_gate(*(*running)->handle->commands, open);
}

}  // namespace

const ReleaseScheduler& ptt_release_timer() {
  static auto* timer = new SingleTimer;  // lives as long as its thread, to the end of the process
  static const ReleaseScheduler schedule = [](std::chrono::milliseconds delay, std::function<void()> task) {
    timer->schedule(delay, std::move(task));
  };
  return schedule;
}

void close_report_window(голос_натив::PttFollowState& f) {
  if (f.stale_page_gates != 0 || f.page_gates < f.keys / 2) {
    logger()->warn(
        "[натив-голос] страница отставала с рацией: клавиш {}, гейтов страницы {}, отброшено устаревших {}, худшее "
        "опоздание {} мс",
        f.keys, f.page_gates, f.stale_page_gates, f.worst_lateness_ms);
  }
  f.keys = 0;
  f.page_gates = 0;
  f.stale_page_gates = 0;
  f.worst_lateness_ms = 0;
}

void follow(const std::shared_ptr<голос_натив::ГолосНатив>& voice, bool pressed, const ReleaseScheduler& schedule) {
  auto ptt = voice->ptt_follow;
  std::lock_guard guard(ptt->lock);
  auto& f = ptt->fields;
  if (pressed == f.pressed) return;
  f.pressed = pressed;
  ++f.generation;
  f.last_change = Clock::now();
  if (!f.following) return;
  const std::uint64_t session = f.followed_session;
  const std::uint32_t delay = f.release_ms;
  if (++f.keys >= report_every) close_report_window(f);
  if (!pressed && delay > 0) {
    schedule(std::chrono::milliseconds(delay), [ptt, slot = voice->slot, generation = f.generation, session] {
      std::lock_guard later(ptt->lock);
      const auto& now = ptt->fields;
      if (now.generation == generation && !now.pressed && now.following && now.followed_session == session) {
        (void)close_gate(*slot, session);
      }
    });
    return;
  }
  send_gate(*voice->slot, session, pressed);
}

void follow(shell::App& app, bool pressed) {
  if (auto voice = app.state().try_get<голос_натив::ГолосНатив>()) follow(voice, pressed);
}

std::expected<void, std::string> set_session_gate(голос_натив::Slot& slot, std::uint64_t session, bool open) {
  return gate_of(slot, session, open);
}

std::expected<void, std::string> close_gate(голос_натив::Slot& slot, std::optional<std::uint64_t> session) {
  return gate_of(slot, session, false);
}

}  // namespace quorin::native_voice_glue
