// A backend of simulated devices for tests: named devices that can be plugged and unplugged, each
// recording device producing its own tone and each playout device keeping what it was given.
// Streams run at real-time pace on their own threads.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_devices/backend.h"

namespace quorin::audio_devices {

class SimulatedBackend final : public Backend {
 public:
  // What a playout device was given: its pulls and the newest second of its first channel.
  struct Played {
    uint64_t pulls = 0;
    std::vector<int16_t> recent;
  };

  SimulatedBackend();
  ~SimulatedBackend() override;

  // The first device of a direction becomes its default. A recording device plays `tone_hz` at a
  // quarter of full scale.
  void plug(Direction direction, const std::string& id, const std::string& name, double tone_hz = 440.0);
  // Open streams of the device end with their `lost` callback.
  void unplug(const std::string& id);
  void set_default(Direction direction, const std::string& id);
  // Tells that the device's format changed; an unknown id is ignored.
  void change_format(const std::string& id);
  Played played(const std::string& id) const;
  size_t open_streams(const std::string& id) const;

  std::vector<DeviceInfo> devices(Direction direction) override;
  std::expected<std::unique_ptr<Stream>, std::string> open_playout(const std::string& id, StreamFormat format,
                                                                   PlayoutCallbacks callbacks) override;
  std::expected<std::unique_ptr<Stream>, std::string> open_recording(const std::string& id, StreamFormat format,
                                                                     RecordingCallbacks callbacks) override;
  void on_device_event(std::function<void(const DeviceEvent&)> listener) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quorin::audio_devices
