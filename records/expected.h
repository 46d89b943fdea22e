#pragma once
// The result type of every record reader.
#include <expected>
#include <string>
#include <utility>

namespace quorin::records {

template <class T>
using Read = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace quorin::records
