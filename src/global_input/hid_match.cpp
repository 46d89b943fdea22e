#include "src/global_input/hid_match.h"

#include <algorithm>

namespace quorin::hid_input {

namespace {

namespace hid = input::hid;

constexpr std::int32_t settle_ms = 101;

HidDevice* device_of(HidThreadState& state, hid::DeviceHandle handle) {
  for (auto& device : state.devices) {
    if (device.handle == handle) return &device;
  }
  return nullptr;
}

bool same_control(const HidBinding& binding, const Control& control) { return binding.control == control; }

std::vector<PresentDevice> present(const HidThreadState& state) {
  std::vector<PresentDevice> devices;
  for (const auto& device : state.devices) devices.push_back({device.identity, device.path});
  return devices;
}

void merge(const std::vector<Control>& before, const std::vector<Control>& after,
           std::vector<std::pair<Control, bool>>& transitions) {
  std::size_t i = 0, j = 0;
  while (i < before.size() || j < after.size()) {
    if (j == after.size() || (i < before.size() && before[i] < after[j])) {
      transitions.emplace_back(before[i++], false);
    } else if (i == before.size() || after[j] < before[i]) {
      transitions.emplace_back(after[j++], true);
    } else {
      ++i;
      ++j;
    }
  }
}

void release(HidThreadState& state, hid::DeviceHandle device, const Control& control) {
  for (std::size_t i = 0; i < state.held.size(); ++i) {
    if (state.held[i].device != device || state.held[i].control != control) continue;
    HeldBinding gone = std::move(state.held[i]);
    if (i + 1 != state.held.size()) state.held[i] = std::move(state.held.back());
    state.held.pop_back();
    for (auto& name : gone.names) state.events.emplace_back(std::move(name), false);
    return;
  }
}

void press(HidThreadState& state, HidDevice& device, const Control& control, const std::vector<std::string>& wanted) {
  std::vector<std::string> matched;
  auto devices = present(state);
  auto book = state.book();
  auto names = [&](const std::string& path) { return device_product_name(book, path); };
  for (const auto& text : wanted) {
    if (std::find(matched.begin(), matched.end(), text) != matched.end()) continue;
    auto binding = parse_binding(text);
    if (!binding || !same_control(*binding, control)) continue;
    auto bound = bound_device(*binding, devices, names);
    if (bound && state.devices[*bound].handle == device.handle) matched.push_back(text);
  }
  if (matched.empty()) return;
  auto held = std::find_if(state.held.begin(), state.held.end(), [&](const HeldBinding& entry) {
    return entry.device == device.handle && entry.control == control;
  });
  if (held == state.held.end()) {
    state.held.push_back({device.handle, control, matched});
  } else {
    for (const auto& name : matched) {
      if (std::find(held->names.begin(), held->names.end(), name) == held->names.end()) held->names.push_back(name);
    }
  }
  for (auto& name : matched) state.events.emplace_back(std::move(name), true);
}

void handle_transitions(HidThreadState& state, HidDevice& device) {
  auto [wanted, capturing] = state.callbacks->wanted();
  std::string product;
  if (capturing) {
    auto book = state.book();
    product = device_product_name(book, device.path).value_or("");
  }
  for (const auto& [control, pressed] : state.transitions) {
    if (!pressed) {
      release(state, device.handle, control);
    } else if (capturing) {
      state.events.emplace_back(format_binding(device.identity, product, control), true);
    } else {
      press(state, device, control, wanted);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> hat_directions(const HatCap& hat, std::uint32_t raw) {
  std::int64_t value = raw;
  if (hat.logical_min < 0 && hat.bit_size >= 1 && hat.bit_size <= 32) {
    std::uint64_t sign = 1ull << (hat.bit_size - 1);
    std::uint64_t bits = hat.bit_size == 32 ? raw : raw & ((1ull << hat.bit_size) - 1);
    value = static_cast<std::int64_t>(bits ^ sign) - static_cast<std::int64_t>(sign);
  }
  std::vector<std::uint8_t> directions;
  if (hat.logical_min > hat.logical_max || value < hat.logical_min || value > hat.logical_max) return directions;
  std::int64_t span = std::int64_t(hat.logical_max) - hat.logical_min + 1;
  std::int64_t angle = (value - hat.logical_min) * 3600 / span;
  if (angle <= 674 || angle >= 2926) directions.push_back(0);
  if (angle >= 226 && angle <= 1574) directions.push_back(1);
  if (angle >= 1126 && angle <= 2474) directions.push_back(2);
  if (angle >= 2026 && angle <= 3374) directions.push_back(3);
  return directions;
}

std::vector<Control> decode_controls(HidDevice& device, std::uint8_t report_id, std::span<const std::uint8_t> report) {
  std::fill(device.report_buffer.begin(), device.report_buffer.end(), 0);
  std::copy_n(report.begin(), std::min(report.size(), device.report_buffer.size()), device.report_buffer.begin());
  auto& controls = device.control_scratch;
  controls.clear();
  for (auto usage :
       hid::get_usages(device.caps.descriptor, hid::button_page, 0, device.report_buffer, device.usage_capacity)) {
    controls.push_back({Control::Kind::button, usage, 0, 0});
  }
  for (const auto& hat : device.caps.hats) {
    if (hat.report_id != report_id) continue;
    auto raw = hid::get_usage_value(device.caps.descriptor, hid::generic_desktop_page, hat.link_collection,
                                    hid::hat_switch_usage, device.report_buffer);
    if (!raw) continue;
    for (auto direction : hat_directions(hat, *raw))
      controls.push_back({Control::Kind::hat, 0, hat.hat_number, direction});
  }
  std::sort(controls.begin(), controls.end());
  controls.erase(std::unique(controls.begin(), controls.end()), controls.end());
  return controls;
}

void match_bindings(HidThreadState& state, hid::DeviceHandle handle, std::span<const std::uint8_t> record,
                    std::size_t report_size, std::size_t count) {
  if (report_size == 0 || count > record.size() / report_size) return;
  {
    auto book = state.book();
    if (!open_device(book, handle)) return;
  }
  for (std::size_t n = 0; n < count; ++n) {
    HidDevice* device = device_of(state, handle);
    if (!device) return;
    auto report = record.subspan(n * report_size, report_size);
    auto layout = std::find_if(device->layouts.begin(), device->layouts.end(),
                               [&](const ReportLayout& l) { return l.report_id == report[0]; });
    if (layout == device->layouts.end()) continue;
    bool changed = false;
    for (std::size_t i = 0; i < layout->relevant.size(); ++i) {
      const auto& entry = layout->relevant[i];
      std::uint8_t value = entry.index < report.size() ? report[entry.index] & entry.mask : 0;
      if (value != layout->snapshot[i]) {
        layout->snapshot[i] = value;
        changed = true;
      }
    }
    bool events_allowed = true;
    if (layout->snapshot_taken) {
      if (!changed) continue;
    } else {
      layout->snapshot_taken = true;
      events_allowed = static_cast<std::int32_t>(state.last_input_tick - device->open_tick) >= settle_ms;
    }
    auto pressed = decode_controls(*device, layout->report_id, report);
    state.transitions.clear();
    if (events_allowed) merge(layout->pressed, pressed, state.transitions);
    layout->pressed = pressed;
    if (state.transitions.empty() || !state.callbacks) continue;
    state.events.clear();
    handle_transitions(state, *device);
    for (auto& [name, down] : state.events) state.callbacks->event(std::move(name), down);
    state.events.clear();
  }
}

}  // namespace quorin::hid_input
