// The one device module libwebrtc sees: the synthetic device until somebody acquires the platform
// module, then playout and recording on the platform module while their routing switches are on.
// Every operation runs on the runtime's worker thread. The controller is its bridged surface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "api/task_queue/task_queue_factory.h"
#include "modules/audio_device/include/audio_device.h"
#include "rtc_base/thread.h"
#include "rtc_glue/src/records.h"
#include "rtc_glue/src/synthetic_audio_device.h"

namespace quorin::rtc_glue {

class RtcRuntime;

using PlatformAdmCreator = std::function<rtc::scoped_refptr<webrtc::AudioDeviceModule>()>;

// The platform module over the process's audio devices layer, the desktop's sound server when no
// backend is installed yet; null when none answers.
rtc::scoped_refptr<webrtc::AudioDeviceModule> create_platform_audio_device();

// AddRef and Release stay pure virtual here, so an instance has to come from
// rtc::make_ref_counted, which supplies them, and be held in an rtc::scoped_refptr.
class AdmProxy : public webrtc::AudioDeviceModule {
 public:
  // Takes a callable that makes the platform module, not the module itself, so making it can wait
  // until somebody acquires it. The worker thread is a plain pointer that the proxy does not own;
  // it must outlive the calls made through on_worker.
  AdmProxy(webrtc::TaskQueueFactory* task_queue_factory, rtc::Thread* worker_thread,
           std::shared_ptr<RuntimeLifetimeProbe> lifetime_probe, PlatformAdmCreator create_platform);
  ~AdmProxy() override;

  bool AcquirePlatformAdm();
  void ReleasePlatformAdm();
  int32_t platform_adm_active() const;
  void set_playout_option(bool enabled);
  void set_recording_option(bool enabled);

  int32_t ActiveAudioLayer(AudioLayer* audio_layer) const override;
  int32_t RegisterAudioCallback(webrtc::AudioTransport* transport) override;
  int32_t Init() override;
  int32_t Terminate() override;
  bool Initialized() const override;
  int16_t PlayoutDevices() override;
  int16_t RecordingDevices() override;
  // The compiler does not check the sizes in the brackets, since array parameters decay to
  // pointers; the caller has to bring full-size buffers.
  int32_t PlayoutDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                            char guid[webrtc::kAdmMaxGuidSize]) override;
  int32_t RecordingDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                              char guid[webrtc::kAdmMaxGuidSize]) override;
  int32_t SetPlayoutDevice(uint16_t index) override;
  // The argument type alone picks the overload. The enumerators are negative, so casting one to
  // uint16_t first would select by index instead: -1 would ask for device 65535.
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
  int32_t InitSpeaker() override;
  bool SpeakerIsInitialized() const override;
  int32_t InitMicrophone() override;
  bool MicrophoneIsInitialized() const override;
  int32_t SpeakerVolumeIsAvailable(bool* available) override;
  int32_t SetSpeakerVolume(uint32_t volume) override;
  int32_t SpeakerVolume(uint32_t* volume) const override;
  int32_t MaxSpeakerVolume(uint32_t* volume) const override;
  int32_t MinSpeakerVolume(uint32_t* volume) const override;
  int32_t MicrophoneVolumeIsAvailable(bool* available) override;
  int32_t SetMicrophoneVolume(uint32_t volume) override;
  int32_t MicrophoneVolume(uint32_t* volume) const override;
  int32_t MaxMicrophoneVolume(uint32_t* volume) const override;
  int32_t MinMicrophoneVolume(uint32_t* volume) const override;
  int32_t SpeakerMuteIsAvailable(bool* available) override;
  int32_t SetSpeakerMute(bool enable) override;
  int32_t SpeakerMute(bool* enabled) const override;
  int32_t MicrophoneMuteIsAvailable(bool* available) override;
  int32_t SetMicrophoneMute(bool enable) override;
  int32_t MicrophoneMute(bool* enabled) const override;
  int32_t StereoPlayoutIsAvailable(bool* available) const override;
  int32_t SetStereoPlayout(bool enable) override;
  int32_t StereoPlayout(bool* enabled) const override;
  int32_t StereoRecordingIsAvailable(bool* available) const override;
  int32_t SetStereoRecording(bool enable) override;
  int32_t StereoRecording(bool* enabled) const override;
  int32_t PlayoutDelay(uint16_t* delay_ms) const override;
  // With false here libwebrtc keeps its software echo canceller; on true it would hand the job to
  // the device and switch its own canceller off.
  bool BuiltInAECIsAvailable() const override { return false; }
  bool BuiltInAGCIsAvailable() const override;
  bool BuiltInNSIsAvailable() const override;
  int32_t EnableBuiltInAEC(bool enable) override;
  int32_t EnableBuiltInAGC(bool enable) override;
  int32_t EnableBuiltInNS(bool enable) override;
  int32_t GetPlayoutUnderrunCount() const override { return -1; }

 private:
  using DeviceSelection = std::variant<uint16_t, WindowsDeviceType>;

  // Runs the work directly when already on the worker thread, otherwise posts it there and waits
  // for its result. Because the caller waits, the work may capture locals by reference. The worker
  // must not in turn be waiting for the calling thread, or both hang. It is const so that the
  // const getters can use it too.
  template <class F>
  auto on_worker(F&& work) const {
    if (worker_thread_->IsCurrent()) return work();
    return worker_thread_->BlockingCall(std::forward<F>(work));
  }
  bool playout_on_platform_now() const;
  bool recording_active() const;
  webrtc::AudioDeviceModule* playout_target() const;
  bool CreatePlatformAdm();
  void RestartPlayout();
  void RestartRecording();
  int32_t stop_platform_recording();
  int32_t terminate_platform();
  void check_capture_stop(int32_t code);

  rtc::Thread* worker_thread_;
  std::shared_ptr<RuntimeLifetimeProbe> lifetime_probe_;
  PlatformAdmCreator create_platform_;
  rtc::scoped_refptr<SyntheticAudioDevice> synthetic_adm_;
  // Null until a platform module exists, and the creator may return null, so check it before use.
  rtc::scoped_refptr<webrtc::AudioDeviceModule> platform_adm_;
  // Counts something other than the object's references, which make_ref_counted keeps. Like the
  // flags below it is neither atomic nor locked, so it may be touched only on the worker thread.
  int32_t ref_count_ = 0;
  webrtc::AudioTransport* audio_transport_ = nullptr;
  bool playout_requested_ = false;
  bool recording_requested_ = false;
  bool recording_on_platform_ = false;
  bool playout_on_platform_ = false;
  // The variant remembers whether the choice was an index or a role, as the two overloads have
  // different meanings; an empty optional means no choice is stored.
  std::optional<DeviceSelection> playout_device_;
  std::optional<DeviceSelection> recording_device_;
  // Three states: empty is different from a stored false.
  std::optional<bool> stereo_playout_;
  std::optional<bool> stereo_recording_;
};

class AudioDeviceController {
 public:
  AudioDeviceController(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<AdmProxy> adm)
      : runtime_(std::move(runtime)), adm_(std::move(adm)) {}

  // The pointer is not checked, so the controller must be built with a proxy. The reference is
  // good only as long as something holds the proxy.
  AdmProxy& adm() const { return *adm_; }
  // Name and GUID of a device read from zeroed 128-byte buffers, up to the first zero byte.
  std::string device_text(bool playout, uint16_t index, bool guid) const;
  // By GUID; an empty id takes the first device.
  bool set_device(bool playout, const std::string& id) const;
  bool acquire_platform_adm() const;

 private:
  // Members are destroyed in reverse order, so the proxy reference below is dropped while the
  // runtime is still held; keep this order.
  std::shared_ptr<RtcRuntime> runtime_;
  rtc::scoped_refptr<AdmProxy> adm_;
};

}  // namespace quorin::rtc_glue
