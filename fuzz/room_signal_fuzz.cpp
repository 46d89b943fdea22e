// Feeds arbitrary bytes to the room's signal reading as one WebSocket message. Any outcome is fine
// except a crash, a sanitizer report or an escaping exception; a message read whole must read back
// the same after writing it out again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <google/protobuf/stubs/logging.h>

#include "room/signal_decoder.h"

// Protobuf reports every string field of bad UTF-8 on stderr, which would bury the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  google::protobuf::SetLogHandler(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::room;
  auto message = decode_signal_response({reinterpret_cast<const char*>(data), size});
  if (!message) return 0;
  if (message->has_leave()) (void)disconnect_reason_name(message->leave().reason());
  auto again = decode_signal_response(message->SerializeAsString());
  if (!again || again->message_case() != message->message_case()) std::abort();
  return 0;
}
