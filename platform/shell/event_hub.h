#pragma once
// Events between native code and pages, shared by both hosts: native listeners by id, and per
// window the events its current page listens to. Safe from any thread; delivery itself is the
// host's and happens on its main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shell/app.h"
#include "platform/shell/types.h"

namespace quorin::shell {

class EventHub {
 public:
  ListenerId listen(const std::string& event, EventListener listener);
  void unlisten(ListenerId id);

  // The page of `label` listens to `event` under the page's own handler id.
  void page_listen(const std::string& label, const std::string& event, std::int64_t handler);
  void page_unlisten(const std::string& label, const std::string& event, std::int64_t handler);
  // A new document (or no document) in the window: its listeners are gone.
  void forget_page(const std::string& label);

  // The native listeners of an event, copied so that a listener may unlisten while it runs.
  std::vector<EventListener> listeners_of(const std::string& event) const;
  // The windows whose page listens to `event`; with a target, that window only.
  std::vector<std::string> pages_listening(const std::string& event, std::optional<std::string_view> target) const;

  // Hands one event out: without a target to the native listeners and every page that listens,
  // with a target to that window's page only. Call on the main thread.
  using PageDelivery = std::function<void(const std::string& label, const PageEvent& event)>;
  void dispatch(const PageEvent& event, std::optional<std::string_view> target, const PageDelivery& deliver) const;

 private:
  mutable std::mutex mutex_;
  ListenerId next_id_ = 1;
  std::map<ListenerId, std::pair<std::string, EventListener>> native_;
  std::map<std::string, std::map<std::string, std::set<std::int64_t>>> pages_;  // label → event
};

}  // namespace quorin::shell
