#include "platform/audio_devices/backend.h"

#include "base/installed_slot.h"

namespace quorin::audio_devices {
namespace {

quorin::InstalledSlot<Backend>& backend_slot() {
  static quorin::InstalledSlot<Backend> slot;
  return slot;
}

}  // namespace

void install_backend(std::shared_ptr<Backend> backend) { backend_slot().install(std::move(backend)); }

std::shared_ptr<Backend> installed_backend() { return backend_slot().get(); }

}  // namespace quorin::audio_devices
