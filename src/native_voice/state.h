#pragma once
// The native voice session as the commands see it: nine shared members, each behind its own lock
// or atomic, so that closures and jobs take only the ones they need. A raise holds `slot_lock` for
// its whole run and takes `slot` briefly; a stop holds `stop_lock`, takes `slot` briefly, and
// `slot_lock` only after releasing `slot`, to stop a running session (so a stop during a raise
// answers at once); `ptt_follow` before `slot`; `shell_stop` and `event_stream` each alone.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "src/native_voice/permits.h"
#include "src/native_voice/voice_session.h"

namespace quorin::native_voice_glue {
class EventStream;
}

namespace quorin::голос_натив {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct Empty {};
// A raise under way: its number and the cancel flag shared with its stream and its session.
struct Starting {
  std::uint64_t session = 0;
  CancelFlag cancel;
};
struct Running {
  std::uint64_t session = 0;
  std::unique_ptr<native_voice::NativeSession> handle;
  CancelFlag cancel;
};
using SlotState = std::variant<Empty, Starting, Running>;

struct Slot {
  std::mutex lock;
  SlotState state;
};

// The pending request of the shell's own stop and whether its worker runs.
struct ShellStop {
  std::mutex lock;
  std::optional<std::uint64_t> up_to;
  bool worker_running = false;
};

struct EventStreamSlot {
  std::mutex lock;
  std::shared_ptr<native_voice_glue::EventStream> stream;
};

struct PttFollowState {
  bool pressed = false;
  std::uint64_t generation = 0;
  std::optional<std::chrono::steady_clock::time_point> last_change;
  bool following = false;
  std::uint64_t followed_session = 0;
  std::uint32_t release_ms = 0;
  std::uint32_t keys = 0;
  std::uint32_t page_gates = 0;
  std::uint32_t stale_page_gates = 0;
  std::uint64_t worst_lateness_ms = 0;
};

struct PttFollow {
  std::mutex lock;
  PttFollowState fields;
};

// The four process-wide limits on the blocking threads voice commands may hold.
struct BlockingPermits {
  std::shared_ptr<native_voice::PermitPool> start = std::make_shared<native_voice::PermitPool>(1);
  std::shared_ptr<native_voice::PermitPool> stop = std::make_shared<native_voice::PermitPool>(2);
  std::shared_ptr<native_voice::PermitPool> stats = std::make_shared<native_voice::PermitPool>(2);
  std::shared_ptr<native_voice::PermitPool> devices = std::make_shared<native_voice::PermitPool>(1);
};

struct ГолосНатив {
  std::shared_ptr<Slot> slot = std::make_shared<Slot>();
  // The last session number handed out; numbers begin at 1.
  std::shared_ptr<std::atomic<std::uint64_t>> session_counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::mutex> stop_lock = std::make_shared<std::mutex>();
  // Moved by a stop without a session and by the shell's own stop: a start prepared earlier gives up.
  std::shared_ptr<std::atomic<std::uint64_t>> start_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  // The highest number that has begun raising.
  std::shared_ptr<std::atomic<std::uint64_t>> raise_mark = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::mutex> slot_lock = std::make_shared<std::mutex>();
  std::shared_ptr<ShellStop> shell_stop = std::make_shared<ShellStop>();
  std::shared_ptr<EventStreamSlot> event_stream = std::make_shared<EventStreamSlot>();
  std::shared_ptr<PttFollow> ptt_follow = std::make_shared<PttFollow>();
  std::shared_ptr<BlockingPermits> permits = std::make_shared<BlockingPermits>();
};

}  // namespace quorin::голос_натив
