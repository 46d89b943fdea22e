// The packet trailer's bytes: per-frame metadata appended to an encoded frame and ending in "LKTS"
// (for AV1 carried in a metadata OBU), and the checks a receiver makes before removing it.
#pragma once

#include <cstdint>
#include <optional>

#include "rtc_glue/src/av1_bitstream.h"

namespace quorin::rtc_glue {

struct TrailerMetadata {
  uint64_t user_timestamp = 0;  // 0: none
  uint32_t frame_id = 0;        // 0: none
  Bytes user_data;
  bool operator==(const TrailerMetadata&) const = default;
};

struct BuiltTrailer {
  Bytes bytes;  // empty: no trailer
  // User data too long for what the other records leave: its size and that room.
  std::optional<size_t> dropped_user_data;
  size_t budget = 0;
};

inline constexpr size_t kTrailerMaxSize = 255;

BuiltTrailer build_trailer_payload(uint64_t user_timestamp, uint32_t frame_id, ByteView user_data);

// Metadata of a whole trailer run (its length byte must match the run exactly); none without a
// known record.
std::optional<TrailerMetadata> parse_packet_trailer(ByteView trailer);

struct StrippedFrame {
  Bytes payload;
  TrailerMetadata metadata;
};

// The payload without its trailer, or none (payload to stay exactly as received).
std::optional<StrippedFrame> strip_trailer(ByteView payload);

Bytes build_trailer_obu(ByteView trailer);
size_t av1_trailer_insert_position(ByteView payload);
Bytes av1_insert_trailer_obu(ByteView payload, ByteView obu);
std::optional<StrippedFrame> av1_extract_trailer_obu(ByteView payload);

}  // namespace quorin::rtc_glue
