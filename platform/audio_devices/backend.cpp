#include "platform/audio_devices/backend.h"

#include <mutex>

namespace audio_devices {
namespace {

std::mutex& backend_lock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<Backend>& backend_slot() {
  static std::shared_ptr<Backend> slot;
  return slot;
}

}  // namespace

void install_backend(std::shared_ptr<Backend> backend) {
  std::lock_guard lock(backend_lock());
  backend_slot() = std::move(backend);
}

std::shared_ptr<Backend> installed_backend() {
  std::lock_guard lock(backend_lock());
  return backend_slot();
}

}  // namespace audio_devices
