#pragma once
// A JPEG of RGBA pixels (`width` × `height` × 4 bytes), made with libjpeg-turbo, for tests and benches.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace test_support {

inline std::vector<std::uint8_t> jpeg_picture(std::uint32_t width, std::uint32_t height,
                                              const std::vector<std::uint8_t>& rgba) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    auto* row = const_cast<JSAMPLE*>(&rgba[std::size_t{info.next_scanline} * width * 4]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

}  // namespace test_support
