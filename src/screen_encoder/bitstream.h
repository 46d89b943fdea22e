#pragma once
// Annex-B access units: their NAL units, whether one is an IDR picture, the parameter sets they
// carry, and the key unit rebuilt so that it carries its own SPS and PPS with 4-byte start codes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorin::screen_encoder {

using Bytes = std::vector<std::uint8_t>;

// A NAL unit as byte offsets into the access unit, its start code excluded.
struct NalRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const NalRange&) const = default;
};

inline constexpr std::uint8_t kIdrSlice = 5;
inline constexpr std::uint8_t kSps = 7;
inline constexpr std::uint8_t kPps = 8;
inline constexpr std::uint8_t kDelimiter = 9;

std::vector<NalRange> split_nal_units(std::span<const std::uint8_t> bytes);
bool has_idr(std::span<const std::uint8_t> bytes);

// The last SPS and PPS seen, each stored as 00 00 00 01 and the NAL unit; empty until seen.
struct ParameterSets {
  Bytes sps;
  Bytes pps;
};

// In-band SPS and PPS replace the stored ones; the last of each type wins.
void parse_parameter_sets(ParameterSets& sets, std::span<const std::uint8_t> bytes);

// The key unit with every SPS and PPS left out, delimiters kept, the stored sets inserted before
// the first other NAL unit and every NAL unit behind a 4-byte start code. None while either set
// is unknown.
std::optional<Bytes> rebuild_key_unit(const ParameterSets& sets, std::span<const std::uint8_t> bytes);

}  // namespace quorin::screen_encoder
