#pragma once
// At most six source listings in any 30 s.
#include <cstdint>
#include <deque>
#include <variant>

namespace quorin::music {

struct RateLimiter {
  std::deque<std::uint64_t> times_ms;  // oldest first
};

struct Allowed {};
struct Refused {
  std::uint64_t wait_ms = 0;
};

// Records `now_ms` when allowed.
std::variant<Allowed, Refused> rate_limiter_check(RateLimiter& limiter, std::uint64_t now_ms);

}  // namespace quorin::music
