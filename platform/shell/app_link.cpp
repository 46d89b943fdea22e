#include "platform/shell/app_link.h"

namespace quorin::shell {

bool AppLink::reach(const std::function<void(App&)>& call) {
  std::lock_guard hold(mutex_);
  if (app_ == nullptr) return false;
  call(*app_);
  return true;
}

void AppLink::cut() {
  std::lock_guard hold(mutex_);
  app_ = nullptr;
}

}  // namespace quorin::shell
