#include "platform/shell/event_hub.h"

namespace quorin::shell {

ListenerId EventHub::listen(const std::string& event, EventListener listener) {
  std::lock_guard lock(mutex_);
  ListenerId id = next_id_++;
  native_.emplace(id, std::pair{event, std::move(listener)});
  return id;
}

void EventHub::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  native_.erase(id);
}

void EventHub::page_listen(const std::string& label, const std::string& event, std::int64_t handler) {
  std::lock_guard lock(mutex_);
  pages_[label][event].insert(handler);
}

void EventHub::page_unlisten(const std::string& label, const std::string& event, std::int64_t handler) {
  std::lock_guard lock(mutex_);
  auto page = pages_.find(label);
  if (page == pages_.end()) return;
  auto handlers = page->second.find(event);
  if (handlers == page->second.end()) return;
  handlers->second.erase(handler);
  if (handlers->second.empty()) page->second.erase(handlers);
}

void EventHub::forget_page(const std::string& label) {
  std::lock_guard lock(mutex_);
  pages_.erase(label);
}

std::vector<EventListener> EventHub::listeners_of(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<EventListener> found;
  for (const auto& [id, entry] : native_) {
    if (entry.first == event) found.push_back(entry.second);
  }
  return found;
}

std::vector<std::string> EventHub::pages_listening(const std::string& event,
                                                   std::optional<std::string_view> target) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, events] : pages_) {
    if (target && label != *target) continue;
    if (events.contains(event)) labels.push_back(label);
  }
  return labels;
}

void EventHub::dispatch(const PageEvent& event, std::optional<std::string_view> target,
                        const PageDelivery& deliver) const {
  if (!target) {
    for (const auto& listener : listeners_of(event.name)) listener(event);
  }
  for (const auto& label : pages_listening(event.name, target)) deliver(label, event);
}

}  // namespace quorin::shell
