// The platform audio device module: libwebrtc's device interface over the audio devices layer.
// Devices are chosen by index into the layer's list (ids of ours as GUIDs); playout pulls and
// recording pushes 10 ms of 48 kHz stereo through the registered transport on the stream's thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "modules/audio_device/include/audio_device.h"
#include "platform/audio_devices/backend.h"

namespace rtc_glue {

class PlatformAudioDevice : public webrtc::AudioDeviceModule {
 public:
  explicit PlatformAudioDevice(std::shared_ptr<audio_devices::Backend> backend);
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
  int16_t count(audio_devices::Direction direction);
  int32_t name_of(audio_devices::Direction direction, uint16_t index, char* name, char* guid);
  std::optional<std::string> id_at(audio_devices::Direction direction, uint16_t index);

  std::shared_ptr<audio_devices::Backend> backend_;
  mutable std::mutex lock_;
  std::atomic<webrtc::AudioTransport*> transport_{nullptr};
  bool initialized_ = false;
  // Empty: the default device.
  std::string playout_id_;
  std::string recording_id_;
  bool playout_initialized_ = false;
  bool recording_initialized_ = false;
  std::unique_ptr<audio_devices::Stream> playout_;
  std::unique_ptr<audio_devices::Stream> recording_;
  std::shared_ptr<std::atomic<bool>> playout_lost_;
  std::shared_ptr<std::atomic<bool>> recording_lost_;
};

}  // namespace rtc_glue
