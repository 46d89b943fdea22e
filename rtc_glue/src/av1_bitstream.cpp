/*
 * Parses AV1 data into OBUs and brings access units from several framings into one plain OBU
 * sequence. av1_normalize_access_unit removes IVF headers, then tries the Annex B conversion, then
 * drops the OBU types the walk skips. The other functions rest on av1_obu_walk, whose empty result
 * means either malformed input or nothing worth keeping. No state is kept between calls.
 */
#include "rtc_glue/src/av1_bitstream.h"

#include <algorithm>
#include <cstring>

namespace quorin::rtc_glue {
namespace {

// Nine groups of 7 bits make 63 bits, so a decoded value always fits in uint64_t.
constexpr size_t kMaxLeb128Bytes = 9;
constexpr size_t kIvfFileHeader = 32;
constexpr size_t kIvfFrameHeader = 12;

bool skipped_type(int32_t type) { return type == kObuTemporalDelimiter || type == kObuTileList || type == kObuPadding; }

}  // namespace

// Adds 7 bits per byte, lowest group first, until a byte has its top bit clear: AC 02 gives 44 +
// (2 << 7) = 300. `at` ends just past the bytes read, and on failure it may already have moved.
std::optional<uint64_t> read_leb128(ByteView bytes, size_t& at, size_t end) {
  uint64_t value = 0;
  for (size_t i = 0; i < kMaxLeb128Bytes; ++i) {
    if (at >= end || at >= bytes.size()) return std::nullopt;
    const uint8_t byte = bytes[at++];
    value |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

std::vector<ObuRecord> av1_obu_walk(ByteView bytes) {
  std::vector<ObuRecord> records;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t start = at;
    const uint8_t header = bytes[at];
    // A header byte of 0x0A gives type 1, with the 0x02 bit saying that a size field follows. The
    // 0x04 bit adds a second header byte.
    const int32_t type = (header >> 3) & 0x0F;
    const size_t header_size = (header & 0x04) ? 2 : 1;
    if (bytes.size() - at < header_size) return {};
    at += header_size;
    // An OBU without a size field runs to the end of the buffer.
    size_t end = bytes.size();
    if (header & 0x02) {
      const auto size = read_leb128(bytes, at, bytes.size());
      // One bad length discards the records found so far, so callers never act on half a parse.
      if (!size || *size > bytes.size() - at) return {};
      end = at + static_cast<size_t>(*size);
    }
    // The record covers header, size field and payload, so copying that range yields a whole OBU.
    if (!skipped_type(type)) records.push_back({start, end - start, type});
    at = end;
  }
  return records;
}

// A buffer holding nothing but skipped types, such as a lone temporal delimiter, is not
// packetizable either.
bool av1_is_packetizable(ByteView bytes) { return !bytes.empty() && !av1_obu_walk(bytes).empty(); }

// Copies the first sequence header whole, including its OBU header, so the result can be passed to
// av1_prepend_sequence_header as it is.
std::optional<Bytes> av1_extract_sequence_header(ByteView bytes) {
  for (const ObuRecord& obu : av1_obu_walk(bytes)) {
    if (obu.obu_type != kObuSequenceHeader) continue;
    if (obu.offset + obu.length > bytes.size()) return std::nullopt;
    const auto first = bytes.begin() + static_cast<ptrdiff_t>(obu.offset);
    return Bytes(first, first + static_cast<ptrdiff_t>(obu.length));
  }
  return std::nullopt;
}

void av1_prepend_sequence_header(Bytes& unit, ByteView header) {
  if (unit.empty() || header.empty()) return;
  const auto obus = av1_obu_walk(unit);
  // Any sequence header already in the unit is enough, even if its bytes differ from `header`.
  if (std::any_of(obus.begin(), obus.end(), [](const ObuRecord& obu) { return obu.obu_type == kObuSequenceHeader; })) {
    return;
  }
  unit.insert(unit.begin(), header.begin(), header.end());
}

void av1_strip_ivf_frame_header(Bytes& bytes) {
  if (bytes.size() < kIvfFrameHeader) return;
  const uint32_t size = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  // The size must match the rest of the buffer exactly: 112 bytes are stripped only if the field
  // reads 100. This keeps ordinary OBU data from being mistaken for a frame header.
  if (size == 0 || size != bytes.size() - kIvfFrameHeader) return;
  // A matching size could still be chance, so the remainder must parse as OBUs too.
  if (av1_obu_walk(ByteView(bytes).subspan(kIvfFrameHeader)).empty()) return;
  bytes.erase(bytes.begin(), bytes.begin() + kIvfFrameHeader);
}

// Unwraps three nested lengths, for the temporal unit, each frame and each OBU, and keeps only the
// OBU bytes. Nullopt means the input does not fit this layout, and the input is left untouched.
std::optional<Bytes> av1_convert_annexb(ByteView bytes) {
  size_t at = 0;
  const auto unit_size = read_leb128(bytes, at, bytes.size());
  if (!unit_size || *unit_size == 0 || *unit_size != bytes.size() - at) return std::nullopt;
  Bytes out;
  while (at < bytes.size()) {
    const auto frame_size = read_leb128(bytes, at, bytes.size());
    if (!frame_size || *frame_size == 0 || *frame_size > bytes.size() - at) return std::nullopt;
    const size_t frame_end = at + static_cast<size_t>(*frame_size);
    while (at < frame_end) {
      // Bounded by frame_end, so a length field cannot be read across into the next frame.
      const auto obu_length = read_leb128(bytes, at, frame_end);
      if (!obu_length || *obu_length == 0 || *obu_length > frame_end - at) return std::nullopt;
      const size_t obu_start = at;
      const size_t obu_end = at + static_cast<size_t>(*obu_length);
      const uint8_t header = bytes[obu_start];
      const size_t header_size = (header & 0x04) ? 2 : 1;
      if (*obu_length < header_size) return std::nullopt;
      if (header & 0x02) {
        size_t size_at = obu_start + header_size;
        const auto size = read_leb128(bytes, size_at, obu_end);
        // An inner size must agree with the outer length: for 12 bytes with a 1-byte header and a
        // 1-byte size field, it has to be 10.
        if (!size || *size != obu_end - size_at) return std::nullopt;
      }
      out.insert(out.end(), bytes.begin() + static_cast<ptrdiff_t>(obu_start),
                 bytes.begin() + static_cast<ptrdiff_t>(obu_end));
      at = obu_end;
    }
  }
  if (out.empty() || av1_obu_walk(out).empty()) return std::nullopt;
  return out;
}

// The order matters: the IVF headers lie outside the OBU data, so the later steps can only
// recognise the payload once they are gone.
void av1_normalize_access_unit(Bytes& bytes) {
  if (bytes.size() >= kIvfFrameHeader) {
    if (bytes.size() >= kIvfFileHeader && std::memcmp(bytes.data(), "DKIF", 4) == 0) {
      // A file header with nothing behind it carries no frame, so the unit becomes empty.
      if (bytes.size() == kIvfFileHeader) {
        bytes.clear();
      } else {
        bytes.erase(bytes.begin(), bytes.begin() + kIvfFileHeader);
        av1_strip_ivf_frame_header(bytes);
      }
    } else {
      av1_strip_ivf_frame_header(bytes);
    }
  }
  if (!bytes.empty()) {
    if (auto converted = av1_convert_annexb(bytes)) bytes = std::move(*converted);
  }
  const auto obus = av1_obu_walk(bytes);
  // Data that cannot be parsed, or that holds only skipped types, is left as the steps above made
  // it.
  if (obus.empty()) return;
  uint64_t expected = 0;
  bool contiguous = true;
  for (const ObuRecord& obu : obus) {
    // A gap marks a skipped OBU. With a 2-byte temporal delimiter in front, the first record
    // starts at 2 instead of 0, so the unit is rebuilt.
    if (obu.offset != expected) contiguous = false;
    expected = obu.offset + obu.length;
  }
  // Comparing with the full size also catches skipped OBUs at the end, which leave no gap between
  // records. A unit with nothing to drop returns without copying.
  if (contiguous && expected == bytes.size()) return;
  Bytes kept;
  for (const ObuRecord& obu : obus) {
    kept.insert(kept.end(), bytes.begin() + static_cast<ptrdiff_t>(obu.offset),
                bytes.begin() + static_cast<ptrdiff_t>(obu.offset + obu.length));
  }
  bytes = std::move(kept);
}

}  // namespace quorin::rtc_glue
