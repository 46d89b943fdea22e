#include "src/music/artwork.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <libyuv/scale_argb.h>

#include "base/png.h"
#include "src/music/image_header.h"

namespace quorin::music {

namespace {

constexpr std::size_t kMaxFileBytes = 1'048'576;
constexpr std::size_t kMaxPngBytes = 16'384;

struct JpegFailure {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

// Pixels as RGBA into `out`, which the caller sized from the header; false when the data is bad.
bool decode_jpeg(std::span<const std::uint8_t> bytes, const ImageHeader& header, std::vector<std::uint8_t>& out) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.base);
  failure.base.error_exit = jpeg_fail;
  failure.base.emit_message = jpeg_quiet;
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width != header.width ||
      info.image_height != header.height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const std::size_t stride = std::size_t{header.width} * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.data() + std::size_t{info.output_scanline} * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<png::Image> decode(std::span<const std::uint8_t> encoded, const ImageHeader& header) {
  png::Image image{header.width, header.height, {}};
  if (header.kind == ImageKind::png) {
    auto decoded = png::decode(encoded);
    if (!decoded || decoded->width != header.width || decoded->height != header.height) return std::nullopt;
    return std::move(*decoded);
  }
  image.rgba.resize(std::size_t{header.width} * header.height * 4);
  if (!decode_jpeg(encoded, header, image.rgba)) return std::nullopt;
  return image;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Png> thumbnail_of(std::span<const std::uint8_t> encoded) {
  const auto header = read_image_header(encoded);
  if (!header || !artwork_size_allowed(header->width, header->height)) return std::nullopt;
  auto image = decode(encoded, *header);
  if (!image) return std::nullopt;
  const auto size = thumbnail_size(header->width, header->height);
  png::Image small{size.width, size.height, std::vector<std::uint8_t>(std::size_t{size.width} * size.height * 4)};
  // Four interleaved channels are scaled alike whatever their order.
  if (libyuv::ARGBScale(image->rgba.data(), static_cast<int>(header->width * 4), static_cast<int>(header->width),
                        static_cast<int>(header->height), small.rgba.data(), static_cast<int>(size.width * 4),
                        static_cast<int>(size.width), static_cast<int>(size.height), libyuv::kFilterBox) != 0)
    return std::nullopt;
  auto out = png::encode(small);
  if (!out || out->size() > kMaxPngBytes) return std::nullopt;
  return std::move(*out);
}

std::optional<std::string> local_file_of(std::string_view address) {
  constexpr std::string_view kScheme = "file://";
  if (address.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = address[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kScheme[i]) return std::nullopt;
  }
  std::string_view rest = address.substr(kScheme.size());
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '?' || rest[i] == '#') break;
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size() || hex(rest[i + 1]) < 0 || hex(rest[i + 2]) < 0) return std::nullopt;
    const char c = static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
    if (c == '\0') return std::nullopt;
    path += c;
    i += 2;
  }
  return path;
}

std::optional<Png> read_artwork(std::string_view address, const std::function<bool()>& current) {
  const auto path = local_file_of(address);
  if (!path) return std::nullopt;
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::vector<std::uint8_t> bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 1 &&
      static_cast<std::size_t>(info.st_size) <= kMaxFileBytes) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != bytes.size()) bytes.clear();
  }
  ::close(fd);
  if (bytes.empty() || !current()) return std::nullopt;
  auto picture = thumbnail_of(bytes);
  if (!picture || !current()) return std::nullopt;
  return picture;
}

}  // namespace quorin::music
