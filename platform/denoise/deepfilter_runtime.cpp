#include "platform/denoise/deepfilter_runtime.h"

#include <mutex>

namespace denoise {
namespace {

std::mutex& slot_lock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<DeepFilterBackend>& slot() {
  static std::shared_ptr<DeepFilterBackend> backend;
  return backend;
}

}  // namespace

void install_deepfilter_backend(std::shared_ptr<DeepFilterBackend> backend) {
  std::lock_guard guard(slot_lock());
  slot() = std::move(backend);
}

std::shared_ptr<DeepFilterBackend> deepfilter_backend() {
  std::lock_guard guard(slot_lock());
  return slot();
}

}  // namespace denoise
