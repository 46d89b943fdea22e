#include "src/native_voice/endpoint_watch.h"

#include <algorithm>

#include "base/log.h"

namespace quorin::native_voice {

void DeviceChangeRecord::note_change(const std::optional<std::string>& id) {
  if (id) {
    std::lock_guard lock(lock_);
    if (!changes_.overflow && std::ranges::find(changes_.ids, *id) == changes_.ids.end()) {
      if (changes_.ids.size() >= 32) {
        changes_.ids.clear();
        changes_.overflow = true;
      } else {
        changes_.ids.push_back(*id);
      }
    }
  }
  wake_->notify();
}

DeviceChanges DeviceChangeRecord::take() {
  std::lock_guard lock(lock_);
  return std::exchange(changes_, {});
}

EndpointWatch EndpointWatch::start(std::unique_ptr<EndpointSource> source, std::shared_ptr<DeviceChangeRecord> record) {
  EndpointWatch watch;
  if (!source) return watch;
  watch.registered_ = source->subscribe([record](std::optional<std::string> id) { record->note_change(id); });
  watch.source_ = std::move(source);
  return watch;
}

bool EndpointWatch::stop() {
  if (stopped_) return *stopped_;
  if (!source_) {
    stopped_ = true;
    return true;
  }
  stopped_ = source_->unsubscribe();
  if (!*stopped_) {
    log::to("app_lib::native_voice::endpoint_watch")->error("[натив-голос] endpoint observer unregister unconfirmed");
    // A late notification must still find a live listener.
    static std::vector<std::unique_ptr<EndpointSource>> kept_alive;
    static std::mutex kept_lock;
    std::lock_guard lock(kept_lock);
    kept_alive.push_back(std::move(source_));
  }
  return *stopped_;
}

}  // namespace quorin::native_voice
