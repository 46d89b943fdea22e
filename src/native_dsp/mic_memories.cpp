#include "src/native_dsp/mic_memories.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace quorin::native_dsp {
namespace {

struct DeviceGains {
  std::mutex lock;
  std::vector<std::pair<std::string, double>> entries;
};
DeviceGains& device_gains() {
  static DeviceGains table;
  return table;
}

struct GateTable {
  std::mutex lock;
  std::unordered_map<std::string, GateMemory> entries;
};
GateTable& gate_table() {
  static GateTable table;
  return table;
}

}  // namespace

bool is_endpoint_id(std::string_view id) {
  if (id.empty() || id.size() > 1024 || id.front() != '{' || id.back() != '}') return false;
  if (id.find("}.{") == std::string_view::npos) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto c = static_cast<unsigned char>(id[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // U+0080..U+009F in UTF-8 is C2 80..C2 9F.
    if (c == 0xc2 && i + 1 < id.size() && static_cast<unsigned char>(id[i + 1]) <= 0x9f) return false;
  }
  return true;
}

void store_device_gain(const std::string& device_id, double gain_db) {
  auto& table = device_gains();
  std::lock_guard guard(table.lock);
  const double stored = std::round(std::clamp(gain_db, -20.0, 30.0) * 10.0) / 10.0;
  for (auto& [id, gain] : table.entries) {
    if (id == device_id) {
      gain = stored;
      return;
    }
  }
  table.entries.emplace_back(device_id, stored);
}

std::optional<double> find_device_gain(const std::string& device_id) {
  auto& table = device_gains();
  std::lock_guard guard(table.lock);
  for (const auto& [id, gain] : table.entries) {
    if (id == device_id) return gain;
  }
  return std::nullopt;
}

void store_gate(const std::string& key, GateMemory memory) {
  if (key.empty() || key.size() > 1024) return;
  auto& table = gate_table();
  std::lock_guard guard(table.lock);
  if (!table.entries.contains(key) && table.entries.size() > kGateMemoryKeys - 1) {
    auto oldest = std::min_element(table.entries.begin(), table.entries.end(),
                                   [](const auto& a, const auto& b) { return a.second.stored < b.second.stored; });
    table.entries.erase(oldest);
  }
  table.entries[key] = std::move(memory);
}

std::optional<GateMemory> find_gate(const std::string& key) {
  auto& table = gate_table();
  std::lock_guard guard(table.lock);
  const auto it = table.entries.find(key);
  if (it == table.entries.end()) return std::nullopt;
  return it->second;
}

std::optional<double> noise_floor(const std::vector<double>& levels) {
  if (levels.empty()) return std::nullopt;
  auto sorted = levels;
  std::sort(sorted.begin(), sorted.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
  const double q = sorted.size() > 1 ? sorted[1] : sorted[0];
  std::vector<double> quiet;
  for (double v : sorted) {
    if (v <= q + 15.0) quiet.push_back(v);
  }
  if (quiet.size() <= 3) return q;
  const std::size_t index = std::min(quiet.size() - 1, static_cast<std::size_t>(std::floor(0.75 * quiet.size())));
  return std::max(q, quiet[index]);
}

}  // namespace quorin::native_dsp
