#pragma once
// What a program run from its build folder trusts for updates besides the release key: the key the
// run script made (QUORIN_UPDATE_DEV_KEY names its file) and the local stand-in's manifest. A
// program anywhere else never reads either. Its trial versions live in "versions" beside the key.
#include <optional>
#include <string_view>

#include "src/managed_update/environment.h"

namespace quorin::development_updates {

inline constexpr std::string_view key_variable = "QUORIN_UPDATE_DEV_KEY";

// None for a program outside its build folder, or when the setting is unset or unreadable.
std::optional<managed_update::DevelopmentUpdates> from_environment();

}  // namespace quorin::development_updates
