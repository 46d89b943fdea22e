// Feeds arbitrary bytes to the NAL splitter: every unit lies inside the bytes, after the one before
// it, is not empty and begins right after a 00 00 01 start code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "src/screen_encoder/bitstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::screen_encoder;
  const std::span<const std::uint8_t> bytes(data, size);
  std::size_t end = 0;
  bool idr = false;
  for (const NalRange& unit : split_nal_units(bytes)) {
    if (unit.start < end || unit.start < 3 || unit.end <= unit.start || unit.end > size) std::abort();
    if (data[unit.start - 1] != 1 || data[unit.start - 2] != 0 || data[unit.start - 3] != 0) std::abort();
    idr = idr || (data[unit.start] & 0x1F) == kIdrSlice;
    end = unit.end;
  }
  if (has_idr(bytes) != idr) std::abort();
  return 0;
}
