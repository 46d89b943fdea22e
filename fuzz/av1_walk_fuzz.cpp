// Feeds arbitrary bytes to the AV1 walk and the normalisation of a publisher's unit. Every OBU the
// walk lists lies inside the bytes in order; a normalised unit that walks is a run of OBUs without
// gaps from its first byte to its last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rtc_glue/src/av1_bitstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::rtc_glue;
  const ByteView bytes(data, size);
  uint64_t end = 0;
  for (const ObuRecord& obu : av1_obu_walk(bytes)) {
    if (obu.offset < end || obu.length == 0 || obu.offset + obu.length > size) std::abort();
    end = obu.offset + obu.length;
  }
  (void)av1_convert_annexb(bytes);
  (void)av1_extract_sequence_header(bytes);
  Bytes unit(bytes.begin(), bytes.end());
  av1_normalize_access_unit(unit);
  if (!av1_obu_walk(unit).empty()) {
    uint64_t expected = 0;
    for (const ObuRecord& obu : av1_obu_walk(unit)) {
      if (obu.offset != expected) std::abort();
      expected = obu.offset + obu.length;
    }
    if (expected != unit.size()) std::abort();
  }
  return 0;
}
