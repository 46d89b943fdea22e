#pragma once
// What one session is started with, what it reports once it has entered its room, and the probe
// slot through which the session task tells its thread how far it got with the audio runtime.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/native_voice_args.h"
#include "records/native_voice_events.h"
#include "rtc_binding/audio_path.h"

namespace quorin::native_voice {

using EventSink = std::function<void(records::NativeVoiceEventKind)>;

// The page's start arguments, and what the session adds to them: its deadlines, the test tone,
// and the ways it reports and is stopped.
struct SessionConfig : records::StartArgs {
  std::chrono::milliseconds connect_deadline{15000};
  std::chrono::milliseconds publish_deadline{10000};
  std::chrono::milliseconds reconnect_limit{20000};
  std::chrono::milliseconds sample_period{2000};
  std::optional<std::chrono::milliseconds> page_silence_limit{15000};
  std::optional<float> tone_hz;
  std::optional<std::uint64_t> tone_pulse_ms;
  bool auto_subscribe = false;
  bool room_flag = true;
  // Must return at once; the start glue numbers the events and hands them to the page.
  std::shared_ptr<EventSink> event_sink;
  std::shared_ptr<std::atomic<bool>> cancel_flag;
  std::shared_ptr<std::function<bool()>> still_wanted;
};

struct EntryReport {
  std::string room;
  std::string identity;
  std::string recording_device;
  std::string playout_device;
  std::string aec;  // "true" when the device module has no echo canceller of its own
};

// none: the audio runtime was never begun; begun: begun without a probe (yet); or the probe.
struct RuntimeBegun {};
using ProbeSlot = std::variant<std::monostate, RuntimeBegun, rtc_binding::ProbeHandle>;

}  // namespace quorin::native_voice
