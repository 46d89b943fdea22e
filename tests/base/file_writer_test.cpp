#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "base/file_writer.h"

namespace quorin::file_writer {
namespace {

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(FileWriter, WritesEveryByteOfAFile) {
  const auto path = std::filesystem::temp_directory_path() / ("quorin-writer-" + std::to_string(::getpid()));
  for (std::size_t size : {0u, 1u, 3u << 20}) {
    const auto bytes = pattern(size);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(write_synced(fd, bytes)) << size;
    ::close(fd);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), bytes) << size;
  }
  std::filesystem::remove(path);
}

TEST(FileWriter, TakesShortWritesUntilAllIsWrittenAndReportsAFailedFlush) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const auto bytes = pattern(1 << 20);  // far more than a pipe holds at once
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    std::uint8_t chunk[4096];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) received.insert(received.end(), chunk, chunk + n);
  });
  const bool written = write_synced(ends[1], bytes);
  const int error = errno;
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(received, bytes);
  // A pipe cannot be flushed to disk, which is reported rather than taken for written.
  EXPECT_FALSE(written);
  EXPECT_EQ(error, EINVAL);
}

TEST(FileWriter, ReportsAFailedWriteWithItsError) {
  struct Case {
    const char* path;
    int flags;
    int error;
  };
  for (const auto& c : {Case{"/dev/full", O_WRONLY, ENOSPC}, Case{"/dev/null", O_RDONLY, EBADF}}) {
    int fd = ::open(c.path, c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0) << c.path;
    errno = 0;
    EXPECT_FALSE(write_synced(fd, pattern(10))) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    ::close(fd);
  }
}

}  // namespace
}  // namespace quorin::file_writer
