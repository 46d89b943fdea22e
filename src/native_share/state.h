#pragma once
// The native screen share as its commands and the shell's resets see it: the request gate with the
// share's capture slot, the slot of the one running share behind an asynchronous lock, the weak
// hold on the share leg's room for the exit, and the share's own runtime.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "src/native_share/async_lock.h"
#include "src/native_share/runtime.h"
#include "src/screen_capture/states.h"

namespace quorin::room {
class Room;
}

namespace quorin::native_share {

struct ShareHandle;

// Who owns the screen for the native share: the stop flag of the share that claimed it last. A
// claim that failed while holding the lock leaves it poisoned.
struct ShareCaptureSlot {
  screen_capture::CaptureRequestGate gate;
  std::mutex lock;
  bool poisoned = false;
  std::shared_ptr<std::atomic<bool>> held_stop;
};

struct ShareSlot {
  explicit ShareSlot(boost::asio::any_io_executor executor) : lock(std::move(executor)) {}
  AsyncLock lock;
  std::shared_ptr<ShareHandle> share;  // only while `lock` is held
};

struct ExitLegSlot {
  std::mutex mutex;
  std::weak_ptr<room::Room> room;
};

struct ПоказНатив {
  ПоказНатив()
      : runtime(std::make_shared<ShareRuntime>()),
        capture(std::make_shared<ShareCaptureSlot>()),
        slot(std::make_shared<ShareSlot>(runtime->executor())),
        exit_leg(std::make_shared<ExitLegSlot>()) {}

  std::shared_ptr<ShareRuntime> runtime;
  std::shared_ptr<ShareCaptureSlot> capture;
  std::shared_ptr<ShareSlot> slot;
  std::shared_ptr<ExitLegSlot> exit_leg;
};

}  // namespace quorin::native_share
