// What the chain's poll reports to the voice session.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quorin::native_dsp {

struct MeterEvent {
  std::uint8_t silent = 0, active = 0;
  std::uint32_t rate = 0;
  double peak_in = 0.0, peak_out = 0.0, level = 0.0;
  bool operator==(const MeterEvent&) const = default;
};

struct GateEvent {
  std::uint8_t adaptive = 0, active = 0;
  double open_db = 0.0;
  std::uint64_t has_floor = 0;
  double floor_db = 0.0;
  bool operator==(const GateEvent&) const = default;
};

struct OverloadEvent {
  bool operator==(const OverloadEvent&) const = default;
};

struct FailedEvent {
  std::string reason;
  bool operator==(const FailedEvent&) const = default;
};

struct EngineEvent {
  std::uint8_t deepfilter = 0;
  const char* reason = nullptr;  // "model", "runtime", "slow", "unavailable" or none
  bool operator==(const EngineEvent& other) const;
};

using MicEvent = std::variant<MeterEvent, GateEvent, OverloadEvent, FailedEvent, EngineEvent>;

}  // namespace quorin::native_dsp
