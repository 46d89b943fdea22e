// Audio endpoints as the device module sees them: devices listed per direction with a stable id of
// ours and a display name, a default per direction, 10 ms streams of interleaved 16-bit samples,
// and events when devices come, go or the default changes.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quorin::audio_devices {

enum class Direction { Playout, Recording };

struct DeviceInfo {
  std::string id;
  std::string name;
  bool is_default = false;
};

struct StreamFormat {
  uint32_t sample_rate = 48000;
  uint32_t channels = 2;
  // Sample frames per callback: 10 ms.
  size_t frames() const { return sample_rate / 100; }
};

// FormatChanged: the device stays, its mix format changed and its streams must be opened again.
enum class DeviceEventKind { Added, Removed, DefaultChanged, FormatChanged };

struct DeviceEvent {
  DeviceEventKind kind;
  Direction direction;
  std::string id;
};

// A playback stream asks for one frame at a time; a capture stream hands one over. Both are
// called on the stream's own thread. `lost` is called once if the device goes away under it.
struct PlayoutCallbacks {
  std::function<void(std::span<int16_t> frame)> fill;
  std::function<void()> lost;
};
struct RecordingCallbacks {
  std::function<void(std::span<const int16_t> frame)> deliver;
  std::function<void()> lost;
};

// An open stream runs until it is stopped or destroyed; stop waits for a callback in progress.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual void stop() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::vector<DeviceInfo> devices(Direction direction) = 0;
  // An empty id opens the default device.
  virtual std::expected<std::unique_ptr<Stream>, std::string> open_playout(const std::string& id, StreamFormat format,
                                                                           PlayoutCallbacks callbacks) = 0;
  virtual std::expected<std::unique_ptr<Stream>, std::string> open_recording(const std::string& id, StreamFormat format,
                                                                             RecordingCallbacks callbacks) = 0;
  // One listener; a new one replaces the old. Called on the thread that saw the change.
  virtual void on_device_event(std::function<void(const DeviceEvent&)> listener) = 0;
};

// The process's backend, installed once at start-up (tests install a simulated one); null while
// none is installed, and then no platform device can be opened.
void install_backend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> installed_backend();

}  // namespace quorin::audio_devices
