// A device-less audio device: while playout is on it pulls 48 kHz stereo from the registered
// transport at real-time pace and discards it, so the receive path runs without a sound device.
// The transport mixes 10 ms a pull; the device wakes every 20 ms and pulls twice, as nothing is
// heard and every wake-up costs. It never records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "api/task_queue/task_queue_factory.h"
#include "modules/audio_device/include/audio_device.h"
#include "rtc_base/task_utils/repeating_task.h"

namespace quorin::rtc_glue {

// Only playout pacing has real behaviour here; the inline overrides are stubs that change no
// state. What drives the device is RegisterAudioCallback, Init, StartPlayout, StopPlayout and
// Terminate, which work on the fields guarded by lock_.
class SyntheticAudioDevice : public webrtc::AudioDeviceModule {
 public:
  static constexpr uint32_t kSampleRate = 48000;
  // Samples per channel in 10 ms: 48000 / 100 = 480. It has to change together with kSampleRate.
  static constexpr size_t kSamplesPerPull = 480;
  static constexpr size_t kChannels = 2;
  // One 16-bit sample for each of the two channels: 2 * 2 = 4 bytes.
  static constexpr size_t kBytesPerFrame = 4;
  // Also sets the wake interval: pull returns 10 * 2 = 20 ms, so raising this makes wake-ups rarer
  // and bursts longer while the average rate stays at real time.
  static constexpr int kPullsPerWake = 2;

  explicit SyntheticAudioDevice(webrtc::TaskQueueFactory* task_queue_factory);
  ~SyntheticAudioDevice() override;

  int32_t ActiveAudioLayer(AudioLayer* audio_layer) const override;
  int32_t RegisterAudioCallback(webrtc::AudioTransport* transport) override;
  int32_t Init() override;
  int32_t Terminate() override;
  bool Initialized() const override;

  int16_t PlayoutDevices() override { return 0; }
  int16_t RecordingDevices() override { return 0; }
  int32_t PlayoutDeviceName(uint16_t, char*, char*) override { return 0; }
  int32_t RecordingDeviceName(uint16_t, char*, char*) override { return 0; }
  int32_t SetPlayoutDevice(uint16_t) override { return 0; }
  int32_t SetPlayoutDevice(WindowsDeviceType) override { return 0; }
  int32_t SetRecordingDevice(uint16_t) override { return 0; }
  int32_t SetRecordingDevice(WindowsDeviceType) override { return 0; }
  int32_t PlayoutIsAvailable(bool*) override { return 0; }
  // Playout needs no preparation; pulling depends on Init and StartPlayout alone, and
  // PlayoutIsInitialized stays false after this call.
  int32_t InitPlayout() override { return 0; }
  bool PlayoutIsInitialized() const override { return false; }
  int32_t RecordingIsAvailable(bool*) override { return 0; }
  int32_t InitRecording() override { return 0; }
  bool RecordingIsInitialized() const override { return false; }

  int32_t StartPlayout() override;
  int32_t StopPlayout() override;
  bool Playing() const override;
  int32_t StartRecording() override { return 0; }
  int32_t StopRecording() override { return 0; }
  // Stays false even after StartRecording has returned 0, since no recording state exists.
  bool Recording() const override { return false; }

  int32_t InitSpeaker() override { return 0; }
  bool SpeakerIsInitialized() const override { return false; }
  int32_t InitMicrophone() override { return 0; }
  bool MicrophoneIsInitialized() const override { return false; }
  int32_t SpeakerVolumeIsAvailable(bool*) override { return 0; }
  int32_t SetSpeakerVolume(uint32_t) override { return 0; }
  int32_t SpeakerVolume(uint32_t*) const override { return 0; }
  int32_t MaxSpeakerVolume(uint32_t*) const override { return 0; }
  int32_t MinSpeakerVolume(uint32_t*) const override { return 0; }
  int32_t MicrophoneVolumeIsAvailable(bool*) override { return 0; }
  int32_t SetMicrophoneVolume(uint32_t) override { return 0; }
  int32_t MicrophoneVolume(uint32_t*) const override { return 0; }
  int32_t MaxMicrophoneVolume(uint32_t*) const override { return 0; }
  int32_t MinMicrophoneVolume(uint32_t*) const override { return 0; }
  int32_t SpeakerMuteIsAvailable(bool*) override { return 0; }
  int32_t SetSpeakerMute(bool) override { return 0; }
  int32_t SpeakerMute(bool*) const override { return 0; }
  int32_t MicrophoneMuteIsAvailable(bool*) override { return 0; }
  int32_t SetMicrophoneMute(bool) override { return 0; }
  int32_t MicrophoneMute(bool*) const override { return 0; }
  int32_t StereoPlayoutIsAvailable(bool* available) const override;
  int32_t SetStereoPlayout(bool) override { return 0; }
  int32_t StereoPlayout(bool*) const override { return 0; }
  int32_t StereoRecordingIsAvailable(bool*) const override { return 0; }
  int32_t SetStereoRecording(bool) override { return 0; }
  int32_t StereoRecording(bool* enabled) const override;
  int32_t PlayoutDelay(uint16_t*) const override { return 0; }
  bool BuiltInAECIsAvailable() const override { return false; }
  bool BuiltInAGCIsAvailable() const override { return false; }
  bool BuiltInNSIsAvailable() const override { return false; }
  int32_t EnableBuiltInAEC(bool) override { return 0; }
  int32_t EnableBuiltInAGC(bool) override { return 0; }
  int32_t EnableBuiltInNS(bool) override { return 0; }

 private:
  // Runs on task_queue_ and returns the delay until its next run.
  webrtc::TimeDelta pull();

  // Mutable so that the const getters can lock it. It is not recursive, so no method may call
  // another locking method while holding it.
  mutable std::mutex lock_;
  // Room for one pull, 480 * 4 = 1920 bytes. Each pull overwrites the one before, so it does not
  // grow with kPullsPerWake.
  std::array<uint8_t, kSamplesPerPull * kBytesPerFrame> play_buffer_{};
  // Set between Init and Terminate. The custom deleter is needed because a task queue is destroyed
  // through its own Delete call.
  std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> task_queue_;
  webrtc::RepeatingTaskHandle pull_task_;
  // Not owned. While it is null, pull skips the transport but keeps its 20 ms pace; whoever
  // registers it must clear it before destroying it.
  webrtc::AudioTransport* audio_transport_ = nullptr;
  // Not owned, and used by every Init that creates a queue, so it must still be alive when Init is
  // called again after Terminate.
  webrtc::TaskQueueFactory* task_queue_factory_;
  // Independent of initialized_: Terminate leaves it set, so a later Init resumes pulling without
  // a new StartPlayout.
  bool playing_ = false;
  bool initialized_ = false;
};

}  // namespace quorin::rtc_glue
