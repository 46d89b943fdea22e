#pragma once
// The blocking half of `screen_audio_start`: the main thread's answer with the page engine's
// process, then the claim of the sound slot, which starts the capture.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio_devices/process_loopback.h"
#include "platform/capture/clock.h"
#include "platform/shell/page_channel.h"
#include "src/screen_capture/sound_worker.h"
#include "src/screen_sound/owner_guard.h"

namespace quorin::screen_sound {

inline constexpr char kEngineSilent[] = "движок звука не ответил";
inline constexpr char kEngineUnavailable[] = "процесс движка звука недоступен";
inline constexpr auto kEngineAnswerLimit = std::chrono::seconds(2);
inline constexpr auto kPageMuteLimit = std::chrono::seconds(2);

// A one-answer channel from the main thread, waited for on the capture clock.
template <class T>
class OneAnswer {
 public:
  void send(T answer) {
    {
      std::lock_guard guard(lock_);
      if (answer_) return;
      answer_ = std::move(answer);
    }
    capture::clock::poke();
  }
  // The answer, or none when it did not come within `limit`.
  std::optional<T> wait(capture::clock::Duration limit) {
    capture::clock::wait_until(capture::clock::now() + limit, [this] {
      std::lock_guard guard(lock_);
      return answer_.has_value();
    });
    std::lock_guard guard(lock_);
    return answer_;
  }

 private:
  std::mutex lock_;
  std::optional<T> answer_;
};

using EngineAnswer = OneAnswer<std::expected<std::uint32_t, std::string>>;

struct SoundStartRequest {
  // Mutes (true) or unmutes the main page and answers the state read back; none leaves it alone.
  std::function<std::expected<bool, std::string>(bool mute)> page_mute;
  std::shared_ptr<audio_devices::loopback::ProcessLoopback> loopback;
  std::shared_ptr<screen_capture::SoundSlot> slot;
  std::shared_ptr<screen_capture::SoundQueue> queue;
  std::uint64_t generation = 0;
  std::optional<std::string> request_id;
  std::optional<std::uint32_t> window_pid;
  std::optional<std::string> window_source_id;
  shell::PageChannel stream;
  std::optional<shell::PageChannel> status;
  OwnerEnvironment owner;
};

std::expected<void, std::string> screen_audio_start_wait(SoundStartRequest request,
                                                         std::shared_ptr<EngineAnswer> answer);

}  // namespace quorin::screen_sound
