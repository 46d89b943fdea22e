#pragma once
// Writing a whole file's bytes and putting them on disk before they count as written.
#include <cstdint>
#include <span>

namespace quorin::file_writer {

// Writes every byte to the open file `fd`, going on after interruptions and short writes, then
// flushes the file to disk. False with errno set when either fails (EIO when the file takes no
// more bytes).
bool write_synced(int fd, std::span<const std::uint8_t> bytes);

}  // namespace quorin::file_writer
