#pragma once
// The kind and size of a picture, read from its first bytes before anything is decoded.
#include <cstdint>
#include <optional>
#include <span>

namespace quorin::music {

enum class ImageKind : std::uint8_t { png, jpeg };

struct ImageHeader {
  ImageKind kind;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// None for anything but a PNG or a baseline or progressive JPEG whose size is stated.
std::optional<ImageHeader> read_image_header(std::span<const std::uint8_t> bytes);

// At most 2048 a side and 4,000,000 pixels in all, and not empty.
bool artwork_size_allowed(std::uint32_t width, std::uint32_t height);

struct ThumbnailSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ThumbnailSize&) const = default;
};

// The longer side at most 128, never enlarged, each side at least 1.
ThumbnailSize thumbnail_size(std::uint32_t width, std::uint32_t height);

}  // namespace quorin::music
