#pragma once
// Controller reports to presses and releases of bound controls, and captures to binding strings.
#include <cstddef>
#include <span>

#include "src/global_input/hid_state.h"

namespace quorin::hid_input {

// Pressed controls of a decoded report: buttons, then the directions of every hat of this id.
std::vector<Control> decode_controls(HidDevice& device, std::uint8_t report_id, std::span<const std::uint8_t> report);
// The directions (0 up to 3 left) of a hat's raw value; none for its null state.
std::vector<std::uint8_t> hat_directions(const HatCap& hat, std::uint32_t raw);

// One record of `count` reports of `report_size` bytes each from one device.
void match_bindings(HidThreadState& state, input::hid::DeviceHandle device, std::span<const std::uint8_t> record,
                    std::size_t report_size, std::size_t count);

}  // namespace quorin::hid_input
