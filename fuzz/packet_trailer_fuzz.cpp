// Feeds arbitrary bytes to a receiver's trailer checks, as an appended trailer and as AV1 OBUs. A
// payload they do not accept must stay as it was; an accepted one must be the payload with exactly
// one trailer taken out, and a trailer built from what was read must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rtc_glue/src/trailer_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::rtc_glue;
  const ByteView payload(data, size);
  if (auto stripped = strip_trailer(payload)) {
    if (stripped->payload.size() + 5 > size) std::abort();
    if (!std::equal(stripped->payload.begin(), stripped->payload.end(), payload.begin())) std::abort();
    const auto& metadata = stripped->metadata;
    const auto rebuilt = build_trailer_payload(metadata.user_timestamp, metadata.frame_id, metadata.user_data);
    if (!rebuilt.bytes.empty()) {
      const auto again = parse_packet_trailer(rebuilt.bytes);
      if (!again) std::abort();
      if (again->user_timestamp != metadata.user_timestamp || again->frame_id != metadata.frame_id) std::abort();
      if (!rebuilt.dropped_user_data && again->user_data != metadata.user_data) std::abort();
    }
  }
  if (auto extracted = av1_extract_trailer_obu(payload)) {
    if (extracted->payload.size() >= size) std::abort();
  }
  if (av1_trailer_insert_position(payload) > size) std::abort();
  return 0;
}
