#pragma once
// The HID thread's own state and the shell's callbacks it calls.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/hid_platform.h"
#include "src/global_input/binding.h"
#include "src/global_input/hid_device.h"

namespace quorin::hid_input {

struct HidBindingState {
  std::string binding;
  bool connected = false;
  bool operator==(const HidBindingState&) const = default;
};

struct HidStateReport {
  std::vector<HidBindingState> bindings;
  bool ready = false;
  bool armed = false;
  bool operator==(const HidStateReport&) const = default;
};

struct HidCallbacks {
  std::function<void(std::string name, bool pressed)> event;
  // The wanted binding strings and whether a capture is pending.
  std::function<std::pair<std::vector<std::string>, bool>()> wanted;
  std::function<void(const HidStateReport&)> state;
};

struct HeldBinding {
  input::hid::DeviceHandle device = 0;
  Control control;
  std::vector<std::string> names;
};

struct HidThreadState {
  input::hid::HidPlatform& platform;
  const HidCallbacks* callbacks = nullptr;  // none: no events, no publications
  std::vector<HidDevice> devices;
  std::vector<input::hid::DeviceHandle> rejected;
  std::vector<std::pair<Control, bool>> transitions;
  std::vector<HeldBinding> held;
  std::vector<std::pair<std::string, bool>> events;
  std::optional<HidStateReport> last_published;
  std::map<std::string, std::optional<std::string>> product_names;
  std::map<std::string, DeviceIdentity> identities;
  std::uint32_t last_input_tick = 0;
  bool registered = false;
  bool input_seen = false;

  DeviceBook book() { return {platform, devices, rejected, product_names, identities}; }
};

}  // namespace quorin::hid_input
