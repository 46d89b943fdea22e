#pragma once
// Opened game controllers: their report layouts (the bits that can change a button or a hat),
// hats, identities and product names.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/hid_descriptor.h"
#include "platform/input/hid_platform.h"
#include "src/global_input/binding.h"

namespace quorin::hid_input {

struct RelevantByte {
  std::uint16_t index = 0;
  std::uint8_t mask = 0;
};

struct ReportLayout {
  std::vector<RelevantByte> relevant;
  std::vector<std::uint8_t> snapshot;
  bool snapshot_taken = false;
  std::vector<Control> pressed;
  std::uint8_t report_id = 0;
};

struct HatCap {
  std::int32_t logical_min = 0;
  std::int32_t logical_max = 0;
  std::uint16_t link_collection = 0;
  std::uint16_t bit_size = 0;
  std::uint8_t report_id = 0;
  std::uint8_t hat_number = 0;
};

struct DeviceCaps {
  input::hid::Descriptor descriptor;
  std::vector<HatCap> hats;
  std::uint16_t button_count = 0;
};

struct HidDevice {
  std::string key;
  std::string path;
  DeviceCaps caps;
  std::vector<ReportLayout> layouts;
  std::size_t usage_capacity = 1;
  std::vector<std::uint8_t> report_buffer;
  std::vector<Control> control_scratch;
  input::hid::DeviceHandle handle = 0;
  std::size_t report_length = 0;
  DeviceIdentity identity;
  std::uint32_t open_tick = 0;
};

struct ReportState {
  std::vector<std::uint16_t> buttons;
  std::vector<std::int64_t> hats;  // raw values, -1 when unread
  bool operator==(const ReportState&) const = default;
};

// What opening needs of the HID thread's state.
struct DeviceBook {
  input::hid::HidPlatform& platform;
  std::vector<HidDevice>& devices;
  std::vector<input::hid::DeviceHandle>& rejected;
  std::map<std::string, std::optional<std::string>>& product_names;
  std::map<std::string, DeviceIdentity>& identities;
};

bool is_game_controller(const input::hid::DeviceInfo& info);
std::optional<DeviceCaps> device_caps(input::hid::HidPlatform& platform, input::hid::DeviceHandle handle);
DeviceIdentity identity_of(const std::string& path, const input::hid::DeviceInfo& info, const DeviceCaps& caps);
ReportState read_report_state(HidDevice& device, std::uint8_t report_id, std::span<const std::uint8_t> bytes);
bool open_device(DeviceBook& book, input::hid::DeviceHandle handle);
// Cleans a product string: no control characters, trimmed, at most 64 characters; empty is none.
std::optional<std::string> clean_product_name(std::string_view raw);
std::optional<std::string> device_product_name(DeviceBook& book, const std::string& path);

}  // namespace quorin::hid_input
