#pragma once
// Long inputs for the readers' size limits.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorin::records::testing_text {

// `chunk`, `times` over.
inline std::string repeat(std::string_view chunk, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += chunk;
  return out;
}

}  // namespace quorin::records::testing_text
