#include "src/music/rate_limiter.h"

namespace quorin::music {

namespace {

constexpr std::uint64_t kWindowMs = 30'000;
constexpr std::size_t kLimit = 6;

std::uint64_t age(std::uint64_t now, std::uint64_t then) { return then > now ? 0 : now - then; }

}  // namespace

std::variant<Allowed, Refused> rate_limiter_check(RateLimiter& limiter, std::uint64_t now_ms) {
  while (!limiter.times_ms.empty() && age(now_ms, limiter.times_ms.front()) >= kWindowMs) limiter.times_ms.pop_front();
  if (limiter.times_ms.size() >= kLimit) return Refused{kWindowMs - age(now_ms, limiter.times_ms.front())};
  limiter.times_ms.push_back(now_ms);
  return Allowed{};
}

}  // namespace quorin::music
