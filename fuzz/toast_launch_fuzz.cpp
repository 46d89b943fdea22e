// Feeds arbitrary bytes to the toast launch argument's parser, as another process on the bus may
// hand them to the activator. Any outcome is fine except a crash, a sanitizer report, or a click
// that does not come back unchanged from its own launch argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/toasts/launch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::toasts;
  auto parsed = parse_launch_argument(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  auto again = parse_launch_argument(launch_argument(*parsed));
  if (!again || again->serialize() != parsed->serialize()) std::abort();
  return 0;
}
