#include "config/version_slot.h"

#include <cstddef>

namespace quorin::config {

namespace {

constexpr std::size_t kSlotBytes = 48;
constexpr std::size_t kMarkBytes = sizeof("quorin-version-slot:") - 1;
// Read through volatile so that the compiler keeps the slot as bytes in the file, never folds it.
[[gnu::used]] volatile const char version_slot[kSlotBytes] = "quorin-version-slot:0.8.52";

}  // namespace

std::string program_version() {
  std::string version;
  for (std::size_t at = kMarkBytes; at < kSlotBytes && version_slot[at] != '\0'; ++at) version += version_slot[at];
  return version;
}

}  // namespace quorin::config
