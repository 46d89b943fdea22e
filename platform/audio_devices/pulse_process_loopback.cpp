/*
 * Captures the sound of chosen processes by recording their playing streams one by one and adding
 * them up. An activation connects on a detached thread and its result is a client, which is
 * initialized, started and then asked in turn to wait, to report a packet and to hand it over. On
 * the loop's thread, server events and the first listing lead to a process check, a sink lookup
 * and a monitor stream, whose samples pile up in a buffer of its own. The client and the callbacks
 * share one mix under the loop's lock, and an atomic flag with a clock poke wakes the capture
 * thread.
 */
#include "platform/audio_devices/pulse_process_loopback.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_devices/pulse_connection.h"
#include "platform/capture/clock.h"
#include "platform/desktop/process_tree.h"

namespace quorin::audio_devices::loopback {

namespace {

namespace clock = capture::clock;
// Buffers count single floats, not pairs: a packet of 480 frames is 960 floats, and the straggler
// limit is 1920, or two packets.
constexpr std::uint32_t kPacketFrames = 480;
// A stream that stalls may hold back the mix by this much before the others go on alone.
constexpr std::size_t kWaitForStragglers = 2 * kPacketFrames * 2;
constexpr std::size_t kMostBuffered = kSampleRate;  // half a second of pairs
// Per-stream monitors came with protocol 13.
constexpr std::uint32_t kMonitorProtocol = 13;
constexpr auto kProbeLimit = std::chrono::seconds(1);

// Takes the process id only if the whole text is a decimal number that fits: "1234" gives 1234,
// while "12a", "0" and "4294967296" give nothing.
std::optional<std::uint32_t> process_of(const pa_proplist* props) {
  const char* text = pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID);
  if (text == nullptr) return std::nullopt;
  std::uint32_t pid = 0;
  const std::string_view view(text);
  auto [end, failure] = std::from_chars(view.data(), view.data() + view.size(), pid);
  if (failure != std::errc() || end != view.data() + view.size() || pid == 0) return std::nullopt;
  return pid;
}

// Everything the server's thread and the capture thread share; touched under the loop's lock.
struct Mix {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  std::shared_ptr<desktop::Process> target;
  std::uint32_t mode = kIncludeTree;
  bool started = false;

  struct Monitor {
    Mix* mix = nullptr;
    pa_stream* stream = nullptr;
    std::vector<float> pairs;
  };
  std::map<std::uint32_t, std::unique_ptr<Monitor>> monitors;  // by the played stream's index
  // Set when a packet becomes ready and cleared by `next_packet_frames` once none is left, so the
  // clock is poked once per run of packets. Atomic because `wait` reads it without the loop's
  // lock.
  std::atomic<bool> has_data{false};

  // A process that cannot be probed is refused in both modes, so excluding a tree does not let in
  // a stream of unknown origin. The final comparison covers both modes: a process outside the tree
  // gives false == false when excluding, and is taken.
  bool chosen(std::uint32_t pid) const {
    auto player = desktop::probe_process(pid);
    auto parents = desktop::read_parent_map();
    if (!player || !parents) return false;
    const bool in_tree = desktop::is_same_or_descendant(**player, *target, *parents);
    return in_tree == (mode == kIncludeTree);
  }

  void drop(std::uint32_t index) {
    auto found = monitors.find(index);
    if (found == monitors.end()) return;
    if (pa_stream* stream = found->second->stream) {
      // The callback holds a pointer to the monitor that is erased below, so it is removed before
      // the stream is let go.
      pa_stream_set_read_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    monitors.erase(found);
  }

  void drop_all() {
    while (!monitors.empty()) drop(monitors.begin()->first);
  }

  static void on_read(pa_stream* stream, std::size_t, void* self) {
    auto* monitor = static_cast<Monitor*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // A peek that succeeds with zero bytes means the buffer is empty, and nothing may be dropped
    // then. Null data with a byte count is a hole, which does have to be dropped like real data.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      const std::size_t count = bytes / sizeof(float);
      if (data != nullptr) {
        const auto* samples = static_cast<const float*>(data);
        monitor->pairs.insert(monitor->pairs.end(), samples, samples + count);
      } else {
        monitor->pairs.insert(monitor->pairs.end(), count, 0.0f);  // a hole: silence
      }
      pa_stream_drop(stream);
    }
    // Discards the oldest samples, so a capture that falls behind resumes with recent sound: at a
    // limit of 48000, a buffer of 49000 floats loses its first 1000.
    if (monitor->pairs.size() > kMostBuffered) {
      monitor->pairs.erase(monitor->pairs.begin(),
                           monitor->pairs.begin() + static_cast<std::ptrdiff_t>(monitor->pairs.size() - kMostBuffered));
    }
    // The capture wakes only when a whole packet can be mixed.
    if (monitor->mix->packet_ready() && !monitor->mix->has_data.exchange(true)) clock::poke();
  }

  // Under the loop's lock: every stream holds a packet, or one is so far ahead that the others
  // are taken as stalled.
  bool packet_ready() const {
    // With buffers of 960 and 500 floats the mix waits; once the first reaches 1920 it goes on
    // without waiting for the second. With no monitors `most` stays 0 and no packet is ready.
    std::size_t least = SIZE_MAX, most = 0;
    for (const auto& [index, entry] : monitors) {
      least = std::min(least, entry->pairs.size());
      most = std::max(most, entry->pairs.size());
    }
    return most >= kPacketFrames * 2 && (least >= kPacketFrames * 2 || most >= kWaitForStragglers);
  }

  // The sink the stream plays on, then a monitor of that one stream on the sink's monitor source.
  struct Lookup {
    Mix* mix;
    std::uint32_t input;
  };
  // Called for the sink found and then once more with `eol` set, at the end or on an error. That
  // last call frees the lookup.
  static void on_sink(pa_context*, const pa_sink_info* info, int eol, void* self) {
    auto* lookup = static_cast<Lookup*>(self);
    if (eol != 0) {
      delete lookup;
      return;
    }
    if (info != nullptr) lookup->mix->monitor(lookup->input, info->monitor_source);
  }

  void monitor(std::uint32_t input, std::uint32_t source) {
    // Checked again because the sink's answer arrives later: the capture may have stopped
    // meanwhile, or another lookup may already have added this stream.
    if (!started || monitors.contains(input)) return;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kSampleRate, 2};
    pa_stream* stream = pa_stream_new(context, "Quorin screen sound", &spec, nullptr);
    if (stream == nullptr) return;
    auto entry = std::make_unique<Monitor>();
    entry->mix = this;
    entry->stream = stream;
    // Has to be set before the stream is connected; it narrows the sink's monitor source down to
    // this one playing stream.
    pa_stream_set_monitor_stream(stream, input);
    pa_stream_set_read_callback(stream, on_read, entry.get());
    // A 20 ms fragment: half the server's messages of a 10 ms one, still two packets per wake.
    const std::uint32_t fragment = 2 * kPacketFrames * kBytesPerFrame;
    pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                        static_cast<std::uint32_t>(-1), fragment};
    // The server accepts a source's index, written as a decimal number, in place of its name.
    const std::string device = std::to_string(source);
    // Stored before connecting, so that `drop` can release the stream if the connect call fails.
    // Moving the pointer leaves the monitor at the address already given to the read callback.
    monitors.emplace(input, std::move(entry));
    if (pa_stream_connect_record(stream, device.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) drop(input);
  }

  void consider(const pa_sink_input_info& info) {
    if (!started || monitors.contains(info.index)) return;
    auto pid = process_of(info.proplist);
    if (!pid || !chosen(*pid)) return;
    // Owned by the request from here on and freed in `on_sink`. If no request could be made, no
    // callback will come, so it is freed here.
    auto* lookup = new Lookup{this, info.index};
    if (pa_operation* op = pa_context_get_sink_info_by_index(context, info.sink, on_sink, lookup)) {
      pa_operation_unref(op);
    } else {
      delete lookup;
    }
  }

  static void on_input(pa_context*, const pa_sink_input_info* info, int eol, void* self) {
    auto* mix = static_cast<Mix*>(self);
    if (eol == 0 && info != nullptr) mix->consider(*info);
    // The end of the listing wakes `start`, which waits on this operation; it is signalled on an
    // error too, as `eol` is then negative.
    if (eol != 0) pa_threaded_mainloop_signal(mix->loop, 0);
  }
  static void on_done(pa_context*, int, void* self) { pa_threaded_mainloop_signal(static_cast<Mix*>(self)->loop, 0); }

  static void on_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
    auto* mix = static_cast<Mix*>(self);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
      mix->drop(index);
    } else if (kind == PA_SUBSCRIPTION_EVENT_NEW) {
      if (pa_operation* op = pa_context_get_sink_input_info(context, index, on_input, mix)) pa_operation_unref(op);
    }
  }
};

class PulseClient final : public LoopbackClient {
 public:
  PulseClient(std::unique_ptr<pulse::Connection> connection, LoopbackTarget target)
      : connection_(std::move(connection)), target_(target) {
    mix_->loop = connection_->loop();
    mix_->context = connection_->context();
    mix_->mode = target.mode;
  }
  // Stopping needs the loop's lock, so it runs while the connection still exists.
  ~PulseClient() override {
    stop();
    // Gone before the mix, so no late answer of the server finds it.
    connection_.reset();
  }

  std::expected<void, std::string> initialize() override {
    if (target_.mode != kIncludeTree && target_.mode != kExcludeTree)
      return std::unexpected("неизвестный режим захвата");
    // Probed before the lock is taken, so the server's thread is not held up by it.
    auto target = desktop::probe_process(target_.process_id);
    if (!target) return std::unexpected(target.error());
    pulse::Lock lock(*connection_);
    // Without per-stream monitors the program's own streams could not be kept out.
    if (pa_context_get_server_protocol_version(mix_->context) < kMonitorProtocol) {
      return std::unexpected("сервер звука не слушает потоки по отдельности");
    }
    // Set before any stream can be considered, since `chosen` dereferences it without a check.
    mix_->target = std::move(*target);
    pa_context_set_subscribe_callback(mix_->context, Mix::on_event, mix_.get());
    connection_->wait(pa_context_subscribe(mix_->context, PA_SUBSCRIPTION_MASK_SINK_INPUT, Mix::on_done, mix_.get()));
    if (!alive()) return std::unexpected("сервер звука: " + connection_->error());
    return {};
  }

  std::expected<void, std::string> start() override {
    pulse::Lock lock(*connection_);
    // Set before the listing, whose answers would otherwise be ignored. Events are already
    // subscribed to, so a stream that appears during the listing is not missed, and one reported
    // twice is filtered by its index.
    mix_->started = true;
    connection_->wait(pa_context_get_sink_input_info_list(mix_->context, Mix::on_input, mix_.get()));
    if (!alive()) return std::unexpected("сервер звука: " + connection_->error());
    return {};
  }

  // Sleeps without the loop's lock, so the server's thread can go on filling the buffers. A
  // timeout is false, and becomes an error only if the connection has failed.
  std::expected<bool, std::string> wait(std::chrono::milliseconds limit) override {
    auto* mix = mix_.get();
    if (clock::wait_until(clock::now() + limit, [mix] { return mix->has_data.load(); })) return true;
    pulse::Lock lock(*connection_);
    if (!alive()) return std::unexpected("сервер звука пропал: " + connection_->error());
    return false;
  }

  std::expected<std::uint32_t, std::string> next_packet_frames() override {
    pulse::Lock lock(*connection_);
    if (!alive()) return std::unexpected("сервер звука пропал: " + connection_->error());
    if (mix_->packet_ready()) return kPacketFrames;
    // Cleared under the same lock that `on_read` runs with, so a packet cannot become ready
    // between the check and the clearing and leave the capture asleep.
    mix_->has_data.store(false);
    return 0;
  }

  std::expected<PacketView, std::string> get_buffer() override {
    pulse::Lock lock(*connection_);
    // Starts from silence, so a stream with too few samples adds what it has: with 960 and 500
    // floats, the first 500 are sums and the rest come from the longer stream alone. Sums are not
    // clamped and may go beyond 1.0.
    mixed_.assign(kPacketFrames * 2, 0.0f);
    for (auto& [index, monitor] : mix_->monitors) {
      auto& pairs = monitor->pairs;
      const std::size_t take = std::min(pairs.size(), mixed_.size());
      for (std::size_t i = 0; i < take; ++i) mixed_[i] += pairs[i];
      pairs.erase(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return PacketView{kPacketFrames, false, mixed_};
  }

  // Nothing to give back, because `get_buffer` has already removed the samples from the monitors.
  std::expected<void, std::string> release_buffer(std::uint32_t) override { return {}; }

  void stop() override {
    pulse::Lock lock(*connection_);
    // Sink lookups still under way find this false and open no new monitor.
    mix_->started = false;
    pa_context_set_subscribe_callback(mix_->context, nullptr, nullptr);
    mix_->drop_all();
  }

 private:
  bool alive() const { return PA_CONTEXT_IS_GOOD(pa_context_get_state(mix_->context)); }

  std::unique_ptr<pulse::Connection> connection_;
  LoopbackTarget target_;
  std::unique_ptr<Mix> mix_ = std::make_unique<Mix>();
  std::vector<float> mixed_;
};

// The connection is made on a thread of its own, so a server that never answers costs the
// capture only its activation wait.
class PulseActivation final : public Activation {
 public:
  PulseActivation(std::string server, LoopbackTarget target) : target_(target) {
    // The detached thread keeps its own share of the state, so the activation may be destroyed
    // while the server has still not answered.
    auto shared = state_;
    std::thread([shared, server = std::move(server)] {
      pthread_setname_np(pthread_self(), "quoval-audio-act");
      // Connects outside the lock, so `wait` and `result` are not blocked by a slow server.
      auto opened = pulse::Connection::open(server);
      {
        std::lock_guard guard(shared->lock);
        shared->connection = std::move(opened);
        shared->done = true;
      }
      clock::poke();
    }).detach();
  }

  bool wait(std::chrono::milliseconds limit) override {
    auto shared = state_;
    return clock::wait_until(clock::now() + limit, [shared] {
      std::lock_guard guard(shared->lock);
      return shared->done;
    });
  }

  // Before the thread has finished this is a failure of its own kind, distinct from a refusal by
  // the server. Success moves the connection into the client, so it is to be taken once.
  std::expected<std::unique_ptr<LoopbackClient>, ActivationFailure> result() override {
    std::lock_guard guard(state_->lock);
    if (!state_->done) return std::unexpected(ActivationFailure{ActivationFailure::Kind::unreadable, "нет ответа"});
    if (!state_->connection)
      return std::unexpected(ActivationFailure{ActivationFailure::Kind::refused, state_->connection.error()});
    return std::make_unique<PulseClient>(std::move(*state_->connection), target_);
  }

 private:
  struct State {
    std::mutex lock;
    bool done = false;
    // Starts as an error, since a default value would be a null connection that counts as success.
    std::expected<std::unique_ptr<pulse::Connection>, std::string> connection = std::unexpected(std::string());
  };
  LoopbackTarget target_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class PulseProcessLoopback final : public ProcessLoopback {
 public:
  explicit PulseProcessLoopback(std::string server) : server_(std::move(server)) {}

  // Asked from the main thread: a server that never answers costs at most a second.
  bool available() override {
    // Makes a real connection and closes it again with the discarded client, which is never
    // initialized; the target therefore does not matter.
    PulseActivation probe(server_, {});
    return probe.wait(kProbeLimit) && probe.result().has_value();
  }

  // Returns without waiting for the server; a refused connection shows up in the activation's
  // `result`.
  std::expected<std::unique_ptr<Activation>, std::string> activate(LoopbackTarget target) override {
    return std::make_unique<PulseActivation>(server_, target);
  }

 private:
  std::string server_;
};

}  // namespace

std::shared_ptr<ProcessLoopback> pulse_process_loopback(std::string server) {
  return std::make_shared<PulseProcessLoopback>(std::move(server));
}

}  // namespace quorin::audio_devices::loopback
