#pragma once
// The byte limits that hold for requests and answers alike.
#include <cstddef>

namespace quorin::native_http {

inline constexpr std::size_t max_header_fields = 64;
inline constexpr std::size_t max_header_name = 128;
inline constexpr std::size_t max_header_value = 16384;
inline constexpr std::size_t max_header_bytes = 32768;

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace quorin::native_http
