#include "base/png.h"

#include <cstring>

#include <png.h>

namespace quorin::png {

std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::unexpected(image.message);
  image.format = PNG_FORMAT_RGBA;
  Image out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(message);
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode(const Image& source) {
  if (source.rgba.size() != std::size_t(source.width) * source.height * 4)
    return std::unexpected("pixel count mismatch");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = source.width;
  image.height = source.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, source.rgba.data(), 0, nullptr))
    return std::unexpected(image.message);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, source.rgba.data(), 0, nullptr))
    return std::unexpected(image.message);
  out.resize(size);
  return out;
}

}  // namespace quorin::png
