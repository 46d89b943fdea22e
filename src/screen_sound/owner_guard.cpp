#include "src/screen_sound/owner_guard.h"

#include <charconv>
#include <string_view>

#include "platform/desktop/process_tree.h"
#include "src/screen_sound/capture.h"

namespace quorin::screen_sound {

namespace {

namespace lb = audio_devices::loopback;

// "window:" and a decimal handle that is not zero.
std::optional<std::int64_t> window_of(const std::optional<std::string>& source_id) {
  constexpr std::string_view prefix = "window:";
  if (!source_id || !source_id->starts_with(prefix)) return std::nullopt;
  const std::string_view digits = std::string_view(*source_id).substr(prefix.size());
  std::int64_t handle = 0;
  auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), handle);
  if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() || handle == 0) {
    return std::nullopt;
  }
  return handle;
}

bool window_holds(const OwnerEnvironment& env, const CaptureOwnerWatch& watch) {
  if (!watch.owner || watch.owner->ended() || !env.windows->exists(watch.window)) return false;
  const auto owner = env.windows->owner(watch.window);
  return owner && *owner == watch.owner_pid;
}

}  // namespace

std::expected<CaptureOwnerWatch, std::string> check_capture_owner(const OwnerEnvironment& env, std::uint32_t output_pid,
                                                                  bool window_bound, std::uint32_t owner_pid,
                                                                  const std::optional<std::string>& source_id,
                                                                  bool mute_confirmed, bool epoch_odd,
                                                                  std::uint64_t epoch) {
  auto own = desktop::probe_process(env.own_pid);
  if (!own) return std::unexpected(own.error());
  auto output = desktop::probe_process(output_pid);
  if (!output) return std::unexpected(output.error());
  CaptureOwnerWatch watch;
  watch.window_bound = window_bound;
  watch.output = *output;
  watch.epoch_odd = epoch_odd;
  watch.epoch = epoch;
  if (window_bound) {
    auto owner = desktop::probe_process(owner_pid);
    if (!owner) return std::unexpected(owner.error());
    auto parents = desktop::read_parent_map();
    if (!parents) return std::unexpected(parents.error());
    const auto window = window_of(source_id);
    if (!window) return std::unexpected(kWindowUnconfirmed);
    const auto& app = **own;
    const auto& out = **output;
    const auto& by = **owner;
    if (desktop::is_same_or_descendant(by, app, *parents) || desktop::is_same_or_descendant(app, by, *parents) ||
        desktop::is_same_or_descendant(by, out, *parents) || desktop::is_same_or_descendant(out, by, *parents)) {
      return std::unexpected(kOwnSound);
    }
    watch.owner = *owner;
    watch.owner_pid = owner_pid;
    watch.window = *window;
    watch.target = {owner_pid, lb::kIncludeTree};
  } else {
    if (epoch_odd && !mute_confirmed) return std::unexpected(kPageMuteUnconfirmed);
    // While native voice holds the devices the call plays from the program itself; else the page does.
    watch.target = {epoch_odd ? env.own_pid : output_pid, lb::kExcludeTree};
  }
  if (watch.output->ended()) return std::unexpected(kOwnerGone);
  if (window_bound && !window_holds(env, watch)) return std::unexpected(kWindowGone);
  if (!window_bound && env.device_epoch() != epoch) return std::unexpected(kOwnerChanged);
  return watch;
}

std::optional<std::string> recheck_capture_owner(const OwnerEnvironment& env, const CaptureOwnerWatch& watch) {
  if (watch.output->ended()) return kOwnerGone;
  if (watch.window_bound) {
    if (!window_holds(env, watch)) return kWindowGone;
    return std::nullopt;
  }
  const std::uint64_t now = env.device_epoch();
  if (now != watch.epoch || (now % 2 == 1) != watch.epoch_odd) return kOwnerChanged;
  return std::nullopt;
}

}  // namespace quorin::screen_sound
