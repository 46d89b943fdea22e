#pragma once
// One keyboard or mouse-button input as the listener reads it, in the shape the naming tables use:
// a key as {virtual key, make code, E0 flag, break flag}, a mouse record as its button flags.
#include <cstdint>
#include <variant>

namespace quorin::input {

struct KeyRecord {
  std::uint16_t virtual_key = 0;
  std::uint16_t make_code = 0;
  bool e0 = false;         // the extended-key prefix
  bool key_break = false;  // the key went up
};

// Button flags of a mouse record; one record may carry several.
namespace mouse_flag {
inline constexpr std::uint16_t left_down = 0x0001;
inline constexpr std::uint16_t left_up = 0x0002;
inline constexpr std::uint16_t right_down = 0x0004;
inline constexpr std::uint16_t right_up = 0x0008;
inline constexpr std::uint16_t middle_down = 0x0010;
inline constexpr std::uint16_t middle_up = 0x0020;
inline constexpr std::uint16_t button4_down = 0x0040;
inline constexpr std::uint16_t button4_up = 0x0080;
inline constexpr std::uint16_t button5_down = 0x0100;
inline constexpr std::uint16_t button5_up = 0x0200;
inline constexpr std::uint16_t wheel = 0x0400;
}  // namespace mouse_flag

struct MouseRecord {
  std::uint16_t button_flags = 0;
};

using InputRecord = std::variant<KeyRecord, MouseRecord>;

}  // namespace quorin::input
