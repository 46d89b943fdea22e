#pragma once
// One session's road of "native-voice" events to the page: numbered, one in flight, the next
// released only once the page has acknowledged the one in flight and its emission has returned.
// Payloads are checked and trimmed, bursts of speakers, meter and gate events merge, the backlog is
// bounded, and every fault closes the stream, which raises the session's cancel flag.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "records/native_voice_events.h"

namespace quorin::native_voice_glue {

inline constexpr std::size_t waiting_limit = 32;
inline constexpr std::uint64_t page_number_limit = 9'007'199'254'740'991;  // 2^53 - 1
inline constexpr std::chrono::seconds in_flight_limit{225};
inline constexpr std::size_t reason_limit = 1024;
inline constexpr std::size_t identity_limit = 128;
inline constexpr std::size_t speakers_limit = 514;

using Clock = std::chrono::steady_clock;

// A reason cut at the last character boundary at or before `limit` bytes.
std::string cut_reason(std::string text, std::size_t limit = reason_limit);

class EventStream {
 public:
  EventStream(std::uint64_t session, std::shared_ptr<std::atomic<bool>> cancel)
      : session_(session), cancel_(std::move(cancel)) {}

  std::uint64_t session() const { return session_; }

  // Offers a new event of the session: the event to emit now, if any.
  std::optional<records::NativeVoiceEvent> event_payload_limits(records::NativeVoiceEventKind payload,
                                                                Clock::time_point now = Clock::now());
  // The emission of `sequence` has returned.
  std::optional<records::NativeVoiceEvent> emitted(std::uint64_t sequence, bool delivered,
                                                   Clock::time_point now = Clock::now());
  std::optional<records::NativeVoiceEvent> acknowledge(std::uint64_t sequence, Clock::time_point now = Clock::now());
  // False once closed; an event in flight for the liveness limit closes the stream.
  bool is_alive(Clock::time_point now = Clock::now());
  void close();

  bool closed();
  std::size_t waiting();

 private:
  struct InFlight {
    Clock::time_point since;
    std::uint64_t sequence = 0;
    bool emit_pending = true;
    bool acknowledged = false;
  };

  std::optional<records::NativeVoiceEvent> number_locked(records::NativeVoiceEventKind payload, Clock::time_point now);
  std::optional<records::NativeVoiceEvent> release_next_locked(Clock::time_point now);
  void close_locked();

  const std::uint64_t session_;
  const std::shared_ptr<std::atomic<bool>> cancel_;
  std::mutex lock_;
  std::deque<records::NativeVoiceEventKind> waiting_;
  std::optional<InFlight> in_flight_;
  std::uint64_t last_sequence_ = 0;
  bool closed_ = false;
};

}  // namespace quorin::native_voice_glue
