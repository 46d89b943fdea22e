#pragma once
// Controller binding strings "H:1:vvvv:pppp:hhhhhhhh:buttons.hats:control:name", the controls
// they name, device keys and identities, and the rule that finds a binding's device.
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::hid_input {

struct Control {
  enum class Kind : std::uint8_t { button, hat };
  Kind kind = Kind::button;
  std::uint16_t usage = 0;     // button
  std::uint8_t hat = 0;        // hat number, from 1
  std::uint8_t direction = 0;  // 0 up, 1 right, 2 down, 3 left
  auto operator<=>(const Control&) const = default;
};

struct DeviceIdentity {
  std::uint32_t hash = 0;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint16_t button_count = 0;
  std::uint8_t hat_count = 0;
  bool operator==(const DeviceIdentity&) const = default;
};

struct HidBinding {
  std::string_view name;  // borrowed from the parsed text
  DeviceIdentity identity;
  Control control;
};

std::optional<std::uint32_t> parse_hex_exact(std::string_view text, std::size_t width);
std::optional<Control> parse_control(std::string_view text);
std::optional<HidBinding> parse_binding(std::string_view text);
std::string format_binding(const DeviceIdentity& identity, std::string_view product_name, const Control& control);

// The lower-cased path's text between its first and last "#", or the whole lower-cased path.
std::string device_key(std::string_view path);
std::uint32_t fnv1a(std::string_view bytes);
// Equal after trimming white space and lower-casing, both by full Unicode rules.
bool names_equal(std::string_view a, std::string_view b);

struct PresentDevice {
  DeviceIdentity identity;
  std::string path;
};

// The index of the binding's device among `devices`: the exact hash first, else the only device of
// the same shape whose product name equals the binding's. `product_name` reads a path's name.
std::optional<std::size_t> bound_device(
    const HidBinding& binding, const std::vector<PresentDevice>& devices,
    const std::function<std::optional<std::string>(const std::string&)>& product_name);

}  // namespace quorin::hid_input
