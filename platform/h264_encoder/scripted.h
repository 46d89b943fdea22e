#pragma once
// Scripted candidates for tests: an adapter whose encoders behave as a script says, including
// every failure the screen encoder must handle (no encoder, a synchronous one, a refused profile,
// a subscription that breaks, no key pictures, no output at all, an Intel adapter). Events are
// delivered on the calling thread; every property call is recorded.
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/h264_encoder/transform.h"

namespace quorin::h264 {

struct Script {
  std::optional<std::string> name;  // none: the candidate has no friendly name
  std::optional<std::string> activation_error;
  bool crash_on_activation = false;               // activation throws, as a crashing driver would
  std::chrono::milliseconds activation_stall{0};  // activation takes this long (capture clock)
  bool synchronous = false;
  bool refuses_constrained_baseline = false;
  bool refuses_baseline = false;
  bool no_idr = false;                              // never makes a key picture
  bool no_output = false;                           // takes pictures, gives nothing back
  bool hold_samples = false;                        // keeps every sample (never releases it)
  std::optional<std::uint32_t> break_after_events;  // the subscription fails after this many events
  std::optional<Bytes> stream_change_header;        // the next output pull changes the stream to it
  std::uint32_t input_slots = 2;
  std::size_t delta_bytes = 7;                   // size of the generated delta units
  std::set<std::string, std::less<>> supported;  // properties IsSupported answers yes for
  std::set<std::string, std::less<>> refused;    // properties whose setting fails
  std::uint32_t stated_output_size = 0;
  bool provides_samples = true;

  // Filled as the candidate runs (under `mutex`).
  std::mutex mutex;
  std::vector<std::string> calls;           // "set <id>=<value>", "output profile <n>", "message <n>", ...
  std::deque<Bytes> units;                  // given out first, one per picture, before generated ones
  std::vector<std::int64_t> input_times;    // of every picture taken
  std::vector<std::function<void()>> held;  // releases of held samples
  bool shut_down = false;
};

// SPS, PPS and a key slice with 4-byte start codes; the delta unit alone.
Bytes scripted_key_unit();
Bytes scripted_delta_unit();

std::shared_ptr<Adapter> scripted_adapter(DeviceInfo device, std::vector<std::shared_ptr<Script>> candidates,
                                          std::optional<std::string> enumeration_error = std::nullopt);

}  // namespace quorin::h264
