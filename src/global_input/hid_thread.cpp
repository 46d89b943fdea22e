#include "src/global_input/hid_thread.h"

#include <pthread.h>

#include <algorithm>

#include "src/global_input/hid_match.h"
#include "base/join_within.h"

namespace quorin::hid_input {

namespace {

namespace hid = input::hid;

constexpr std::size_t batch_limit = 2048;

void emit_releases(HidThreadState& state, std::vector<std::string> names) {
  if (!state.callbacks) return;
  for (auto& name : names) state.callbacks->event(std::move(name), false);
}

void collect_once(std::vector<std::string>& names, std::vector<std::string> more) {
  for (auto& name : more) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
}

std::vector<PresentDevice> present_devices(HidThreadState& state) {
  std::vector<PresentDevice> present;
  if (state.registered) {
    for (const auto& device : state.devices) present.push_back({device.identity, device.path});
    return present;
  }
  for (auto handle : state.platform.list_devices()) {
    auto info = state.platform.device_info(handle);
    if (!info || !is_game_controller(*info)) continue;
    auto cached = state.identities.find(info->path);
    if (cached == state.identities.end()) {
      auto caps = device_caps(state.platform, handle);
      if (!caps) continue;
      cached = state.identities.emplace(info->path, identity_of(info->path, *info, *caps)).first;
    }
    present.push_back({cached->second, info->path});
  }
  return present;
}

}  // namespace

void close_device(HidThreadState& state, hid::DeviceHandle handle) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < state.held.size();) {
    if (state.held[i].device != handle) {
      ++i;
      continue;
    }
    collect_once(names, std::move(state.held[i].names));
    if (i + 1 != state.held.size()) state.held[i] = std::move(state.held.back());
    state.held.pop_back();
  }
  emit_releases(state, std::move(names));
  std::erase_if(state.devices, [&](const HidDevice& device) { return device.handle == handle; });
  state.platform.close_reports(handle);
}

void register_devices(HidThreadState& state, std::uint8_t want_flags) {
  bool wanted = want_flags != 0;
  if (wanted == state.registered) return;
  if (wanted) {
    if (!state.platform.arm(true)) return;
    state.registered = true;
    auto book = state.book();
    for (auto handle : state.platform.list_devices()) (void)open_device(book, handle);
    return;
  }
  while (!state.devices.empty()) close_device(state, state.devices.front().handle);
  std::vector<std::string> names;
  for (auto& held : state.held) collect_once(names, std::move(held.names));
  state.held.clear();
  emit_releases(state, std::move(names));
  state.rejected.clear();
  (void)state.platform.arm(false);
  state.registered = false;
  state.input_seen = false;
}

void read_input_buffer(HidThreadState& state) {
  if (!state.registered) return;
  auto batch = state.platform.read_batch(batch_limit);
  if (batch.empty()) return;
  state.input_seen = true;
  state.last_input_tick = state.platform.tick_ms();
  for (const auto& report : batch) {
    if (report.bytes.empty()) continue;
    match_bindings(state, report.device, report.bytes, report.bytes.size(), 1);
  }
}

void handle_device_change(HidThreadState& state, const hid::DeviceChange& change) {
  std::erase(state.rejected, change.device);
  if (change.arrival) {
    if (state.registered) {
      auto book = state.book();
      (void)open_device(book, change.device);
    }
  } else {
    close_device(state, change.device);
  }
  refresh_devices(state, false);
}

void refresh_devices(HidThreadState& state, bool force) {
  if (!state.callbacks) return;
  auto wanted = state.callbacks->wanted().first;
  auto present = present_devices(state);
  auto book = state.book();
  auto names = [&](const std::string& path) { return device_product_name(book, path); };
  HidStateReport report;
  for (const auto& text : wanted) {
    if (text.size() < 2 || !text.starts_with("H:")) continue;
    auto listed = std::find_if(report.bindings.begin(), report.bindings.end(),
                               [&](const HidBindingState& entry) { return entry.binding == text; });
    if (listed != report.bindings.end()) continue;
    auto binding = parse_binding(text);
    bool connected = binding && !present.empty() && bound_device(*binding, present, names).has_value();
    report.bindings.push_back({text, connected});
  }
  report.ready = true;
  report.armed = state.registered;
  if (!force && state.last_published && *state.last_published == report) return;
  state.callbacks->state(report);
  state.last_published = std::move(report);
}

HidInput::HidInput(PlatformFactory make_platform) : make_platform_(std::move(make_platform)) {}

HidInput::~HidInput() { (void)stop(std::chrono::seconds(2)); }

void HidInput::start(HidCallbacks callbacks) {
  std::lock_guard lock(start_mutex_);
  if (started_) {
    post(hid_state_query);
    return;
  }
  started_ = true;
  callbacks_ = std::move(callbacks);
  try {
    thread_ = std::thread([this] { main(); });
  } catch (const std::system_error&) {
    callbacks_.state({{}, false, false});
  }
}

void HidInput::post(std::uint32_t message) {
  std::shared_ptr<hid::HidPlatform> loop;
  {
    std::lock_guard lock(loop_mutex_);
    loop = loop_;
  }
  if (loop) loop->post(message);
}

void HidInput::publish_loop(std::shared_ptr<hid::HidPlatform> loop) {
  std::lock_guard lock(loop_mutex_);
  loop_ = std::move(loop);
}

bool HidInput::stop(std::chrono::milliseconds limit) {
  return join_within(thread_, *ended_, limit, [this] { post(hid_quit); });
}

void HidInput::main() {
  pthread_setname_np(pthread_self(), "hid-input");
  auto ended = ended_;
  try {
    std::shared_ptr<hid::HidPlatform> platform = make_platform_();
    if (!platform) {
      callbacks_.state({{}, false, false});
      ended->store(true);
      return;
    }
    HidThreadState state{*platform, &callbacks_};
    publish_loop(platform);
    register_devices(state, want_.load());
    refresh_devices(state, true);
    for (;;) {
      bool batching = state.registered && state.input_seen;
      state.input_seen = false;
      (void)platform->wait(batching);
      read_input_buffer(state);
      for (const auto& change : platform->take_device_changes()) handle_device_change(state, change);
      for (auto message : platform->take_posts()) {
        if (message == hid_quit) {
          publish_loop(nullptr);
          ended->store(true);
          return;
        }
        if (message == hid_reconfigure) register_devices(state, want_.load());
        refresh_devices(state, message == hid_state_query);
      }
    }
  } catch (...) {
    // A fault of the thread ends its listening; the page hears that HID input is not ready.
    publish_loop(nullptr);
    callbacks_.state({{}, false, false});
  }
  ended->store(true);
}

}  // namespace quorin::hid_input
