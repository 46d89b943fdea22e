#pragma once
// One native voice session from its first step to its end: joining (devices, the microphone chain,
// the room within its deadlines, speaking or listening), the loop over its sources, and leaving
// within 3 s. It runs on the thread "native-voice"; the tasks it spawns run on the runtime's workers.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include "src/native_dsp/mic_chain.h"
#include "src/native_echo/echo_reference.h"
#include "src/native_voice/command_queue.h"
#include "src/native_voice/device_choice.h"
#include "src/native_voice/endpoint_watch.h"
#include "src/native_voice/mic_state.h"
#include "src/native_voice/remote_mix.h"
#include "src/native_voice/session_config.h"
#include "src/native_voice/session_platform.h"
#include "src/native_voice/stall_checks.h"
#include "src/native_voice/task_set.h"

namespace quorin::native_voice {

using EntryMessage = std::variant<EntryReport, std::string>;
using EntrySender = ReplySender<EntryMessage>;

struct SessionArgs {
  SessionConfig config;
  EntrySender entry;
  Instant started;
  std::shared_ptr<SessionHandle> handle;
  ProbeSlot* probe_slot = nullptr;
  std::uint64_t capture_token = 0;
  bool start_chain_active = false;
  std::shared_ptr<SessionPlatform> platform;
  boost::asio::any_io_executor workers;
};

// True when everything the session set up was confirmed released.
boost::asio::awaitable<bool> run_native_voice_session(SessionArgs args);

// What every session step shares: the configuration, the capture token, the event sink.
class SessionContext {
 public:
  SessionContext(const SessionConfig& config, std::uint64_t capture_token)
      : config_(config), capture_token_(capture_token) {}
  // Cancelled: the cancel flag is set or the page is no longer wanted.
  bool cancelled() const;
  bool cancel_flag_set() const;
  // Hands the event to the sink, then silences the capture output when cancelled.
  void emit(records::NativeVoiceEventKind event) const;
  std::uint64_t capture_token() const { return capture_token_; }

 private:
  const SessionConfig& config_;
  std::uint64_t capture_token_;
};

// What a republish task reports.
struct RepublishResult {
  std::expected<std::pair<std::shared_ptr<MicTrack>, room::Publication>, std::string> result;
  const char* reason = "";
  std::uint64_t generation = 0;
};

// The loop's wake-up and what its internal sources delivered, shared with the tasks and forwarders.
struct LoopInbox {
  explicit LoopInbox(boost::asio::any_io_executor executor) : wake(executor, 1) {}
  void notify() { wake.try_send(boost::system::error_code{}); }
  // Queues a task's outcome and wakes the loop.
  template <class T>
  void deliver(std::deque<T> LoopInbox::*queue, T value) {
    {
      std::lock_guard held(lock);
      (this->*queue).push_back(std::move(value));
    }
    notify();
  }
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> wake;
  std::mutex lock;
  std::deque<SessionRoomEvent> room_events;
  bool room_ended = false;
  std::deque<std::optional<records::VoiceStats>> samples;
  std::deque<RepublishResult> republishes;
  std::atomic<bool> task_ended{false};
  std::atomic<bool> device_signal{false};
};

}  // namespace quorin::native_voice
