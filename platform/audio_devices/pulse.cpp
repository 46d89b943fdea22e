#include "platform/audio_devices/pulse.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>

#include "platform/audio_devices/pulse_connection.h"
#include "platform/audio_devices/pulse_stream.h"

namespace quorin::audio_devices {
namespace {

// Our ids are the server's device names behind a prefix of their direction.
constexpr std::string_view kPlayoutPrefix = "playout:";
constexpr std::string_view kRecordingPrefix = "recording:";

std::string id_of(Direction direction, const std::string& name) {
  return std::string(direction == Direction::Playout ? kPlayoutPrefix : kRecordingPrefix) + name;
}

// The server's name behind one of our ids; empty when the id is not one of this direction.
std::string name_of(Direction direction, const std::string& id) {
  const auto prefix = direction == Direction::Playout ? kPlayoutPrefix : kRecordingPrefix;
  return id.starts_with(prefix) && id.size() > prefix.size() ? id.substr(prefix.size()) : std::string();
}

struct Device {
  std::string name;
  std::string description;
  // A source that records what a sink plays: never listed as a microphone.
  bool monitor = false;
  // Of a sink: the source that records what it plays.
  std::string monitor_source;
};

struct Defaults {
  std::string sink;
  std::string source;
};

// Queries answered on the connection's thread while the asking thread waits.
struct DeviceQuery {
  const pulse::Connection* connection;
  std::vector<std::pair<uint32_t, Device>> found;
};

template <class Info>
Device device_of(const Info* info) {
  Device device{info->name, info->description != nullptr ? info->description : info->name};
  if constexpr (requires { info->monitor_of_sink; }) {
    device.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
  } else if (info->monitor_source_name != nullptr) {
    device.monitor_source = info->monitor_source_name;
  }
  return device;
}

template <class Info>
void collect(pa_context*, const Info* info, int end, void* query_) {
  auto* query = static_cast<DeviceQuery*>(query_);
  if (end != 0 || info == nullptr) {
    query->connection->wake();
    return;
  }
  query->found.emplace_back(info->index, device_of(info));
}

std::vector<std::pair<uint32_t, Device>> list_devices(const pulse::Connection& connection, Direction direction) {
  DeviceQuery query{&connection, {}};
  pa_context* context = connection.context();
  connection.wait(direction == Direction::Playout
                      ? pa_context_get_sink_info_list(context, &collect<pa_sink_info>, &query)
                      : pa_context_get_source_info_list(context, &collect<pa_source_info>, &query));
  return std::move(query.found);
}

struct DefaultsQuery {
  const pulse::Connection* connection;
  Defaults defaults;
};

Defaults read_defaults(const pulse::Connection& connection) {
  DefaultsQuery query{&connection, {}};
  connection.wait(pa_context_get_server_info(
      connection.context(),
      [](pa_context*, const pa_server_info* info, void* asked_) {
        auto* asked = static_cast<DefaultsQuery*>(asked_);
        if (info != nullptr) {
          asked->defaults.sink = info->default_sink_name != nullptr ? info->default_sink_name : "";
          asked->defaults.source = info->default_source_name != nullptr ? info->default_source_name : "";
        }
        asked->connection->wake();
      },
      &query));
  return query.defaults;
}

std::expected<void, std::string> check(StreamFormat format) {
  if (format.channels == 0 || format.channels > PA_CHANNELS_MAX || format.sample_rate < 100 ||
      format.sample_rate > PA_RATE_MAX) {
    return std::unexpected("bad stream format");
  }
  return {};
}

}  // namespace

struct PulseBackend::State {
  std::string server;
  std::unique_ptr<pulse::Connection> connection;

  // On the connection's thread (or under its lock): what the server has, by its index, so that a
  // removal, which names only the index, can be reported by our id.
  std::map<uint32_t, Device> sinks;
  std::map<uint32_t, Device> sources;
  Defaults defaults;

  std::mutex lock;
  std::condition_variable_any wake;
  std::deque<DeviceEvent> pending;
  std::function<void(const DeviceEvent&)> listener;
  std::jthread dispatcher;

  ~State() {
    // No event after the connection has gone; then the dispatcher ends.
    connection.reset();
    dispatcher.request_stop();
    if (dispatcher.joinable()) dispatcher.join();
  }

  void post(DeviceEvent event) {
    {
      std::lock_guard guard(lock);
      pending.push_back(std::move(event));
    }
    wake.notify_one();
  }

  void dispatch(std::stop_token stop) {
    std::unique_lock guard(lock);
    while (wake.wait(guard, stop, [&] { return !pending.empty(); })) {
      const DeviceEvent event = std::move(pending.front());
      pending.pop_front();
      const auto to_call = listener;
      guard.unlock();
      if (to_call) to_call(event);
      guard.lock();
    }
  }

  // The recording default is the default source unless that is a monitor: then there is none.
  std::string recording_default_id() const {
    for (const auto& [index, device] : sources) {
      if (device.name == defaults.source) return device.monitor ? "" : id_of(Direction::Recording, device.name);
    }
    return "";
  }
  std::string playout_default_id() const {
    return defaults.sink.empty() ? "" : id_of(Direction::Playout, defaults.sink);
  }

  void learn(Direction direction, uint32_t index, Device device) {
    auto& known = direction == Direction::Playout ? sinks : sources;
    const bool fresh = known.find(index) == known.end();
    const bool listed = !device.monitor;
    const std::string name = device.name;
    known[index] = std::move(device);
    if (fresh && listed) post({DeviceEventKind::Added, direction, id_of(direction, name)});
  }

  void forget(Direction direction, uint32_t index) {
    auto& known = direction == Direction::Playout ? sinks : sources;
    const auto found = known.find(index);
    if (found == known.end()) return;
    const Device device = std::move(found->second);
    known.erase(found);
    if (!device.monitor) post({DeviceEventKind::Removed, direction, id_of(direction, device.name)});
  }

  void take_defaults(Defaults now) {
    const std::string playout_before = playout_default_id();
    const std::string recording_before = recording_default_id();
    defaults = std::move(now);
    if (playout_default_id() != playout_before) {
      post({DeviceEventKind::DefaultChanged, Direction::Playout, playout_default_id()});
    }
    if (recording_default_id() != recording_before) {
      post({DeviceEventKind::DefaultChanged, Direction::Recording, recording_default_id()});
    }
  }

  // On the connection's thread.
  static void on_change(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self_) {
    auto* self = static_cast<State*>(self_);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    pa_operation* operation = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
      operation = pa_context_get_server_info(
          context,
          [](pa_context*, const pa_server_info* info, void* state) {
            if (info == nullptr) return;
            static_cast<State*>(state)->take_defaults(
                {info->default_sink_name != nullptr ? info->default_sink_name : "",
                 info->default_source_name != nullptr ? info->default_source_name : ""});
          },
          self);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
      const Direction direction = facility == PA_SUBSCRIPTION_EVENT_SINK ? Direction::Playout : Direction::Recording;
      if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        self->forget(direction, index);
      } else if (kind == PA_SUBSCRIPTION_EVENT_NEW) {
        operation = direction == Direction::Playout
                        ? pa_context_get_sink_info_by_index(context, index, &State::on_new<pa_sink_info>, self)
                        : pa_context_get_source_info_by_index(context, index, &State::on_new<pa_source_info>, self);
      }
    }
    if (operation != nullptr) pa_operation_unref(operation);
  }

  template <class Info>
  static void on_new(pa_context*, const Info* info, int end, void* self_) {
    if (end != 0 || info == nullptr) return;
    const Direction direction = std::is_same_v<Info, pa_sink_info> ? Direction::Playout : Direction::Recording;
    static_cast<State*>(self_)->learn(direction, info->index, device_of(info));
  }

  // The device an id names, checked against what the server has, for a stream of that format.
  std::expected<pulse::Target, std::string> target_of(Direction direction, const std::string& id,
                                                      StreamFormat format) const {
    if (auto valid = check(format); !valid) return std::unexpected(valid.error());
    pulse::Lock held(*connection);
    const std::string shown = id.empty() ? std::string("(default)") : id;
    const auto listed = list_devices(*connection, direction);
    if (id.empty()) {
      const Defaults now = read_defaults(*connection);
      const std::string& wanted = direction == Direction::Playout ? now.sink : now.source;
      for (const auto& [index, device] : listed) {
        if (device.name == wanted && !device.monitor) return pulse::Target{server, "", false};
      }
      return std::unexpected("no such device: " + shown);
    }
    const std::string name = name_of(direction, id);
    for (const auto& [index, device] : listed) {
      if (!name.empty() && device.name == name && !device.monitor) return pulse::Target{server, name, true};
    }
    return std::unexpected("no such device: " + shown);
  }
};

std::expected<std::shared_ptr<PulseBackend>, std::string> PulseBackend::connect(const std::string& server) {
  auto connection = pulse::Connection::open(server);
  if (!connection) return std::unexpected(connection.error());
  auto state = std::make_unique<State>();
  state->server = server;
  state->connection = std::move(*connection);
  {
    pulse::Lock lock(*state->connection);
    pa_context* context = state->connection->context();
    pa_context_set_subscribe_callback(context, &State::on_change, state.get());
    state->connection->wait(pa_context_subscribe(
        context,
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                            PA_SUBSCRIPTION_MASK_SERVER),
        [](pa_context*, int, void* asking) { static_cast<pulse::Connection*>(asking)->wake(); },
        state->connection.get()));
    for (auto& [index, device] : list_devices(*state->connection, Direction::Playout)) state->sinks[index] = device;
    for (auto& [index, device] : list_devices(*state->connection, Direction::Recording)) state->sources[index] = device;
    state->defaults = read_defaults(*state->connection);
  }
  state->dispatcher = std::jthread([raw = state.get()](std::stop_token stop) { raw->dispatch(stop); });
  return std::make_shared<PulseBackend>(std::move(state));
}

PulseBackend::PulseBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}
PulseBackend::~PulseBackend() = default;

std::vector<DeviceInfo> PulseBackend::devices(Direction direction) {
  pulse::Lock lock(*state_->connection);
  const Defaults now = read_defaults(*state_->connection);
  const std::string& wanted = direction == Direction::Playout ? now.sink : now.source;
  std::vector<DeviceInfo> listed;
  for (const auto& [index, device] : list_devices(*state_->connection, direction)) {
    if (!device.monitor) listed.push_back({id_of(direction, device.name), device.description, device.name == wanted});
  }
  return listed;
}

std::expected<std::unique_ptr<Stream>, std::string> PulseBackend::open_playout(const std::string& id,
                                                                               StreamFormat format,
                                                                               PlayoutCallbacks callbacks) {
  auto target = state_->target_of(Direction::Playout, id, format);
  if (!target) return std::unexpected(target.error());
  return pulse::open_playout(*target, format, std::move(callbacks));
}

std::expected<std::unique_ptr<Stream>, std::string> PulseBackend::open_recording(const std::string& id,
                                                                                 StreamFormat format,
                                                                                 RecordingCallbacks callbacks) {
  auto target = state_->target_of(Direction::Recording, id, format);
  if (!target) return std::unexpected(target.error());
  return pulse::open_recording(*target, format, std::move(callbacks));
}

std::expected<std::unique_ptr<Stream>, std::string> PulseBackend::open_loopback(StreamFormat format,
                                                                                RecordingCallbacks callbacks) {
  if (auto valid = check(format); !valid) return std::unexpected(valid.error());
  std::string monitor;
  {
    pulse::Lock lock(*state_->connection);
    const std::string sink = read_defaults(*state_->connection).sink;
    for (const auto& [index, device] : list_devices(*state_->connection, Direction::Playout)) {
      if (device.name == sink) monitor = device.monitor_source;
    }
  }
  if (monitor.empty()) return std::unexpected("no such device: (default)");
  return pulse::open_recording({state_->server, monitor, true}, format, std::move(callbacks));
}

void PulseBackend::on_device_event(std::function<void(const DeviceEvent&)> listener) {
  std::lock_guard guard(state_->lock);
  state_->listener = std::move(listener);
}

}  // namespace quorin::audio_devices
