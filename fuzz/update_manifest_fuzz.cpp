// Feeds arbitrary bytes to the updater's readers of what an endpoint serves: the manifest, the
// signature file it carries and the key text. Any outcome is fine except a crash, a sanitizer
// report or an escaping exception.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/shell/updater/manifest.h"
#include "platform/shell/updater/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::updater;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_manifest(text);
  (void)minisign::parse_public_key(text);
  (void)minisign::decode_base64(text);
  // A fixed key, so that the signature reader gets past the key id now and then.
  static const auto key =
      minisign::parse_public_key("untrusted comment: k\nRWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
  if (key) (void)minisign::verify(*key, text, std::span<const std::uint8_t>(data, size));
  return 0;
}
