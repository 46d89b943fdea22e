#pragma once
// The blocking half of the picker's picture requests: one request at a time through the workshop
// state, which starts the workshop when none runs, and answers the pictures in the binary reply
// (all integers u32 little-endian: the count, then per picture the id's length, the id in UTF-8,
// width, height, the pixel bytes' length and the BGRA pixels). A request overtaken by a newer one
// or a stop, before or while the workshop works, is answered "запрос превью отменён"; one overtaken
// while it worked also stops the workshop, which the next request starts again.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "src/screen_capture/states.h"
#include "src/screen_capture/thumbnail.h"

namespace quorin::screen_capture {

struct Platform;

inline constexpr char kPreviewCancelled[] = "запрос превью отменён";
inline constexpr char kTooManySources[] = "слишком много источников за раз";
inline constexpr std::size_t kMostSources = 40;
inline constexpr std::uint32_t kSmallestSide = 64;
inline constexpr std::uint32_t kLargestSide = 640;

namespace preview {

std::vector<std::uint8_t> pack_thumbnails(const std::vector<Thumbnail>& shots);

std::expected<std::vector<std::uint8_t>, std::string> request_preview(const std::shared_ptr<Platform>& platform,
                                                                      МастерскаяПревью& state,
                                                                      const std::vector<std::string>& ids,
                                                                      std::uint32_t max_side, std::uint64_t generation);

// A matching stop or a page reset: the workshop of that generation is stopped and waited for,
// unless a newer request owns the state by now.
std::expected<void, std::string> release(МастерскаяПревью& state, std::uint64_t generation);

}  // namespace preview
}  // namespace quorin::screen_capture
