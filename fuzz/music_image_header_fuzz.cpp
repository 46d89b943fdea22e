// A picture's header from any bytes: a size or none, never a read past the end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "src/music/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto header = quorin::music::read_image_header(std::span(data, size));
  if (header && quorin::music::artwork_size_allowed(header->width, header->height)) {
    const auto small = quorin::music::thumbnail_size(header->width, header->height);
    if (small.width < 1 || small.width > 128 || small.height < 1 || small.height > 128) __builtin_trap();
  }
  return 0;
}
