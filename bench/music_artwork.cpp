// The music preview's artwork, side by side in one run: read_artwork (read the file, check, decode,
// scale, encode) on a 1000 × 1000 PNG and JPEG against the bare steps on the same files (read,
// libpng or libjpeg-turbo decoding, libyuv ARGBScale, libpng encoding). Goal: at most 1.2 times the
// bare steps. Prints the medians and exits 1 when the goal is missed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <libyuv/scale_argb.h>

#include "base/png.h"
#include "src/music/artwork.h"
#include "tests/support/jpeg_picture.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr std::uint32_t kSide = 1000;
constexpr std::uint32_t kSmall = 128;

std::vector<std::uint8_t> pixels() {
  std::vector<std::uint8_t> rgba(std::size_t{kSide} * kSide * 4);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x) {
      auto* p = &rgba[(std::size_t{y} * kSide + x) * 4];
      p[0] = static_cast<std::uint8_t>(x / 4);
      p[1] = static_cast<std::uint8_t>(y / 4);
      p[2] = static_cast<std::uint8_t>((x + y) / 8);
      p[3] = 255;
    }
  return rgba;
}

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bare_jpeg_decode(const std::vector<std::uint8_t>& bytes) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  std::vector<std::uint8_t> out(std::size_t{info.output_width} * info.output_height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &out[std::size_t{info.output_scanline} * info.output_width * 4];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

std::size_t bare(const fs::path& path, bool is_jpeg) {
  const auto bytes = read_all(path);
  std::vector<std::uint8_t> rgba = is_jpeg ? bare_jpeg_decode(bytes) : quorin::png::decode(bytes)->rgba;
  quorin::png::Image small{kSmall, kSmall, std::vector<std::uint8_t>(kSmall * kSmall * 4)};
  libyuv::ARGBScale(rgba.data(), kSide * 4, kSide, kSide, small.rgba.data(), kSmall * 4, kSmall, kSmall,
                    libyuv::kFilterBox);
  return quorin::png::encode(small)->size();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("quorin-bench-art-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto rgba = pixels();
  const auto png = quorin::png::encode(quorin::png::Image{kSide, kSide, rgba}).value();
  const auto jpeg = test_support::jpeg_picture(kSide, kSide, rgba);
  std::ofstream(dir / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  std::ofstream(dir / "a.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  int status = 0;
  for (const auto& [name, is_jpeg] : {std::pair{"a.png", false}, std::pair{"a.jpg", true}}) {
    const auto path = dir / name;
    const std::string address = "file://" + path.string();
    if (!quorin::music::read_artwork(address, [] { return true; })) {
      std::printf("%s: no artwork\n", name);
      status = 1;
      continue;
    }
    std::vector<double> ours, theirs;
    for (int i = 0; i < 41; ++i) {
      auto t0 = Clock::now();
      auto art = quorin::music::read_artwork(address, [] { return true; });
      auto t1 = Clock::now();
      auto size = bare(path, is_jpeg);
      auto t2 = Clock::now();
      if (!art || size == 0) status = 1;
      ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      theirs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double ratio = median(ours) / median(theirs);
    std::printf("%s: artwork %.2f ms, bare steps %.2f ms, ratio %.3f (goal <= 1.2)\n", name, median(ours),
                median(theirs), ratio);
    if (ratio > 1.2) status = 1;
  }
  fs::remove_all(dir);
  return status;
}
