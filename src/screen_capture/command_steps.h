#pragma once
// Steps every capture command body shares: the answer to the window "main" only, and the blocking
// half run on the pool, answering with the job's description when it does not complete.
#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/shell/invocation.h"
#include "records/screen_share.h"
#include "src/lib/commands/reply.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

inline constexpr char kNotThisWindow[] = "не для этого окна";
inline constexpr char kJobFailed[] = "поток захвата отказал: ";
inline constexpr char kBusy[] = "занято";
inline constexpr char kAckAboveSent[] = "подтверждено больше кадров, чем отправлено";

std::expected<void, std::string> main_window(const shell::Invocation& call);

// `job` runs on the pool as a participant of the capture clock; its outcome answers the call.
void on_pool(const shell::Responder& responder, std::move_only_function<commands::Outcome()> job);

// The page's acknowledgement of the current request (any, without an id): its time stamp is
// refreshed and `parsed` raised to `value`, never lowered.
void acknowledge(CaptureRequestGate& gate, std::atomic<std::uint32_t>& parsed, const std::optional<std::string>& id,
                 std::uint32_t value);
// The same for the frame stream, where a count above what was sent is refused and counted.
std::expected<void, std::string> acknowledge_frames(CaptureRequestGate& gate, PageQueue& queue,
                                                    const std::optional<std::string>& id, std::uint32_t value);

// Alive and stats never wait for a slot: a held or poisoned one answers "занято".
template <class Slot, class Read>
commands::Outcome on_idle_slot(const shell::Invocation& call, Slot& slot, Read read) {
  if (auto checked = main_window(call); !checked) return records::fail(checked.error());
  std::unique_lock lock(slot.lock, std::try_to_lock);
  if (!lock.owns_lock() || slot.poisoned) return records::fail(kBusy);
  return read(slot);
}

}  // namespace quorin::screen_capture
