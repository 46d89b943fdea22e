// The end-to-end encrypted frame and data packet as the media room's browser clients write them:
// a clear header (the Opus TOC byte, the VP8 payload descriptor, or an H.264 access unit up to the
// first slice's header), then AES-GCM over the rest with the header as additional data, then the
// 12-byte IV, its length and the key index; H.264 frames keep their NAL units intact by escaping
// what follows the header. Keys are HKDF-SHA-256 derivations of the shared material.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorin::rtc_glue::e2ee {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline constexpr size_t iv_length = 12;
inline constexpr size_t tag_length = 16;
inline constexpr uint32_t max_key_index = 255;  // one byte on the wire

// The salt of the derivations when the key provider names none.
inline constexpr std::string_view default_ratchet_salt = "LKFrameEncryptionKey";

using FrameIv = std::array<uint8_t, iv_length>;

// The AES-128 key of one key material.
Bytes derive_encryption_key(ByteView material, ByteView salt);
// The next material of a ratchet: 32 bytes derived from the current one.
Bytes ratchet_material(ByteView material, ByteView salt);

enum class MediaKind : uint8_t { Audio, Video };
enum class VideoCodec : uint8_t { Vp8, Vp9, H264, Av1, Other };

struct FrameShape {
  MediaKind kind = MediaKind::Audio;
  VideoCodec codec = VideoCodec::Other;
  bool key_frame = false;
};

// How much of a frame stays clear, and whether it is an H.264 access unit whose NAL units must
// survive (header start codes made four bytes, the rest escaped). None for AV1, which the
// scheme does not cover.
struct ClearPart {
  size_t bytes = 0;
  bool nal_units = false;
};
std::optional<ClearPart> clear_part(ByteView frame, const FrameShape& shape);

// The IV of a frame: SSRC, RTP timestamp, and the timestamp less the stream's send count.
FrameIv frame_iv(uint32_t ssrc, uint32_t rtp_timestamp, uint32_t send_count);

// The encrypted frame; none when the key is not 16 or 32 bytes or the codec is not covered.
std::optional<Bytes> encrypt_frame(ByteView key, const FrameIv& iv, uint8_t key_index, ByteView frame,
                                   const FrameShape& shape);

// A receiving libwebrtc reads an H.264 IDR slice's picture parameter set id before decryption and
// drops the key frame when it names an unknown one, yet the id may lie past the clear bytes. So a
// key frame is encrypted again under the next IV (at most 16 times) until the sent bits still
// read as the true id.
std::optional<Bytes> encrypt_frame_for_receivers(ByteView key, const std::function<FrameIv()>& next_iv,
                                                 uint8_t key_index, ByteView frame, const FrameShape& shape);
// The picture parameter set id of an IDR slice from its NAL header on; none for another unit or
// one too short to hold it.
std::optional<uint32_t> h264_idr_pps_id(ByteView nal_unit);

// The key index an encrypted frame names: its last byte; none for a frame too short to carry one.
std::optional<uint8_t> frame_key_index(ByteView frame);
// The plain frame, or none when it does not authenticate under the key or is malformed.
std::optional<Bytes> decrypt_frame(ByteView key, ByteView frame, const FrameShape& shape);

// A data packet: AES-GCM ciphertext with its tag; no clear header, the IV travels beside it.
std::optional<Bytes> encrypt_packet(ByteView key, ByteView iv, ByteView data);
std::optional<Bytes> decrypt_packet(ByteView key, ByteView iv, ByteView data);

// H.264 emulation prevention, as the NAL unit syntax requires.
Bytes escape_rbsp(ByteView data);
// Appends the escaped data to `out`.
void escape_rbsp_into(Bytes& out, ByteView data);
Bytes unescape_rbsp(ByteView data);

}  // namespace quorin::rtc_glue::e2ee
