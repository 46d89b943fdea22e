#pragma once
// The one table from the kernel's key codes (an X key code minus 8) to key records, and X pointer
// buttons to mouse records.
#include <optional>

#include "platform/input/key_record.h"

namespace quorin::input {

std::optional<KeyRecord> key_from_evdev(unsigned code, bool released);
// Buttons 1, 2, 3 are left, middle, right; 8 and 9 the two extra ones; the wheel (4 to 7) is none.
std::optional<MouseRecord> mouse_from_x_button(unsigned button, bool released);

}  // namespace quorin::input
