#pragma once
// PNG pictures to and from raw RGBA pixels.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quorin::png {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes);
std::expected<std::vector<std::uint8_t>, std::string> encode(const Image& image);

}  // namespace quorin::png
