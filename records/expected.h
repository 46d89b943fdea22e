#pragma once
// The result type of every record reader: std::expected<T, std::string>. Clang 14, the compiler of
// the fuzzing build, cannot instantiate libstdc++'s std::expected, so there it gets a minimal
// stand-in with the calls the readers use.
#if __has_include(<expected>)
#include <expected>
#endif

#include <string>
#include <utility>

#if defined(__cpp_lib_expected)

namespace quorin::records {

template <class T>
using Read = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace quorin::records

#else

#include <variant>

namespace quorin::records {

struct Failure {
  std::string message;
};

template <class T>
class Read {
 public:
  using value_type = T;
  using error_type = std::string;

  Read(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Read(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}
  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

template <>
class Read<void> {
 public:
  using value_type = void;
  using error_type = std::string;

  Read() = default;
  Read(Failure failure) : failure_(std::move(failure)), ok_(false) {}
  bool has_value() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return failure_.message; }

 private:
  Failure failure_;
  bool ok_ = true;
};

using Status = Read<void>;

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

}  // namespace quorin::records

#endif
