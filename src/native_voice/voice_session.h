#pragma once
// The one way into the native voice engine and out of it.
//
// `start_session` takes the process-wide guards, checks the room client's HTTP transport, starts
// the thread "native-voice" (its runtime has two workers "native-voice-rt") and blocks until the
// session has entered its room or failed: at most connect + publish deadlines + 5 s (30 s with the
// glue's values) plus 6 s of clean-up. Its failure texts are the page's: "NATIVE_VOICE_CLOSED:"
// followed by a reason, or exactly "NATIVE_VOICE_PHYSICAL_UNCONFIRMED" (the physical microphone is
// not proven released; every later start and idle device listing fails at once).
//
// Steering a running session goes through `NativeSession::commands` with the senders of
// commands.h. `request_stop` silences at once and asks the session to leave without waiting;
// `stop_session` (blocking, up to the reply limit + 3 s) answers Clean, Detached or AlreadyGone.
// Dropping a NativeSession stops it if nobody did, and gives the physical admission back only
// when the stop confirmed the thread's end.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "records/native_voice_events.h"
#include "src/native_voice/command_queue.h"
#include "src/native_voice/session_config.h"
#include "src/native_voice/session_platform.h"

namespace quorin::native_voice {

inline constexpr char physical_unconfirmed[] = "NATIVE_VOICE_PHYSICAL_UNCONFIRMED";
inline constexpr char closed_prefix[] = "NATIVE_VOICE_CLOSED:";

// A thread whose body returns a verdict; a body that throws ends "by a panic".
class VoiceThread {
 public:
  struct State {
    std::atomic<bool> finished{false};
    bool verdict = false;
    bool panicked = false;
  };
  VoiceThread(std::thread thread, std::shared_ptr<State> state)
      : thread_(std::move(thread)), state_(std::move(state)) {}
  VoiceThread(VoiceThread&&) noexcept = default;
  VoiceThread& operator=(VoiceThread&&) noexcept = default;
  ~VoiceThread();
  bool finished() const { return state_->finished.load(); }
  // Joins a finished thread: its verdict, false after a panic.
  bool join();
  void detach();

 private:
  std::thread thread_;
  std::shared_ptr<State> state_;
};

enum class DetachOutcome { Clean, Detached, AlreadyGone };
// "Clean", "Detached", "AlreadyGone" as a JSON string.
std::string serialize(DetachOutcome outcome);

struct NativeSession {
  std::string room, identity, recording_device, playout_device, aec;
  Instant started;
  std::shared_ptr<SessionHandle> commands;
  std::uint64_t capture_token = 0;
  std::optional<VoiceThread> thread;
  bool exit_confirmed = false;

  NativeSession() = default;
  NativeSession(NativeSession&&) noexcept = default;
  NativeSession& operator=(NativeSession&&) = delete;
  ~NativeSession();
};

std::expected<std::unique_ptr<NativeSession>, std::string> start_session(SessionConfig config,
                                                                         std::shared_ptr<SessionPlatform> platform);

// Polls every 10 ms until the thread ends or the limit passes (then it is detached): its verdict.
bool join_with_deadline(VoiceThread& thread, Duration limit);

DetachOutcome stop_session(NativeSession& session, Duration reply_limit);
DetachOutcome start_session_cleanup(std::unique_ptr<NativeSession> session, Duration reply_limit);
void request_stop(NativeSession& session);
std::shared_ptr<SessionHandle> shared_state(NativeSession& session);
void release_shared_state(const std::shared_ptr<SessionHandle>& handle);

// The device lists while no session runs: opens the device module under the physical admission and
// gives the admission back only when the audio runtime confirmed its destruction.
std::expected<records::NativeVoiceDevices, std::string> list_devices_idle(SessionPlatform& platform);

}  // namespace quorin::native_voice
