#include "platform/denoise/deepfilter_runtime.h"

#include "base/installed_slot.h"

namespace quorin::denoise {
namespace {

quorin::InstalledSlot<DeepFilterBackend>& slot() {
  static quorin::InstalledSlot<DeepFilterBackend> backend;
  return backend;
}

}  // namespace

void install_deepfilter_backend(std::shared_ptr<DeepFilterBackend> backend) { slot().install(std::move(backend)); }

std::shared_ptr<DeepFilterBackend> deepfilter_backend() { return slot().get(); }

}  // namespace quorin::denoise
