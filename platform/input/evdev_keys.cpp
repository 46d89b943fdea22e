#include "platform/input/evdev_keys.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorin::input {

namespace {

struct Row {
  std::uint16_t evdev;
  std::uint16_t virtual_key;
  std::uint16_t make_code;
  bool e0;
};

// Sorted by kernel code. The keypad keys read as with Num Lock on.
constexpr std::array<Row, 121> rows{{
    {1, 0x1B, 0x01, false},    // ESC
    {2, 0x31, 0x02, false},    // KEY_1
    {3, 0x32, 0x03, false},    // KEY_2
    {4, 0x33, 0x04, false},    // KEY_3
    {5, 0x34, 0x05, false},    // KEY_4
    {6, 0x35, 0x06, false},    // KEY_5
    {7, 0x36, 0x07, false},    // KEY_6
    {8, 0x37, 0x08, false},    // KEY_7
    {9, 0x38, 0x09, false},    // KEY_8
    {10, 0x39, 0x0A, false},   // KEY_9
    {11, 0x30, 0x0B, false},   // KEY_0
    {12, 0xBD, 0x0C, false},   // MINUS
    {13, 0xBB, 0x0D, false},   // EQUAL
    {14, 0x08, 0x0E, false},   // BACKSPACE
    {15, 0x09, 0x0F, false},   // TAB
    {16, 0x51, 0x10, false},   // KEY_Q
    {17, 0x57, 0x11, false},   // KEY_W
    {18, 0x45, 0x12, false},   // KEY_E
    {19, 0x52, 0x13, false},   // KEY_R
    {20, 0x54, 0x14, false},   // KEY_T
    {21, 0x59, 0x15, false},   // KEY_Y
    {22, 0x55, 0x16, false},   // KEY_U
    {23, 0x49, 0x17, false},   // KEY_I
    {24, 0x4F, 0x18, false},   // KEY_O
    {25, 0x50, 0x19, false},   // KEY_P
    {26, 0xDB, 0x1A, false},   // LEFTBRACE
    {27, 0xDD, 0x1B, false},   // RIGHTBRACE
    {28, 0x0D, 0x1C, false},   // ENTER
    {29, 0x11, 0x1D, false},   // LEFTCTRL
    {30, 0x41, 0x1E, false},   // KEY_A
    {31, 0x53, 0x1F, false},   // KEY_S
    {32, 0x44, 0x20, false},   // KEY_D
    {33, 0x46, 0x21, false},   // KEY_F
    {34, 0x47, 0x22, false},   // KEY_G
    {35, 0x48, 0x23, false},   // KEY_H
    {36, 0x4A, 0x24, false},   // KEY_J
    {37, 0x4B, 0x25, false},   // KEY_K
    {38, 0x4C, 0x26, false},   // KEY_L
    {39, 0xBA, 0x27, false},   // SEMICOLON
    {40, 0xDE, 0x28, false},   // APOSTROPHE
    {41, 0xC0, 0x29, false},   // GRAVE
    {42, 0x10, 0x2A, false},   // LEFTSHIFT
    {43, 0xDC, 0x2B, false},   // BACKSLASH
    {44, 0x5A, 0x2C, false},   // KEY_Z
    {45, 0x58, 0x2D, false},   // KEY_X
    {46, 0x43, 0x2E, false},   // KEY_C
    {47, 0x56, 0x2F, false},   // KEY_V
    {48, 0x42, 0x30, false},   // KEY_B
    {49, 0x4E, 0x31, false},   // KEY_N
    {50, 0x4D, 0x32, false},   // KEY_M
    {51, 0xBC, 0x33, false},   // COMMA
    {52, 0xBE, 0x34, false},   // DOT
    {53, 0xBF, 0x35, false},   // SLASH
    {54, 0x10, 0x36, false},   // RIGHTSHIFT
    {55, 0x6A, 0x37, false},   // KPASTERISK
    {56, 0x12, 0x38, false},   // LEFTALT
    {57, 0x20, 0x39, false},   // SPACE
    {58, 0x14, 0x3A, false},   // CAPSLOCK
    {59, 0x70, 0x3B, false},   // F1
    {60, 0x71, 0x3C, false},   // F2
    {61, 0x72, 0x3D, false},   // F3
    {62, 0x73, 0x3E, false},   // F4
    {63, 0x74, 0x3F, false},   // F5
    {64, 0x75, 0x40, false},   // F6
    {65, 0x76, 0x41, false},   // F7
    {66, 0x77, 0x42, false},   // F8
    {67, 0x78, 0x43, false},   // F9
    {68, 0x79, 0x44, false},   // F10
    {69, 0x90, 0x45, false},   // NUMLOCK
    {70, 0x91, 0x46, false},   // SCROLLLOCK
    {71, 0x67, 0x47, false},   // KP7
    {72, 0x68, 0x48, false},   // KP8
    {73, 0x69, 0x49, false},   // KP9
    {74, 0x6D, 0x4A, false},   // KPMINUS
    {75, 0x64, 0x4B, false},   // KP4
    {76, 0x65, 0x4C, false},   // KP5
    {77, 0x66, 0x4D, false},   // KP6
    {78, 0x6B, 0x4E, false},   // KPPLUS
    {79, 0x61, 0x4F, false},   // KP1
    {80, 0x62, 0x50, false},   // KP2
    {81, 0x63, 0x51, false},   // KP3
    {82, 0x60, 0x52, false},   // KP0
    {83, 0x6E, 0x53, false},   // KPDOT
    {86, 0xE2, 0x56, false},   // 102ND
    {87, 0x7A, 0x57, false},   // F11
    {88, 0x7B, 0x58, false},   // F12
    {96, 0x0D, 0x1C, true},    // KPENTER
    {97, 0x11, 0x1D, true},    // RIGHTCTRL
    {98, 0x6F, 0x35, true},    // KPSLASH
    {99, 0x2C, 0x37, true},    // SYSRQ
    {100, 0x12, 0x38, true},   // RIGHTALT
    {102, 0x24, 0x47, true},   // HOME
    {103, 0x26, 0x48, true},   // UP
    {104, 0x21, 0x49, true},   // PAGEUP
    {105, 0x25, 0x4B, true},   // LEFT
    {106, 0x27, 0x4D, true},   // RIGHT
    {107, 0x23, 0x4F, true},   // END
    {108, 0x28, 0x50, true},   // DOWN
    {109, 0x22, 0x51, true},   // PAGEDOWN
    {110, 0x2D, 0x52, true},   // INSERT
    {111, 0x2E, 0x53, true},   // DELETE
    {113, 0xAD, 0x20, true},   // MUTE
    {114, 0xAE, 0x2E, true},   // VOLUMEDOWN
    {115, 0xAF, 0x30, true},   // VOLUMEUP
    {119, 0x13, 0x45, false},  // PAUSE
    {121, 0x6C, 0x7E, false},  // KPCOMMA
    {125, 0x5B, 0x5B, true},   // LEFTMETA
    {126, 0x5C, 0x5C, true},   // RIGHTMETA
    {127, 0x5D, 0x5D, true},   // COMPOSE
    {183, 0x7C, 0x64, false},  // F13
    {184, 0x7D, 0x65, false},  // F14
    {185, 0x7E, 0x66, false},  // F15
    {186, 0x7F, 0x67, false},  // F16
    {187, 0x80, 0x68, false},  // F17
    {188, 0x81, 0x69, false},  // F18
    {189, 0x82, 0x6A, false},  // F19
    {190, 0x83, 0x6B, false},  // F20
    {191, 0x84, 0x6C, false},  // F21
    {192, 0x85, 0x6D, false},  // F22
    {193, 0x86, 0x6E, false},  // F23
    {194, 0x87, 0x76, false},  // F24
}};

}  // namespace

std::optional<KeyRecord> key_from_evdev(unsigned code, bool released) {
  auto found =
      std::lower_bound(rows.begin(), rows.end(), code, [](const Row& row, unsigned c) { return row.evdev < c; });
  if (found == rows.end() || found->evdev != code) return std::nullopt;
  return KeyRecord{found->virtual_key, found->make_code, found->e0, released};
}

std::optional<MouseRecord> mouse_from_x_button(unsigned button, bool released) {
  switch (button) {
    case 1:
      return MouseRecord{released ? mouse_flag::left_up : mouse_flag::left_down};
    case 2:
      return MouseRecord{released ? mouse_flag::middle_up : mouse_flag::middle_down};
    case 3:
      return MouseRecord{released ? mouse_flag::right_up : mouse_flag::right_down};
    case 8:
      return MouseRecord{released ? mouse_flag::button4_up : mouse_flag::button4_down};
    case 9:
      return MouseRecord{released ? mouse_flag::button5_up : mouse_flag::button5_down};
    default:
      return std::nullopt;
  }
}

}  // namespace quorin::input
