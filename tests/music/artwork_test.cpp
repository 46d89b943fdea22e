// The item's picture: only local files, bounded before decoding, scaled to at most 128 a side and
// sent as a PNG of at most 16 KiB; anything else is no picture.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/png.h"
#include "src/music/artwork.h"
#include "src/music/image_header.h"
#include "tests/support/jpeg_picture.h"

namespace quorin::music {

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h, bool noisy = false) {
  png::Image image{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0x80)};
  std::mt19937 random(7);
  for (std::size_t i = 0; i < image.rgba.size(); ++i) {
    image.rgba[i] = noisy ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i / 97);
  }
  return png::encode(image).value();
}

std::vector<std::uint8_t> jpeg_of(std::uint32_t w, std::uint32_t h) {
  return test_support::jpeg_picture(w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0x40));
}

class Files {
 public:
  Files() : dir_(fs::temp_directory_path() / ("quorin-music-art-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~Files() { fs::remove_all(dir_); }
  std::string put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "file://" + (dir_ / name).string();
  }

 private:
  fs::path dir_;
};

std::optional<ThumbnailSize> size_of(const std::optional<Png>& png) {
  if (!png) return std::nullopt;
  auto header = read_image_header(*png);
  if (!header || header->kind != ImageKind::png) return std::nullopt;
  return ThumbnailSize{header->width, header->height};
}

bool always() { return true; }

TEST(Artwork, PicturesAreScaledNeverEnlargedAndBounded) {
  Files files;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<ThumbnailSize> want;
  };
  std::vector<std::uint8_t> big(2 * 1'048'576, 0);
  auto header_says = png_of(64, 32);
  const std::vector<Case> cases{
      {"300×200", png_of(300, 200), ThumbnailSize{128, 85}},
      {"2048×4", png_of(2048, 4), ThumbnailSize{128, 1}},
      {"64×32 stays", png_of(64, 32), ThumbnailSize{64, 32}},
      {"a JPEG 300×200", jpeg_of(300, 200), ThumbnailSize{128, 85}},
      {"3000×3000", jpeg_of(3000, 3000), std::nullopt},
      {"2000×2001", jpeg_of(2000, 2001), std::nullopt},
      {"a noisy picture over 16 KiB as PNG", png_of(128, 128, true), std::nullopt},
      {"2 MiB", big, std::nullopt},
      {"an empty file", {}, std::nullopt},
      {"a cut PNG", std::vector<std::uint8_t>(header_says.begin(), header_says.begin() + 40), std::nullopt},
      {"a cut JPEG",
       [] {
         auto j = jpeg_of(300, 200);
         j.resize(j.size() / 3);
         return j;
       }(),
       std::nullopt},
      {"not a picture", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto address = files.put("art" + std::to_string(n++), c.bytes);
    auto got = read_artwork(address, always);
    EXPECT_EQ(size_of(got), c.want) << c.what;
    if (got) {
      EXPECT_LE(got->size(), 16'384u) << c.what;
    }
  }
}

TEST(Artwork, AChangeDuringTheReadGivesNone) {
  Files files;
  const auto address = files.put("art.png", png_of(300, 200));
  EXPECT_FALSE(read_artwork(address, [] { return false; }));
}

TEST(Artwork, OnlyLocalFileAddressesAreRead) {
  EXPECT_EQ(local_file_of("file:///home/a%20b/c.png"), "/home/a b/c.png");
  EXPECT_EQ(local_file_of("FILE://localhost/tmp/x.jpg"), "/tmp/x.jpg");
  for (const char* address : {"file://server/share/x.png", "file:///tmp/%00x", "file:///tmp/%4", "/tmp/x.png",
                              "https://example.org/x.png", "data:image/png;base64,AAAA", ""}) {
    EXPECT_FALSE(local_file_of(address)) << address;
  }
}

TEST(Artwork, AnHttpAddressIsNeverFetched) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(server, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(server, 4), 0);
  socklen_t len = sizeof at;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&at), &len);
  const std::string address = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/cover.png";
  EXPECT_FALSE(read_artwork(address, always));
  EXPECT_LT(::accept(server, nullptr, nullptr), 0) << "a connection was made";
  ::close(server);
}

TEST(ImageHeader, SizesAreReadFromTheHeaderAlone) {
  auto png = png_of(300, 200);
  auto header = read_image_header(png);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->kind, ImageKind::png);
  EXPECT_EQ(header->width, 300u);
  EXPECT_EQ(header->height, 200u);
  auto jpeg = read_image_header(jpeg_of(3000, 17));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->kind, ImageKind::jpeg);
  EXPECT_EQ(jpeg->width, 3000u);
  EXPECT_EQ(jpeg->height, 17u);
  EXPECT_FALSE(artwork_size_allowed(0, 5));
  EXPECT_FALSE(artwork_size_allowed(2049, 1));
  EXPECT_TRUE(artwork_size_allowed(2000, 2000));
  EXPECT_FALSE(artwork_size_allowed(2000, 2001));
}

}  // namespace

}  // namespace quorin::music
