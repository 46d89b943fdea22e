// Feeds arbitrary bytes to frame and packet decryption as each kind of frame: a frame that does
// not authenticate gives nothing, never a crash; what one key wrote, that key reads back.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "rtc_glue/src/e2ee_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace e2ee = quorin::rtc_glue::e2ee;
  const e2ee::ByteView bytes(data, size);
  const e2ee::Bytes key(16, 0x42);
  const e2ee::FrameShape shapes[] = {
      {e2ee::MediaKind::Audio, e2ee::VideoCodec::Other, false}, {e2ee::MediaKind::Video, e2ee::VideoCodec::H264, true},
      {e2ee::MediaKind::Video, e2ee::VideoCodec::Vp8, false},   {e2ee::MediaKind::Video, e2ee::VideoCodec::Vp9, true},
      {e2ee::MediaKind::Video, e2ee::VideoCodec::Other, false},
  };
  for (const auto& shape : shapes) {
    (void)e2ee::decrypt_frame(key, bytes, shape);
    (void)e2ee::frame_key_index(bytes);
    uint32_t count = 0;
    const auto sealed = e2ee::encrypt_frame_for_receivers(
        key, [&] { return e2ee::frame_iv(1, 2, count++); }, 7, bytes, shape);
    if (!sealed) continue;
    if (e2ee::frame_key_index(*sealed) != 7) std::abort();
    // The clear part is found again in the written frame. A frame of no known codec is told by its
    // bytes, and an access unit whose slice sits in its last three bytes is not one to the scan:
    // either may read otherwise once encrypted, as for the browser SDK. Where it reads the same,
    // the frame must read back: the clear header may return with four-byte start codes, the rest
    // exactly.
    const auto clear = e2ee::clear_part(bytes, shape);
    const auto written = e2ee::clear_part(*sealed, shape);
    if (shape.codec == e2ee::VideoCodec::Other || !written || written->nal_units != clear->nal_units ||
        (!clear->nal_units && written->bytes != clear->bytes)) {
      continue;
    }
    const auto plain = e2ee::decrypt_frame(key, *sealed, shape);
    const auto tail = bytes.subspan(clear->bytes);
    if (!plain || plain->size() < tail.size() || !std::equal(tail.rbegin(), tail.rend(), plain->rbegin())) {
      std::abort();
    }
    if (!clear->nal_units && *plain != e2ee::Bytes(bytes.begin(), bytes.end())) std::abort();
  }
  if (size >= 12) (void)e2ee::decrypt_packet(key, bytes.first(12), bytes.subspan(12));
  if (e2ee::unescape_rbsp(e2ee::escape_rbsp(bytes)) != e2ee::Bytes(bytes.begin(), bytes.end())) std::abort();
  return 0;
}
