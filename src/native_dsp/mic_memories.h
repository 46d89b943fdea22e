// Process-wide memories that outlive a chain: the learned own gain per capture device and the
// learned gate per device and suppressor mode; in memory only, for the life of the process.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::native_dsp {

// A capture endpoint id ("{0.0.1.00000000}.{…}"); names such as "Mic (USB)" are not remembered.
bool is_endpoint_id(std::string_view id);

void store_device_gain(const std::string& device_id, double gain_db);
std::optional<double> find_device_gain(const std::string& device_id);

struct GateMemory {
  std::vector<double> history;
  double open_db = -45.0;
  bool adapted = false, provisional = false;
  std::chrono::steady_clock::time_point stored;
};

inline constexpr std::size_t kGateMemoryKeys = 32;
void store_gate(const std::string& key, GateMemory memory);
std::optional<GateMemory> find_gate(const std::string& key);

// The noise floor of a level history (dB): a robust upper quartile of the quiet values.
std::optional<double> noise_floor(const std::vector<double>& levels);

}  // namespace quorin::native_dsp
