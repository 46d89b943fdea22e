/*
 * Keeps plugged devices in one shared State and runs an open stream as a thread that calls its
 * tick every 10 ms. Opening registers a Link under the lock; unplugging marks the links of that id
 * lost, and the stream's thread sees the mark before its next tick, calls `lost` and ends. Changes
 * gather their events under the lock and deliver them after releasing it, so a listener can call
 * back into the backend. Streams share ownership of the State, which therefore outlives a backend
 * destroyed before them.
 */
#include "platform/audio_devices/simulated.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <numbers>
#include <thread>

namespace quorin::audio_devices {

namespace {
// Counted in samples of one channel, not in time: one second at 48000 Hz, three seconds at 16000
// Hz.
constexpr size_t kPlayedKept = 48000;
constexpr double kToneAmplitude = 8192.0;
}  // namespace

struct SimulatedBackend::State {
  struct Device {
    Direction direction;
    std::string name;
    double tone_hz;
    // Counts from the latest plugging: unplugging erases the entry, so the same id plugged again
    // starts from zero.
    uint64_t pulls = 0;
    std::deque<int16_t> recent;
  };
  // One open stream; `lost` is raised when its device is unplugged.
  struct Link {
    // The id resolved at opening. A stream opened on the default device stays with that device
    // when the default moves on.
    std::string id;
    // Atomic because the stream's thread reads it without the lock. It is never cleared, so
    // plugging the same id again does not revive an old stream.
    std::atomic<bool> lost{false};
  };

  mutable std::mutex lock;
  // The order matters: when a default device goes, the earliest plugged one left in its direction
  // takes over.
  std::vector<std::pair<std::string, Device>> devices;  // in plug order
  std::map<Direction, std::string> defaults;
  std::vector<std::shared_ptr<Link>> links;
  std::function<void(const DeviceEvent&)> listener;

  // The pointer leads into the vector, so it holds only under `lock` and until a device is added
  // or erased.
  Device* find(const std::string& id) {
    auto found = std::find_if(devices.begin(), devices.end(), [&](const auto& entry) { return entry.first == id; });
    return found == devices.end() ? nullptr : &found->second;
  }
  // A new stream of the device an open call names (the default for an empty id); under `lock`.
  std::expected<std::shared_ptr<Link>, std::string> open_link(Direction direction, const std::string& id,
                                                              StreamFormat format) {
    // Below 100 Hz a 10 ms frame would not hold one whole sample.
    if (format.channels == 0 || format.sample_rate < 100) return std::unexpected("bad stream format");
    // With no default the lookup creates an empty entry, and the search for an empty id then ends
    // in the "(default)" error.
    const std::string wanted = id.empty() ? defaults[direction] : id;
    const Device* device = find(wanted);
    if (device == nullptr || device->direction != direction) {
      return std::unexpected("no such device: " + (id.empty() ? std::string("(default)") : id));
    }
    auto link = std::make_shared<Link>();
    link->id = wanted;
    links.push_back(link);
    return link;
  }
  // Call it without holding `lock`, which is not recursive. The listener is copied and runs on the
  // caller's thread, so one replaced meanwhile may still receive these events.
  void notify(const std::vector<DeviceEvent>& events) {
    std::function<void(const DeviceEvent&)> to_call;
    {
      std::lock_guard guard(lock);
      to_call = listener;
    }
    if (to_call) {
      for (const auto& event : events) to_call(event);
    }
  }
};

namespace {

// Ticks every 10 ms on its own thread until stopped or until its device is lost. The thread is
// named after its direction, so that a benchmark tells the devices' own cost apart from the
// threads that opened them.
class SimulatedStream final : public Stream {
 public:
  template <class Tick>
  SimulatedStream(std::shared_ptr<SimulatedBackend::State> state, std::shared_ptr<SimulatedBackend::State::Link> link,
                  Direction direction, std::function<void()> lost, Tick tick)
      : state_(std::move(state)), link_(std::move(link)) {
    // Started in the body, once `state_` and `link_` are set, because the thread reads `link_` at
    // once.
    thread_ =
        std::jthread([this, direction, lost = std::move(lost), tick = std::move(tick)](std::stop_token stop) mutable {
          pthread_setname_np(pthread_self(), direction == Direction::Playout ? "sim-playout" : "sim-recording");
          // Ticks follow an absolute schedule, so their own duration adds no drift: a tick of 4 ms
          // is followed by a sleep of 6 ms, and one of 25 ms by immediate ticks until the schedule
          // is caught up.
          auto next = std::chrono::steady_clock::now();
          while (!stop.stop_requested()) {
            // Checked after the stop request, so a stream stopped before it notices the loss ends
            // without calling `lost`.
            if (link_->lost.load()) {
              if (lost) lost();
              return;
            }
            tick();
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
          }
        });
  }
  ~SimulatedStream() override { stop(); }

  // Waits for a running tick to finish, so it must be called neither from the stream's own
  // callbacks nor with the state's lock held, which a playout tick takes. A repeated call, as from
  // the destructor, finds nothing left to join or erase.
  void stop() override {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
    // A stream whose device was lost is still counted by `open_streams` until it is stopped or
    // destroyed.
    std::lock_guard guard(state_->lock);
    std::erase(state_->links, link_);
  }

 private:
  std::shared_ptr<SimulatedBackend::State> state_;
  std::shared_ptr<SimulatedBackend::State::Link> link_;
  std::jthread thread_;
};

}  // namespace

SimulatedBackend::SimulatedBackend() : state_(std::make_shared<State>()) {}
SimulatedBackend::~SimulatedBackend() = default;

void SimulatedBackend::plug(Direction direction, const std::string& id, const std::string& name, double tone_hz) {
  std::vector<DeviceEvent> events;
  {
    std::lock_guard guard(state_->lock);
    // Ids are unique across both directions; a repeated one changes nothing and sends no event.
    if (state_->find(id) != nullptr) return;
    state_->devices.emplace_back(id, State::Device{direction, name, tone_hz, 0, {}});
    events.push_back({DeviceEventKind::Added, direction, id});
    if (state_->defaults[direction].empty()) {
      state_->defaults[direction] = id;
      events.push_back({DeviceEventKind::DefaultChanged, direction, id});
    }
  }
  state_->notify(events);
}

void SimulatedBackend::unplug(const std::string& id) {
  std::vector<DeviceEvent> events;
  {
    std::lock_guard guard(state_->lock);
    auto found = std::find_if(state_->devices.begin(), state_->devices.end(),
                              [&](const auto& entry) { return entry.first == id; });
    if (found == state_->devices.end()) return;
    // Copied out before the erase, which destroys the entry.
    const Direction direction = found->second.direction;
    state_->devices.erase(found);
    for (auto& link : state_->links) {
      if (link->id == id) link->lost = true;
    }
    events.push_back({DeviceEventKind::Removed, direction, id});
    // With A as default and B left, the events are Removed A, then DefaultChanged B; with none
    // left, DefaultChanged carries an empty id.
    if (state_->defaults[direction] == id) {
      auto next = std::find_if(state_->devices.begin(), state_->devices.end(),
                               [&](const auto& entry) { return entry.second.direction == direction; });
      state_->defaults[direction] = next == state_->devices.end() ? "" : next->first;
      events.push_back({DeviceEventKind::DefaultChanged, direction, state_->defaults[direction]});
    }
  }
  state_->notify(events);
}

void SimulatedBackend::set_default(Direction direction, const std::string& id) {
  {
    std::lock_guard guard(state_->lock);
    const auto* device = state_->find(id);
    // An unknown id, a device of the other direction and the present default are all ignored
    // without an event.
    if (device == nullptr || device->direction != direction || state_->defaults[direction] == id) {
      return;
    }
    state_->defaults[direction] = id;
  }
  state_->notify({{DeviceEventKind::DefaultChanged, direction, id}});
}

// Only the event is sent: the device entry holds no format, and open streams go on in theirs.
void SimulatedBackend::change_format(const std::string& id) {
  Direction direction;
  {
    std::lock_guard guard(state_->lock);
    const auto* device = state_->find(id);
    if (device == nullptr) return;
    direction = device->direction;
  }
  state_->notify({{DeviceEventKind::FormatChanged, direction, id}});
}

// An unknown or unplugged id gives zero pulls and no samples.
SimulatedBackend::Played SimulatedBackend::played(const std::string& id) const {
  std::lock_guard guard(state_->lock);
  const auto* device = state_->find(id);
  if (device == nullptr) return {};
  return {device->pulls, {device->recent.begin(), device->recent.end()}};
}

size_t SimulatedBackend::open_streams(const std::string& id) const {
  std::lock_guard guard(state_->lock);
  return static_cast<size_t>(
      std::count_if(state_->links.begin(), state_->links.end(), [&](const auto& link) { return link->id == id; }));
}

std::vector<DeviceInfo> SimulatedBackend::devices(Direction direction) {
  std::lock_guard guard(state_->lock);
  std::vector<DeviceInfo> listed;
  for (const auto& [id, device] : state_->devices) {
    if (device.direction == direction) {
      listed.push_back({id, device.name, state_->defaults[direction] == id});
    }
  }
  return listed;
}

std::expected<std::unique_ptr<Stream>, std::string> SimulatedBackend::open_playout(const std::string& id,
                                                                                   StreamFormat format,
                                                                                   PlayoutCallbacks callbacks) {
  // Held until the stream is built, so no unplugging can slip in between finding the device and
  // starting its thread. `fill` runs outside the lock and may be called before this function has
  // returned the stream.
  std::lock_guard guard(state_->lock);
  auto link = state_->open_link(Direction::Playout, id, format);
  if (!link) return std::unexpected(link.error());
  std::vector<int16_t> frame(format.frames() * format.channels);
  auto tick = [state = state_, device_id = (*link)->id, fill = std::move(callbacks.fill), frame,
               channels = format.channels]() mutable {
    // Whatever `fill` leaves untouched, or a missing `fill`, plays as silence.
    std::fill(frame.begin(), frame.end(), int16_t{0});
    if (fill) fill(frame);
    std::lock_guard inner(state->lock);
    // Looked up anew on each tick, since plugging and unplugging move the entries. A device that
    // went while `fill` ran loses this frame.
    auto* device = state->find(device_id);
    if (device == nullptr) return;
    ++device->pulls;
    // Steps over whole sample groups to keep the first channel: a stereo frame of 960 samples adds
    // 480.
    for (size_t i = 0; i < frame.size(); i += channels) device->recent.push_back(frame[i]);
    while (device->recent.size() > kPlayedKept) device->recent.pop_front();
  };
  return std::make_unique<SimulatedStream>(state_, *link, Direction::Playout, std::move(callbacks.lost),
                                           std::move(tick));
}

std::expected<std::unique_ptr<Stream>, std::string> SimulatedBackend::open_recording(const std::string& id,
                                                                                     StreamFormat format,
                                                                                     RecordingCallbacks callbacks) {
  std::lock_guard guard(state_->lock);
  auto link = state_->open_link(Direction::Recording, id, format);
  if (!link) return std::unexpected(link.error());
  // The phase advance per sample: 440 Hz at 48000 Hz gives about 0.0576 radians. The device is
  // certain to be found, as `open_link` has just found it under the same lock.
  const double step = 2.0 * std::numbers::pi * state_->find((*link)->id)->tone_hz / format.sample_rate;
  std::vector<int16_t> frame(format.frames() * format.channels);
  auto tick = [deliver = std::move(callbacks.deliver), frame, step, phase = 0.0, channels = format.channels]() mutable {
    for (size_t i = 0; i < frame.size(); i += channels) {
      const auto sample = static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(phase)));
      std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(i), channels, sample);
      // The phase carries over between ticks, so frames join without a jump, and wrapping it keeps
      // precision over long runs.
      phase = std::fmod(phase + step, 2.0 * std::numbers::pi);
    }
    if (deliver) deliver(frame);
  };
  return std::make_unique<SimulatedStream>(state_, *link, Direction::Recording, std::move(callbacks.lost),
                                           std::move(tick));
}

void SimulatedBackend::on_device_event(std::function<void(const DeviceEvent&)> listener) {
  std::lock_guard guard(state_->lock);
  state_->listener = std::move(listener);
}

}  // namespace quorin::audio_devices
