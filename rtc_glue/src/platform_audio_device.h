// The platform audio device module: libwebrtc's device interface over the audio devices layer.
// Devices are chosen by index into the layer's list (ids of ours as GUIDs); playout pulls and
// recording pushes 10 ms of 48 kHz stereo through the registered transport on the stream's thread.
// A chosen device that goes away, or is gone when its stream starts, is logged as lost and its
// stream goes on on the default device; with no device left the stream stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <expected>
#include <optional>
#include <string>
#include <thread>

#include "modules/audio_device/include/audio_device.h"
#include "platform/audio_devices/backend.h"

namespace quorin::rtc_glue {

class PlatformAudioDevice : public webrtc::AudioDeviceModule {
 public:
  explicit PlatformAudioDevice(std::shared_ptr<quorin::audio_devices::Backend> backend);
  ~PlatformAudioDevice() override;

  int32_t ActiveAudioLayer(AudioLayer* audio_layer) const override;
  int32_t RegisterAudioCallback(webrtc::AudioTransport* transport) override;
  int32_t Init() override;
  int32_t Terminate() override;
  bool Initialized() const override;

  int16_t PlayoutDevices() override;
  int16_t RecordingDevices() override;
  int32_t PlayoutDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                            char guid[webrtc::kAdmMaxGuidSize]) override;
  int32_t RecordingDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                              char guid[webrtc::kAdmMaxGuidSize]) override;
  int32_t SetPlayoutDevice(uint16_t index) override;
  int32_t SetPlayoutDevice(WindowsDeviceType device) override;
  int32_t SetRecordingDevice(uint16_t index) override;
  int32_t SetRecordingDevice(WindowsDeviceType device) override;

  int32_t PlayoutIsAvailable(bool* available) override;
  int32_t InitPlayout() override;
  bool PlayoutIsInitialized() const override;
  int32_t RecordingIsAvailable(bool* available) override;
  int32_t InitRecording() override;
  bool RecordingIsInitialized() const override;
  int32_t StartPlayout() override;
  int32_t StopPlayout() override;
  bool Playing() const override;
  int32_t StartRecording() override;
  int32_t StopRecording() override;
  bool Recording() const override;

  int32_t InitSpeaker() override { return 0; }
  bool SpeakerIsInitialized() const override { return true; }
  int32_t InitMicrophone() override { return 0; }
  bool MicrophoneIsInitialized() const override { return true; }
  // The layer offers no endpoint volumes or mutes.
  int32_t SpeakerVolumeIsAvailable(bool* available) override { return unavailable(available); }
  int32_t SetSpeakerVolume(uint32_t) override { return -1; }
  int32_t SpeakerVolume(uint32_t*) const override { return -1; }
  int32_t MaxSpeakerVolume(uint32_t*) const override { return -1; }
  int32_t MinSpeakerVolume(uint32_t*) const override { return -1; }
  int32_t MicrophoneVolumeIsAvailable(bool* available) override { return unavailable(available); }
  int32_t SetMicrophoneVolume(uint32_t) override { return -1; }
  int32_t MicrophoneVolume(uint32_t*) const override { return -1; }
  int32_t MaxMicrophoneVolume(uint32_t*) const override { return -1; }
  int32_t MinMicrophoneVolume(uint32_t*) const override { return -1; }
  int32_t SpeakerMuteIsAvailable(bool* available) override { return unavailable(available); }
  int32_t SetSpeakerMute(bool) override { return -1; }
  int32_t SpeakerMute(bool*) const override { return -1; }
  int32_t MicrophoneMuteIsAvailable(bool* available) override { return unavailable(available); }
  int32_t SetMicrophoneMute(bool) override { return -1; }
  int32_t MicrophoneMute(bool*) const override { return -1; }
  // Streams are always stereo.
  int32_t StereoPlayoutIsAvailable(bool* available) const override;
  int32_t SetStereoPlayout(bool enable) override { return enable ? 0 : -1; }
  int32_t StereoPlayout(bool* enabled) const override;
  int32_t StereoRecordingIsAvailable(bool* available) const override;
  int32_t SetStereoRecording(bool enable) override { return enable ? 0 : -1; }
  int32_t StereoRecording(bool* enabled) const override;
  int32_t PlayoutDelay(uint16_t* delay_ms) const override;
  bool BuiltInAECIsAvailable() const override { return false; }
  bool BuiltInAGCIsAvailable() const override { return false; }
  bool BuiltInNSIsAvailable() const override { return false; }
  int32_t EnableBuiltInAEC(bool) override { return -1; }
  int32_t EnableBuiltInAGC(bool) override { return -1; }
  int32_t EnableBuiltInNS(bool) override { return -1; }

 private:
  static int32_t unavailable(bool* available) {
    *available = false;
    return 0;
  }
  // One direction's stream and whether its device went away under it.
  struct Running {
    std::unique_ptr<quorin::audio_devices::Stream> stream;
    std::shared_ptr<std::atomic<bool>> lost;
  };
  // Under `lock_`: the stream on `id`, else on the default device.
  std::optional<Running> open(quorin::audio_devices::Direction direction, const std::string& id);
  std::expected<std::unique_ptr<quorin::audio_devices::Stream>, std::string> open_on(
      quorin::audio_devices::Direction direction, const std::string& id, std::shared_ptr<std::atomic<bool>> lost);
  // Moves the streams whose device went away to the default device; on `fallback_`.
  void fall_back(std::stop_token stop);
  int16_t count(quorin::audio_devices::Direction direction);
  int32_t name_of(quorin::audio_devices::Direction direction, uint16_t index, char* name, char* guid);
  std::optional<std::string> id_at(quorin::audio_devices::Direction direction, uint16_t index);

  std::shared_ptr<quorin::audio_devices::Backend> backend_;
  mutable std::mutex lock_;
  std::atomic<webrtc::AudioTransport*> transport_{nullptr};
  bool initialized_ = false;
  // Empty: the default device.
  std::string playout_id_;
  std::string recording_id_;
  bool playout_initialized_ = false;
  bool recording_initialized_ = false;
  std::optional<Running> playout_;
  std::optional<Running> recording_;
  // A stream cannot be replaced from its own thread, which reports the loss: `fallback_` does it.
  std::mutex lost_lock_;
  bool lost_pending_ = false;
  std::condition_variable_any device_lost_;
  std::jthread fallback_;
};

}  // namespace quorin::rtc_glue
