// The AV1 low-overhead bitstream as the pass-through encoder needs it: walking OBUs, keeping the
// sequence header, and turning container and Annex B units into plain OBU sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorin::rtc_glue {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

struct ObuRecord {
  uint64_t offset = 0;
  uint64_t length = 0;  // header, size field and payload
  int32_t obu_type = 0;
  bool operator==(const ObuRecord&) const = default;
};

inline constexpr int32_t kObuSequenceHeader = 1;
inline constexpr int32_t kObuTemporalDelimiter = 2;
inline constexpr int32_t kObuMetadata = 5;
inline constexpr int32_t kObuTileList = 8;
inline constexpr int32_t kObuPadding = 15;

// A leb128 value of at most eight continuation bytes and a final byte, ending before `end`;
// `at` moves past it.
std::optional<uint64_t> read_leb128(ByteView bytes, size_t& at, size_t end);

// The OBUs of the unit without temporal delimiters, tile lists and padding; empty on any fault.
std::vector<ObuRecord> av1_obu_walk(ByteView bytes);
bool av1_is_packetizable(ByteView bytes);
std::optional<Bytes> av1_extract_sequence_header(ByteView bytes);
void av1_prepend_sequence_header(Bytes& unit, ByteView header);
void av1_strip_ivf_frame_header(Bytes& bytes);
std::optional<Bytes> av1_convert_annexb(ByteView bytes);
void av1_normalize_access_unit(Bytes& bytes);

}  // namespace quorin::rtc_glue
