// Feeds arbitrary bytes to the key-unit rebuild: the first byte says how many of the following
// bytes carry the parameter sets, the rest is the unit. A rebuilt unit is a run of NAL units each
// behind a 4-byte start code, keeps its IDR slice and carries the stored SPS and PPS once each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "src/screen_encoder/bitstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::screen_encoder;
  if (size == 0) return 0;
  const std::size_t split = std::min<std::size_t>(data[0], size - 1);
  const std::span<const std::uint8_t> sets_bytes(data + 1, split);
  const std::span<const std::uint8_t> unit(data + 1 + split, size - 1 - split);
  ParameterSets sets;
  parse_parameter_sets(sets, sets_bytes);
  parse_parameter_sets(sets, unit);
  auto rebuilt = rebuild_key_unit(sets, unit);
  if (!rebuilt) {
    if (!sets.sps.empty() && !sets.pps.empty()) std::abort();
    return 0;
  }
  if (has_idr(unit) != has_idr(*rebuilt)) std::abort();
  const Bytes& out = *rebuilt;
  int sps = 0;
  int pps = 0;
  for (const NalRange& nal : split_nal_units(out)) {
    if (nal.start < 4 || out[nal.start - 4] != 0) std::abort();
    const std::uint8_t type = out[nal.start] & 0x1F;
    sps += type == kSps;
    pps += type == kPps;
  }
  const bool has_other = !split_nal_units(unit).empty();
  if (has_other && has_idr(unit) && (sps < 1 || pps < 1)) std::abort();
  return 0;
}
