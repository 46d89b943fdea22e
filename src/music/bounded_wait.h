#pragma once
// Waiting for a player's call with a deadline, giving up as soon as the waiter is no longer wanted.
#include <functional>

#include "platform/media_sessions/operation.h"
#include "src/music/clock.h"

namespace quorin::music {

enum class WaitEnd { completed, failed, timed_out, cancelled };

template <class T>
struct Waited {
  WaitEnd end;
  std::optional<T> value;  // when completed
};

// The call finishing signals `wake`; `current` false or the deadline passed cancel the call.
template <class T>
Waited<T> wait_operation(const media_sessions::Operation<T>& op, const std::shared_ptr<Wake>& wake, Clock& clock,
                         Instant deadline, const std::function<bool()>& current) {
  op.on_finish([weak = std::weak_ptr<Wake>(wake)] {
    if (auto w = weak.lock()) w->signal();
  });
  while (true) {
    if (!current()) {
      op.cancel();
      return {WaitEnd::cancelled, std::nullopt};
    }
    if (auto result = op.result()) {
      if (!*result) return {WaitEnd::failed, std::nullopt};
      return {WaitEnd::completed, std::move(**result)};
    }
    if (clock.now() >= deadline) {
      op.cancel();
      return {WaitEnd::timed_out, std::nullopt};
    }
    clock.wait(*wake, deadline);
  }
}

}  // namespace quorin::music
