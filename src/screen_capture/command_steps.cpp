#include "src/screen_capture/command_steps.h"

#include "platform/capture/clock.h"
#include "records/screen_share.h"
#include "base/log.h"
#include "src/lib/commands/command_runtime.h"

namespace quorin::screen_capture {

std::expected<void, std::string> main_window(const shell::Invocation& call) {
  auto window = commands::calling_window(call);
  if (!window) return std::unexpected(window.error());
  if (*window != "main") return std::unexpected(kNotThisWindow);
  return {};
}

void on_pool(const shell::Responder& responder, std::move_only_function<commands::Outcome()> job) {
  auto run = [responder, job = std::move(job), participant = capture::clock::Participant()]() mutable {
    auto taking_part = std::move(participant);
    taking_part.enter();
    commands::Outcome outcome = records::fail(std::string(kJobFailed) + "задача прервана");
    try {
      outcome = job();
    } catch (const std::exception& failure) {
      outcome = records::fail(std::string(kJobFailed) + failure.what());
    } catch (...) {
      outcome = records::fail(std::string(kJobFailed) + "неизвестный сбой");
    }
    commands::answer(responder, std::move(outcome));
  };
  if (!command_runtime().spawn_blocking(std::move(run))) {
    commands::answer(responder, records::fail(std::string(kJobFailed) + "пул блокирующих задач остановлен"));
  }
}

namespace {

// Under the gate's mutex, for the current request.
void raise_parsed(CaptureRequestGate& gate, std::atomic<std::uint32_t>& parsed, std::uint32_t value) {
  gate.last_seen = capture::clock::now();
  std::uint32_t seen = parsed.load();
  while (value > seen && !parsed.compare_exchange_weak(seen, value)) {
  }
}

}  // namespace

void acknowledge(CaptureRequestGate& gate, std::atomic<std::uint32_t>& parsed, const std::optional<std::string>& id,
                 std::uint32_t value) {
  std::lock_guard lock(gate.mutex);
  if (id && gate.current != *id) return;
  raise_parsed(gate, parsed, value);
}

std::expected<void, std::string> acknowledge_frames(CaptureRequestGate& gate, PageQueue& queue,
                                                    const std::optional<std::string>& id, std::uint32_t value) {
  std::lock_guard lock(gate.mutex);
  if (id && gate.current != *id) return {};
  // The page cannot have parsed more than was sent; taken, the in-flight count would wrap.
  if (const std::uint32_t sent = queue.sent.load(); value > sent) {
    const std::uint32_t refused = queue.acks_above_sent.fetch_add(1) + 1;
    log::to("app_lib::screen_capture")
        ->warn("[показ] подтверждение {} больше отправленного {} отклонено (всего отклонено {})", value, sent, refused);
    return std::unexpected(kAckAboveSent);
  }
  raise_parsed(gate, queue.parsed, value);
  return {};
}

}  // namespace quorin::screen_capture
