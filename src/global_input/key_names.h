#pragma once
// Names of keyboard and mouse-button records: "K:" and a key name, "B:" and a button name.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/key_record.h"

namespace quorin::hid_input {

using NamedInput = std::pair<std::string, bool>;  // (name, pressed)

std::optional<std::string> key_name(const input::KeyRecord& key);
// Every button transition of the record, in table order (several can share one record).
std::vector<NamedInput> named_inputs(const input::InputRecord& record);

}  // namespace quorin::hid_input
