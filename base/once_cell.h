#pragma once
// A process-wide resource set up at first use and kept until the process ends: one attempt under
// a once-only guard; concurrent first callers wait for it and every caller gets its outcome, a
// failure included (it is not retried).
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quorin {

template <class T>
class OnceCell {
 public:
  template <class Init>
  const T& get(Init&& init) {
    std::call_once(flag_, [&] { value_.emplace(std::forward<Init>(init)()); });
    return *value_;
  }

 private:
  std::once_flag flag_;
  std::optional<T> value_;
};

// "{error} · {path}": the error's text, a space, the middle dot, a space, and the path.
inline std::string join_error_text(const std::string& error, const std::string& path) {
  return error + " \u00b7 " + path;
}

}  // namespace quorin
