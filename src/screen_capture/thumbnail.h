#pragma once
// One picture of one source for the picker, taken on the workshop's thread from a grabber it keeps
// open between requests: the first frame is awaited at most 250 ms, the picture is the source
// reduced by the largest power of two (at most 8) that still covers the fitted size, in tight BGRA
// rows (blue, green, red, alpha).
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/capture/clock.h"

namespace quorin::screen_capture {

inline constexpr auto kFirstFrameLimit = std::chrono::milliseconds(250);
inline constexpr char kNoFrame[] = "кадра нет";
inline constexpr char kSourceResized[] = "источник сменил размер — сеанс пересоздан";
inline constexpr char kZeroSource[] = "источник нулевого размера";

struct Thumbnail {
  std::string id;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // height rows of width × 4 bytes
};

// An open grabber: its item and its pool, made for the size the item had then.
struct CachedSession {
  std::shared_ptr<capture::Item> item;
  std::unique_ptr<capture::FramePool> pool;
  capture::Size size;
};

// Source id → open grabber. A grabber that leaves the map is closed.
using SessionCache = std::map<std::string, CachedSession>;

// Opens and starts a grabber for `id` unless one is open.
std::expected<void, std::string> open_session(SessionCache& cache, capture::Device& device, const std::string& id);

// The picture of `id` (opening its grabber when needed), waiting for a frame no longer than the
// first-frame limit nor past `budget_end`. A source that changed size loses its grabber. The
// pixels are written into `storage` (an earlier picture's, or empty).
std::expected<Thumbnail, std::string> workshop_session(SessionCache& cache, capture::Device& device,
                                                       const std::string& id, std::uint32_t max_side,
                                                       capture::clock::Instant budget_end,
                                                       std::vector<std::uint8_t> storage = {});

}  // namespace quorin::screen_capture
