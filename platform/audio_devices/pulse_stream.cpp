#include "platform/audio_devices/pulse_stream.h"

#include <algorithm>
#include <optional>
#include <cstring>
#include <vector>

#include "platform/audio_devices/pulse_connection.h"
#include "platform/rt_sched/rt_sched.h"

namespace quorin::audio_devices::pulse {
namespace {

constexpr uint32_t kServerChooses = static_cast<uint32_t>(-1);
// Playout keeps four frames queued at the server: a desktop client thread without real-time
// priority may wake that late under load.
constexpr uint32_t kPlayoutFramesQueued = 4;

class PulseStream final : public Stream {
 public:
  PulseStream(std::unique_ptr<Connection> connection, StreamFormat format, PlayoutCallbacks playout,
              RecordingCallbacks recording)
      : connection_(std::move(connection)),
        playout_(std::move(playout)),
        recording_(std::move(recording)),
        frame_(format.frames() * format.channels) {}
  ~PulseStream() override { stop(); }

  std::expected<void, std::string> start(const Target& target, StreamFormat format, bool playout) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, format.sample_rate, static_cast<uint8_t>(format.channels)};
    const uint32_t frame_bytes = static_cast<uint32_t>(frame_.size() * sizeof(int16_t));
    Lock lock(*connection_);
    stream_ = pa_stream_new(connection_->context(), playout ? "playout" : "capture", &spec, nullptr);
    if (stream_ == nullptr) return std::unexpected(connection_->error());
    pa_stream_set_state_callback(stream_, &PulseStream::on_state, this);
    const char* device = target.device.empty() ? nullptr : target.device.c_str();
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                      (target.bound ? PA_STREAM_DONT_MOVE : PA_STREAM_NOFLAGS));
    int connected = 0;
    if (playout) {
      const pa_buffer_attr attr{kServerChooses, kPlayoutFramesQueued * frame_bytes, kServerChooses, frame_bytes,
                                kServerChooses};
      pa_stream_set_write_callback(stream_, &PulseStream::on_writable, this);
      connected = pa_stream_connect_playback(stream_, device, &attr, flags, nullptr, nullptr);
    } else {
      const pa_buffer_attr attr{kServerChooses, kServerChooses, kServerChooses, kServerChooses, frame_bytes};
      pa_stream_set_read_callback(stream_, &PulseStream::on_readable, this);
      connected = pa_stream_connect_record(stream_, device, &attr, flags);
    }
    if (connected < 0) return std::unexpected(connection_->error());
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) return std::unexpected(connection_->error());
      pa_threaded_mainloop_wait(connection_->loop());
    }
    running_ = true;
    return {};
  }

  void stop() override {
    if (connection_ == nullptr) return;
    {
      Lock lock(*connection_);
      running_ = false;
      // Reverted while the connection's thread still exists.
      priority_.reset();
      if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
      }
    }
    // Joins the connection's thread: no callback runs after this.
    connection_.reset();
  }

 private:
  static void on_state(pa_stream* stream, void* self_) {
    auto* self = static_cast<PulseStream*>(self_);
    self->connection_->wake();
    if (self->running_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
      self->running_ = false;
      const auto& lost = self->playout_.lost ? self->playout_.lost : self->recording_.lost;
      if (lost) lost();
    }
  }

  // Whole frames only: a request that ends inside a frame gets the whole frame, or the server,
  // which has asked for everything it misses, would wait for the rest and never ask again.
  static void on_writable(pa_stream* stream, size_t bytes, void* self_) {
    auto* self = static_cast<PulseStream*>(self_);
    self->raise_priority();
    const size_t frame_bytes = self->frame_.size() * sizeof(int16_t);
    for (size_t frames = (bytes + frame_bytes - 1) / frame_bytes; frames > 0; --frames) {
      std::fill(self->frame_.begin(), self->frame_.end(), int16_t{0});
      if (self->playout_.fill) self->playout_.fill(self->frame_);
      pa_stream_write(stream, self->frame_.data(), frame_bytes, nullptr, 0, PA_SEEK_RELATIVE);
    }
  }

  // The server hands over what it has; it is cut into whole frames here. A hole in the capture
  // counts as silence.
  static void on_readable(pa_stream* stream, size_t, void* self_) {
    auto* self = static_cast<PulseStream*>(self_);
    self->raise_priority();
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      self->take(static_cast<const int16_t*>(data), bytes / sizeof(int16_t));
      pa_stream_drop(stream);
    }
  }

  // The connection's thread is the stream's audio thread: at its first frame it asks for real-time
  // scheduling, or at least a raised priority. A refusal leaves it as it was and costs nothing.
  void raise_priority() {
    if (priority_asked_) return;
    priority_asked_ = true;
    (void)quorin::rt_sched::raise_thread_priority();
    if (auto registration = quorin::rt_sched::join_task(quorin::rt_sched::Task::ProAudio))
      priority_ = std::move(*registration);
  }

  void take(const int16_t* samples, size_t count) {
    while (count > 0) {
      const size_t room = std::min(count, frame_.size() - filled_);
      if (samples != nullptr) {
        std::memcpy(frame_.data() + filled_, samples, room * sizeof(int16_t));
        samples += room;
      } else {
        std::fill_n(frame_.begin() + static_cast<std::ptrdiff_t>(filled_), room, int16_t{0});
      }
      filled_ += room;
      count -= room;
      if (filled_ == frame_.size()) {
        filled_ = 0;
        if (recording_.deliver) recording_.deliver(frame_);
      }
    }
  }

  std::unique_ptr<Connection> connection_;
  PlayoutCallbacks playout_;
  RecordingCallbacks recording_;
  std::vector<int16_t> frame_;
  size_t filled_ = 0;
  pa_stream* stream_ = nullptr;
  // Under the loop's lock: ready and not stopped, so a failure now is a lost device.
  bool running_ = false;
  bool priority_asked_ = false;
  std::optional<quorin::rt_sched::Registration> priority_;
};

std::expected<std::unique_ptr<Stream>, std::string> open_stream(const Target& target, StreamFormat format,
                                                                PlayoutCallbacks playout, RecordingCallbacks recording,
                                                                bool is_playout) {
  auto connection = Connection::open(target.server);
  if (!connection) return std::unexpected(connection.error());
  auto stream = std::make_unique<PulseStream>(std::move(*connection), format, std::move(playout), std::move(recording));
  auto started = stream->start(target, format, is_playout);
  if (!started) return std::unexpected("sound server refused the stream: " + started.error());
  return stream;
}

}  // namespace

std::expected<std::unique_ptr<Stream>, std::string> open_playout(const Target& target, StreamFormat format,
                                                                 PlayoutCallbacks callbacks) {
  return open_stream(target, format, std::move(callbacks), {}, true);
}

std::expected<std::unique_ptr<Stream>, std::string> open_recording(const Target& target, StreamFormat format,
                                                                   RecordingCallbacks callbacks) {
  return open_stream(target, format, {}, std::move(callbacks), false);
}

}  // namespace quorin::audio_devices::pulse
