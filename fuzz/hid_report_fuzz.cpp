// Device data never crashes the controller path: the input holds a report descriptor (its length in
// the first two bytes) and then reports, which are read as they would come from the device.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/hid_descriptor.h"
#include "platform/input/hid_platform.h"
#include "src/global_input/hid_match.h"

namespace {

namespace hid = quorin::input::hid;
namespace hid_input = quorin::hid_input;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t length = std::min<std::size_t>(size - 2, data[0] | (std::size_t(data[1]) << 8));
  std::span<const std::uint8_t> descriptor(data + 2, length);
  std::span<const std::uint8_t> reports(data + 2 + length, size - 2 - length);

  if (auto parsed = hid::parse_descriptor(descriptor)) {
    for (auto id : parsed->report_ids) {
      auto report = hid::initialize_report(*parsed, id);
      if (!report) continue;
      (void)hid::get_usages(*parsed, hid::button_page, 0, reports, 64);
      (void)hid::get_usage_value(*parsed, hid::generic_desktop_page, 0, hid::hat_switch_usage, reports);
    }
  }

  hid::SimulatedHid platform;
  platform.arm(true);
  auto handle = platform.plug({{0x045e, 0x028e, 1, 5, "hid#vid_045e&pid_028e#fuzz#{guid}"},
                               std::vector<std::uint8_t>(descriptor.begin(), descriptor.end()),
                               "Pad"});
  std::vector<std::string> events;
  hid_input::HidCallbacks callbacks{
      [&](std::string name, bool) { events.push_back(std::move(name)); },
      [&] {
        return std::pair<std::vector<std::string>, bool>{{"H:1:045e:028e:00000000:16.1:b1:Pad"},
                                                         events.size() % 2 == 0};
      },
      [](const hid_input::HidStateReport&) {},
  };
  hid_input::HidThreadState state{platform, &callbacks};
  state.last_input_tick = platform.tick_ms() + 1000;
  // Reports of a varying size: the first byte of each chunk gives the next chunk's length.
  std::size_t at = 0;
  while (at < reports.size()) {
    std::size_t chunk = std::min<std::size_t>(reports.size() - at - 1, reports[at]);
    auto record = reports.subspan(at + 1, chunk);
    hid_input::match_bindings(state, handle, record, record.size(), record.empty() ? 0 : 1);
    at += 1 + chunk;
  }
  return 0;
}
