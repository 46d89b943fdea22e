#include "src/music/image_header.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorin::music {

namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) { return (std::uint32_t{b[at]} << 8) | b[at + 1]; }

std::optional<ImageHeader> png_header(std::span<const std::uint8_t> b) {
  constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() < 33 || !std::equal(kSignature.begin(), kSignature.end(), b.begin())) return std::nullopt;
  if (be32(b, 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  return ImageHeader{ImageKind::png, be32(b, 16), be32(b, 20)};
}

// The frame header (SOFn, other than the table markers C4, C8 and CC) gives the size.
std::optional<ImageHeader> jpeg_header(std::span<const std::uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::uint32_t length = be16(b, at + 2);
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > b.size()) return std::nullopt;
      return ImageHeader{ImageKind::jpeg, be16(b, at + 7), be16(b, at + 5)};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> read_image_header(std::span<const std::uint8_t> bytes) {
  if (auto png = png_header(bytes)) return png;
  return jpeg_header(bytes);
}

bool artwork_size_allowed(std::uint32_t width, std::uint32_t height) {
  return width >= 1 && width <= 2048 && height >= 1 && height <= 2048 && std::uint64_t{width} * height <= 4'000'000;
}

ThumbnailSize thumbnail_size(std::uint32_t width, std::uint32_t height) {
  const double scale = std::min(128.0 / std::max(width, height), 1.0);
  auto side = [&](std::uint32_t v) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(v * scale)));
  };
  return {side(width), side(height)};
}

}  // namespace quorin::music
