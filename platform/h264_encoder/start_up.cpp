#include <wels/codec_api.h>

#include "platform/h264_encoder/transform.h"
#include "base/once_cell.h"

namespace quorin::h264 {

Done ensure_started() {
  static OnceCell<Done> started;
  return started.get([]() -> Done {
    // The library is loaded with the program; its version answering is its start.
    const OpenH264Version version = WelsGetCodecVersion();
    if (version.uMajor == 0 && version.uMinor == 0) {
      return std::unexpected("Media Foundation не запустилась: библиотека OpenH264 не ответила");
    }
    return {};
  });
}

}  // namespace quorin::h264
