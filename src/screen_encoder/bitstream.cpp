#include "src/screen_encoder/bitstream.h"

namespace quorin::screen_encoder {

namespace {

constexpr std::uint8_t kStartCode[] = {0, 0, 0, 1};

std::uint8_t type_of(std::span<const std::uint8_t> bytes, const NalRange& range) { return bytes[range.start] & 0x1F; }

void append_unit(Bytes& out, std::span<const std::uint8_t> unit) {
  out.insert(out.end(), std::begin(kStartCode), std::end(kStartCode));
  out.insert(out.end(), unit.begin(), unit.end());
}

}  // namespace

std::vector<NalRange> split_nal_units(std::span<const std::uint8_t> bytes) {
  std::vector<std::size_t> codes;  // offsets just past each 00 00 01
  std::size_t i = 0;
  while (bytes.size() - i >= 3) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
      codes.push_back(i + 3);
      i += 3;
    } else {
      ++i;
    }
  }
  std::vector<NalRange> units;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const std::size_t start = codes[k];
    std::size_t end = bytes.size();
    if (k + 1 < codes.size()) {
      end = codes[k + 1] - 3;
      while (end > start && bytes[end - 1] == 0) --end;
    }
    if (end > start) units.push_back({start, end});
  }
  return units;
}

bool has_idr(std::span<const std::uint8_t> bytes) {
  for (const NalRange& range : split_nal_units(bytes)) {
    if (type_of(bytes, range) == kIdrSlice) return true;
  }
  return false;
}

void parse_parameter_sets(ParameterSets& sets, std::span<const std::uint8_t> bytes) {
  for (const NalRange& range : split_nal_units(bytes)) {
    const std::uint8_t type = type_of(bytes, range);
    if (type != kSps && type != kPps) continue;
    Bytes& slot = type == kSps ? sets.sps : sets.pps;
    slot.clear();
    append_unit(slot, bytes.subspan(range.start, range.end - range.start));
  }
}

std::optional<Bytes> rebuild_key_unit(const ParameterSets& sets, std::span<const std::uint8_t> bytes) {
  if (sets.sps.empty() || sets.pps.empty()) return std::nullopt;
  Bytes out;
  out.reserve(bytes.size() + sets.sps.size() + sets.pps.size() + 16);
  bool sets_written = false;
  for (const NalRange& range : split_nal_units(bytes)) {
    const std::uint8_t type = type_of(bytes, range);
    if (type == kSps || type == kPps) continue;
    if (type != kDelimiter && !sets_written) {
      out.insert(out.end(), sets.sps.begin(), sets.sps.end());
      out.insert(out.end(), sets.pps.begin(), sets.pps.end());
      sets_written = true;
    }
    append_unit(out, bytes.subspan(range.start, range.end - range.start));
  }
  return out;
}

}  // namespace quorin::screen_encoder
