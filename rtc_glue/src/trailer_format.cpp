/*
 * Builds metadata trailers for encoded frames, and finds, checks and removes them on the receiving
 * side. A trailer is a run of tag, length and value records followed by a byte holding the total
 * length, all xored with 0xFF, and then four plain magic bytes, so a plain payload is read from
 * its end. For AV1 the same run travels inside a metadata OBU, placed after the sequence headers
 * that open the payload and found again by walking the OBUs. The parsers return none on a
 * mismatch, which lets a caller keep the frame as it came. The functions share no state.
 */
#include "rtc_glue/src/trailer_format.h"

#include <cstring>

namespace quorin::rtc_glue {
namespace {

constexpr uint8_t kMagic[4] = {'L', 'K', 'T', 'S'};
// The total-length byte and the four magic bytes.
constexpr size_t kFixedPart = 5;
// Leaves out the two header bytes of the user data record, so a full trailer takes 253 + 2 = 255
// bytes, the largest total one length byte can hold.
constexpr size_t kTrailerRoom = 253;
constexpr uint8_t kTagUserTimestamp = 1;
constexpr uint8_t kTagFrameId = 2;
constexpr uint8_t kTagUserData = 3;
// Below 128, so its leb128 form is the single byte that build_trailer_obu writes.
constexpr uint64_t kTrailerMetadataType = 31;
constexpr size_t kMaxSizeBytes = 8;

// The value must be at most 255 bytes long, as its length is cut to one byte; the budget in
// build_trailer_payload ensures this.
void put_record(Bytes& out, uint8_t tag, ByteView value) {
  out.push_back(tag ^ 0xFF);
  out.push_back(static_cast<uint8_t>(value.size()) ^ 0xFF);
  for (uint8_t byte : value) out.push_back(byte ^ 0xFF);
}

bool ends_in_magic(ByteView bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data() + bytes.size() - 4, kMagic, 4) == 0;
}

uint64_t read_xored_big_endian(ByteView value) {
  uint64_t out = 0;
  for (uint8_t byte : value) out = out << 8 | static_cast<uint8_t>(byte ^ 0xFF);
  return out;
}

// A size field of at most eight leb128 bytes inside the payload; none on any fault.
std::optional<uint64_t> read_obu_size(ByteView bytes, size_t& at) {
  uint64_t value = 0;
  for (size_t i = 0; i < kMaxSizeBytes; ++i) {
    if (at >= bytes.size()) return std::nullopt;
    const uint8_t byte = bytes[at++];
    // Seven bits a byte, lowest group first: 0x96 0x01 gives 22 + (1 << 7) = 150. With eight bytes
    // at most, the shift stays at 49 or below.
    value |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

// Offsets into the payload that was walked, with `end` exclusive. An OBU without a size field
// reaches to the end of the payload.
struct ObuSpan {
  size_t start;
  size_t body;  // after the header and size field
  size_t end;
  int32_t type;
  bool sized;
};

// One OBU at `at` under the trailer's rules; none on a forbidden bit, a missing extension byte or
// a size field that is too long or runs past the end.
std::optional<ObuSpan> next_obu(ByteView bytes, size_t at) {
  // The caller must ensure that `at` is inside the payload. For example 0x0A is type 1 with a size
  // field and no extension byte.
  const uint8_t header = bytes[at];
  if (header & 0x80) return std::nullopt;
  size_t cursor = at + 1;
  if (header & 0x04) {
    if (cursor >= bytes.size()) return std::nullopt;
    ++cursor;
  }
  size_t end = bytes.size();
  const bool sized = (header & 0x02) != 0;
  if (sized) {
    const auto size = read_obu_size(bytes, cursor);
    // Compared with the bytes that remain rather than added to the cursor first, so a huge size
    // cannot overflow and slip past the check.
    if (!size || *size > bytes.size() - cursor) return std::nullopt;
    end = cursor + static_cast<size_t>(*size);
  }
  return ObuSpan{at, cursor, end, (header >> 3) & 0x0F, sized};
}

void put_leb128(Bytes& out, uint64_t value) {
  // The body runs at least once, so zero still writes one byte; 200 becomes 0xC8 0x01.
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value) byte |= 0x80;
    out.push_back(byte);
  } while (value);
}

}  // namespace

// Zero for the timestamp or the id means absent, so that record is left out. With both present the
// overhead is 5 + 10 + 6 = 21 and the budget 253 - 21 = 232; ten bytes of user data then make a
// total of 21 + 12 = 33.
BuiltTrailer build_trailer_payload(uint64_t user_timestamp, uint32_t frame_id, ByteView user_data) {
  BuiltTrailer built;
  size_t overhead = kFixedPart;
  if (user_timestamp != 0) overhead += 10;
  if (frame_id != 0) overhead += 6;
  built.budget = kTrailerRoom - overhead;
  const bool take_data = !user_data.empty() && user_data.size() <= built.budget;
  // Data over the budget is dropped whole, never cut, and the other records are still written. The
  // size is reported even when no trailer results.
  if (user_data.size() > built.budget) built.dropped_user_data = user_data.size();
  if (user_timestamp == 0 && frame_id == 0 && !take_data) return built;

  const size_t total = overhead + (take_data ? user_data.size() + 2 : 0);
  Bytes& out = built.bytes;
  out.reserve(total);
  if (user_timestamp != 0) {
    uint8_t value[8];
    for (int i = 0; i < 8; ++i) value[i] = static_cast<uint8_t>(user_timestamp >> (56 - 8 * i));
    put_record(out, kTagUserTimestamp, value);
  }
  if (frame_id != 0) {
    uint8_t value[4];
    for (int i = 0; i < 4; ++i) value[i] = static_cast<uint8_t>(frame_id >> (24 - 8 * i));
    put_record(out, kTagFrameId, value);
  }
  if (take_data) put_record(out, kTagUserData, user_data);
  // The total counts the records, this byte and the magic, which is what parse_packet_trailer
  // compares with the length of its input.
  out.push_back(static_cast<uint8_t>(total) ^ 0xFF);
  out.insert(out.end(), kMagic, kMagic + 4);
  return built;
}

std::optional<TrailerMetadata> parse_packet_trailer(ByteView trailer) {
  const size_t size = trailer.size();
  if (size < kFixedPart || !ends_in_magic(trailer)) return std::nullopt;
  if (static_cast<size_t>(trailer[size - 5] ^ 0xFF) != size) return std::nullopt;
  const size_t area = size - kFixedPart;
  if (area < 2) return std::nullopt;
  TrailerMetadata metadata;
  bool found = false;
  size_t offset = 0;
  // Each round starts with a full two-byte record header inside the area; the check before the
  // loop and the one at its end guarantee that.
  while (true) {
    const size_t length = trailer[offset + 1] ^ 0xFF;
    const size_t next = offset + 2 + length;
    // A record that runs past the area ends the walk, but the records read before it still count.
    if (next > area) break;
    const uint8_t tag = trailer[offset] ^ 0xFF;
    const ByteView value = trailer.subspan(offset + 2, length);
    // Unknown tags, and known fixed-size tags with another length, are stepped over by their
    // length. When a tag repeats, the last valid record wins.
    if (tag == kTagUserTimestamp && length == 8) {
      metadata.user_timestamp = read_xored_big_endian(value);
      found = true;
    } else if (tag == kTagFrameId && length == 4) {
      metadata.frame_id = static_cast<uint32_t>(read_xored_big_endian(value));
      found = true;
    } else if (tag == kTagUserData) {
      metadata.user_data.clear();
      for (uint8_t byte : value) metadata.user_data.push_back(byte ^ 0xFF);
      found = true;
    }
    offset = next;
    if (offset + 2 > area) break;
  }
  if (!found) return std::nullopt;
  return metadata;
}

std::optional<StrippedFrame> strip_trailer(ByteView payload) {
  const size_t size = payload.size();
  if (size < kFixedPart || !ends_in_magic(payload)) return std::nullopt;
  const size_t total = payload[size - 5] ^ 0xFF;
  if (total < kFixedPart || total > size) return std::nullopt;
  // The length byte tells where the run begins: 1000 bytes with a total of 33 are parsed from
  // offset 967. The records must parse before anything is cut, so a frame that merely ends in the
  // magic bytes is left alone.
  auto metadata = parse_packet_trailer(payload.subspan(size - total));
  if (!metadata) return std::nullopt;
  return StrippedFrame{Bytes(payload.begin(), payload.end() - static_cast<ptrdiff_t>(total)), std::move(*metadata)};
}

Bytes build_trailer_obu(ByteView trailer) {
  // 0x2A is type 5, metadata, with the size flag set and no extension. A 33-byte trailer gives the
  // size 34, as the type byte counts too.
  Bytes obu{0x2A};
  put_leb128(obu, 1 + trailer.size());
  obu.push_back(static_cast<uint8_t>(kTrailerMetadataType));
  obu.insert(obu.end(), trailer.begin(), trailer.end());
  return obu;
}

// Temporal delimiters are stepped over but do not move the position: a 2-byte delimiter and a
// 12-byte sequence header give 14, a delimiter followed by a frame gives 0. An OBU that cannot be
// read gives 0 even after a sequence header was found.
size_t av1_trailer_insert_position(ByteView payload) {
  size_t position = 0;
  size_t at = 0;
  while (at < payload.size()) {
    const auto obu = next_obu(payload, at);
    if (!obu) return 0;
    if (obu->type == kObuTemporalDelimiter) {
      at = obu->end;
      continue;
    }
    if (obu->type != kObuSequenceHeader) break;
    position = obu->end;
    if (!obu->sized) break;
    at = obu->end;
  }
  return position;
}

Bytes av1_insert_trailer_obu(ByteView payload, ByteView obu) {
  if (payload.empty()) return Bytes(obu.begin(), obu.end());
  const size_t position = av1_trailer_insert_position(payload);
  Bytes out;
  out.reserve(payload.size() + obu.size());
  out.insert(out.end(), payload.begin(), payload.begin() + static_cast<ptrdiff_t>(position));
  out.insert(out.end(), obu.begin(), obu.end());
  out.insert(out.end(), payload.begin() + static_cast<ptrdiff_t>(position), payload.end());
  return out;
}

std::optional<StrippedFrame> av1_extract_trailer_obu(ByteView payload) {
  size_t at = 0;
  while (at < payload.size()) {
    const auto obu = next_obu(payload, at);
    if (!obu) return std::nullopt;
    if (obu->type == kObuMetadata) {
      size_t cursor = obu->body;
      // Ends at this OBU, so the type field cannot be read out of the next one.
      const ByteView inside = payload.first(obu->end);
      const auto type = read_obu_size(inside, cursor);
      if (type && *type == kTrailerMetadataType) {
        // A metadata OBU of this type whose content does not parse is passed over, and the walk
        // goes on to later ones.
        if (auto metadata = parse_packet_trailer(payload.subspan(cursor, obu->end - cursor))) {
          Bytes rest(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(obu->start));
          rest.insert(rest.end(), payload.begin() + static_cast<ptrdiff_t>(obu->end), payload.end());
          return StrippedFrame{std::move(rest), std::move(*metadata)};
        }
      }
    }
    at = obu->end;
  }
  return std::nullopt;
}

}  // namespace quorin::rtc_glue
