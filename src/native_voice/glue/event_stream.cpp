#include "src/native_voice/glue/event_stream.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace quorin::native_voice_glue {

namespace {

namespace ev = records::voice_event;

bool identity_fits(const std::string& identity) { return !identity.empty() && identity.size() <= identity_limit; }
bool finite_or_null(const std::optional<double>& value) { return !value || std::isfinite(*value); }

// Cuts what is cut and says whether the payload may go to the page.
struct Limits {
  bool operator()(ev::Speakers& e) const {
    return e.identities.size() <= speakers_limit && std::ranges::all_of(e.identities, identity_fits);
  }
  bool operator()(ev::ParticipantJoined& e) const { return identity_fits(e.identity); }
  bool operator()(ev::ParticipantLeft& e) const { return identity_fits(e.identity); }
  bool operator()(ev::Disconnected& e) const { return cut(e.reason); }
  bool operator()(ev::CaptureFailed& e) const { return cut(e.reason); }
  bool operator()(ev::ListenOnly& e) const { return cut(e.reason); }
  bool operator()(ev::MicFailed& e) const { return cut(e.reason); }
  bool operator()(ev::MicMeter& e) const {
    return std::isfinite(e.level) && std::isfinite(e.out) && std::isfinite(e.floor);
  }
  bool operator()(ev::MicGate& e) const { return std::isfinite(e.open_db) && finite_or_null(e.floor_db); }
  bool operator()(ev::DeviceMoved& e) const { return e.name.size() <= reason_limit; }
  bool operator()(ev::EchoHeard& e) const {
    return std::isfinite(e.lag_ms) && std::isfinite(e.z) && finite_or_null(e.gain_db);
  }
  template <class Always>
  bool operator()(Always&) const {
    return true;
  }

  static bool cut(std::string& reason) {
    reason = cut_reason(std::move(reason));
    return true;
  }
};

bool merges(const records::NativeVoiceEventKind& kind) {
  return std::holds_alternative<ev::Speakers>(kind) || std::holds_alternative<ev::MicMeter>(kind) ||
         std::holds_alternative<ev::MicGate>(kind);
}

}  // namespace

std::string cut_reason(std::string text, std::size_t limit) {
  text.resize(utf8::prefix(text, limit).size());
  return text;
}

std::optional<records::NativeVoiceEvent> EventStream::event_payload_limits(records::NativeVoiceEventKind payload,
                                                                           Clock::time_point now) {
  const bool valid = std::visit(Limits{}, payload);
  std::lock_guard guard(lock_);
  if (closed_) return std::nullopt;
  if (!valid) {
    close_locked();
    return std::nullopt;
  }
  if (!in_flight_) return number_locked(std::move(payload), now);
  if (merges(payload)) {
    auto same = std::ranges::find_if(waiting_, [&](const auto& w) { return w.index() == payload.index(); });
    if (same != waiting_.end()) waiting_.erase(same);
  }
  if (waiting_.size() >= waiting_limit) {
    close_locked();
    return std::nullopt;
  }
  waiting_.push_back(std::move(payload));
  return std::nullopt;
}

std::optional<records::NativeVoiceEvent> EventStream::emitted(std::uint64_t sequence, bool delivered,
                                                              Clock::time_point now) {
  std::lock_guard guard(lock_);
  if (closed_) return std::nullopt;
  if (!delivered) {
    close_locked();
    return std::nullopt;
  }
  if (!in_flight_ || in_flight_->sequence != sequence) return std::nullopt;
  in_flight_->emit_pending = false;
  if (!in_flight_->acknowledged) return std::nullopt;
  return release_next_locked(now);
}

std::optional<records::NativeVoiceEvent> EventStream::acknowledge(std::uint64_t sequence, Clock::time_point now) {
  std::lock_guard guard(lock_);
  if (closed_ || !in_flight_ || in_flight_->sequence != sequence) return std::nullopt;
  in_flight_->acknowledged = true;
  if (in_flight_->emit_pending) return std::nullopt;
  return release_next_locked(now);
}

bool EventStream::is_alive(Clock::time_point now) {
  std::lock_guard guard(lock_);
  if (closed_) return false;
  if (in_flight_ && now - in_flight_->since >= in_flight_limit) {
    close_locked();
    return false;
  }
  return true;
}

void EventStream::close() {
  std::lock_guard guard(lock_);
  close_locked();
}

bool EventStream::closed() {
  std::lock_guard guard(lock_);
  return closed_;
}

std::size_t EventStream::waiting() {
  std::lock_guard guard(lock_);
  return waiting_.size();
}

std::optional<records::NativeVoiceEvent> EventStream::number_locked(records::NativeVoiceEventKind payload,
                                                                    Clock::time_point now) {
  if (session_ == 0 || session_ > page_number_limit || last_sequence_ > page_number_limit - 1) {
    close_locked();
    return std::nullopt;
  }
  const std::uint64_t sequence = ++last_sequence_;
  in_flight_ = InFlight{now, sequence, true, false};
  return records::NativeVoiceEvent{session_, sequence, std::move(payload)};
}

std::optional<records::NativeVoiceEvent> EventStream::release_next_locked(Clock::time_point now) {
  in_flight_.reset();
  if (waiting_.empty()) return std::nullopt;
  auto next = std::move(waiting_.front());
  waiting_.pop_front();
  return number_locked(std::move(next), now);
}

void EventStream::close_locked() {
  closed_ = true;
  waiting_.clear();
  in_flight_.reset();
  if (cancel_) cancel_->store(true);
}

}  // namespace quorin::native_voice_glue
