#pragma once
// Managed state: one shared object per type for the whole run, fetched by type from any thread.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace quorin::shell {

class StateRegistry {
 public:
  // False when an object of this type is registered already; the new one is then dropped.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = objects_.try_emplace(std::type_index(typeid(T)), std::move(value));
    if (inserted) order_.push_back(std::type_index(typeid(T)));
    return inserted;
  }

  // Registration at start-up is a programming contract: registering a type twice stops the start.
  template <class T>
  void manage_once(std::shared_ptr<T> value) {
    if (!manage(std::move(value))) {
      std::fprintf(stderr, "managed state registered twice: %s\n", typeid(T).name());
      std::abort();
    }
  }

  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  // A missing registration is a programming error: every caller runs after start-up registered it.
  template <class T>
  std::shared_ptr<T> get() const {
    auto value = try_get<T>();
    if (!value) {
      std::fprintf(stderr, "managed state not registered: %s\n", typeid(T).name());
      std::abort();
    }
    return value;
  }

  std::vector<std::type_index> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
  std::vector<std::type_index> order_;
};

}  // namespace quorin::shell
