/*
 * Presents one audio device module to libwebrtc while switching underneath between a synthetic
 * device, which always exists, and a platform device created on the first acquire. Playout runs on
 * exactly one of them: the platform module when it exists, its use count is above zero and the
 * playout option is on, otherwise the synthetic one. Recording has no synthetic counterpart, so
 * without an active platform module its calls succeed and do nothing. Settings made before the
 * platform module exists are remembered and replayed into it when it is created. State is read and
 * changed inside on_worker, and the controller and ffi functions at the end turn the module's
 * integer codes into booleans and strings.
 */
#include "rtc_glue/src/adm_proxy.h"

#include <cstring>

#include "api/make_ref_counted.h"
#include "platform/audio_devices/backend.h"
#include "platform/audio_devices/pulse.h"
#include "rtc_base/logging.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/peer_connection_factory.h"
#include "rtc_glue/src/platform_audio_device.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {

// Returns a device over the backend already installed, or connects to PulseAudio and installs that
// backend for later calls. A failed connection installs nothing, so the next call tries to connect
// again; the caller gets null, which CreatePlatformAdm treats as a failure when it comes from its
// creator.
rtc::scoped_refptr<::webrtc::AudioDeviceModule> create_platform_audio_device() {
  auto backend = quorin::audio_devices::installed_backend();
  if (!backend) {
    // The desktop's sound server, reached the first time a device is wanted.
    auto pulse = quorin::audio_devices::PulseBackend::connect();
    if (!pulse) {
      RTC_LOG(LS_ERROR) << "AdmProxy: no platform audio devices: " << pulse.error();
      return nullptr;
    }
    backend = *pulse;
    quorin::audio_devices::install_backend(backend);
  }
  return rtc::make_ref_counted<PlatformAudioDevice>(std::move(backend));
}

// Only the synthetic device is brought up here. The platform creator is merely stored, so no sound
// hardware is touched before the first AcquirePlatformAdm.
AdmProxy::AdmProxy(::webrtc::TaskQueueFactory* task_queue_factory, rtc::Thread* worker_thread,
                   std::shared_ptr<RuntimeLifetimeProbe> lifetime_probe, PlatformAdmCreator create_platform)
    : worker_thread_(worker_thread),
      lifetime_probe_(std::move(lifetime_probe)),
      create_platform_(std::move(create_platform)),
      synthetic_adm_(rtc::make_ref_counted<SyntheticAudioDevice>(task_queue_factory)) {
  if (synthetic_adm_->Init() != 0) {
    RTC_LOG(LS_ERROR) << "AdmProxy: Failed to initialize synthetic ADM";
  }
}

// Both modules are terminated and their references dropped inside on_worker, like the rest of
// their use. The platform module goes through terminate_platform so that an unconfirmed capture
// stop still reaches the lifetime probe, which the shared pointer lets others read after this
// object is gone.
AdmProxy::~AdmProxy() {
  RTC_LOG(LS_VERBOSE) << "AdmProxy::~AdmProxy()";
  on_worker([this] {
    synthetic_adm_->Terminate();
    synthetic_adm_ = nullptr;
    if (platform_adm_) {
      terminate_platform();
      platform_adm_ = nullptr;
    }
  });
}

// Existence alone is not enough: the platform module stays allocated after the last release, so
// the count decides whether it may carry sound. This and the helpers below read shared state
// without on_worker and must be called from inside it.
bool AdmProxy::playout_on_platform_now() const { return platform_adm_ && ref_count_ > 0 && playout_on_platform_; }

bool AdmProxy::recording_active() const { return platform_adm_ && ref_count_ > 0 && recording_on_platform_; }

::webrtc::AudioDeviceModule* AdmProxy::playout_target() const {
  return playout_on_platform_now() ? platform_adm_.get()
                                   : static_cast<::webrtc::AudioDeviceModule*>(synthetic_adm_.get());
}

// A non-zero code counts only while the module still reports itself initialized; a stop that
// failed on a module already shut down leaves nothing to confirm. The flag is only ever raised
// here, so a later successful stop does not clear it.
void AdmProxy::check_capture_stop(int32_t code) {
  if (code != 0 && platform_adm_->Initialized()) {
    RTC_LOG(LS_ERROR) << "AdmProxy: platform capture stop unconfirmed, error=" << code;
    lifetime_probe_->capture_stop_unconfirmed.store(true);
  }
}

int32_t AdmProxy::stop_platform_recording() {
  const int32_t code = platform_adm_->StopRecording();
  check_capture_stop(code);
  return code;
}

int32_t AdmProxy::terminate_platform() {
  const int32_t code = platform_adm_->Terminate();
  check_capture_stop(code);
  return code;
}

// Creates and initializes the platform module once; later calls find it and return true at once.
// It must run inside on_worker, as AcquirePlatformAdm does.
bool AdmProxy::CreatePlatformAdm() {
  if (platform_adm_) return true;
  // An empty creator is handled like one that returns null.
  platform_adm_ = create_platform_ ? create_platform_() : nullptr;
  if (!platform_adm_) {
    RTC_LOG(LS_ERROR) << "AdmProxy: CreateAudioDeviceModule returned nullptr";
    return false;
  }
  // A module that fails to initialize is dropped again, because the rest of the class takes a
  // non-null platform_adm_ to mean a usable one. The next acquire then starts over with a fresh
  // module.
  if (const int32_t code = platform_adm_->Init(); code != 0) {
    RTC_LOG(LS_ERROR) << "AdmProxy: Platform ADM Init() failed with error=" << code;
    platform_adm_ = nullptr;
    return false;
  }
  // The settings libwebrtc made before the module existed.
  if (audio_transport_ != nullptr) platform_adm_->RegisterAudioCallback(audio_transport_);
  // The remembered device is either an index or a WindowsDeviceType; the generic lambda lets the
  // held type pick the matching SetPlayoutDevice overload. Result codes of these replayed settings
  // are not checked, so a rejected one does not fail the creation.
  if (playout_device_) {
    std::visit([&](auto device) { platform_adm_->SetPlayoutDevice(device); }, *playout_device_);
  }
  if (recording_device_) {
    std::visit([&](auto device) { platform_adm_->SetRecordingDevice(device); }, *recording_device_);
  }
  if (stereo_playout_) platform_adm_->SetStereoPlayout(*stereo_playout_);
  if (stereo_recording_) platform_adm_->SetStereoRecording(*stereo_recording_);
  return true;
}

// Each successful call must be paired with one ReleasePlatformAdm. A failed call leaves the count
// alone and must not be released.
bool AdmProxy::AcquirePlatformAdm() {
  return on_worker([this] {
    if (!CreatePlatformAdm()) {
      RTC_LOG(LS_ERROR) << "AdmProxy::AcquirePlatformAdm() - Failed to create Platform ADM";
      return false;
    }
    // Only the step from 0 to 1 moves the streams. The increment comes before the restarts because
    // both test for a count above zero: on the first acquire they already see 1. A second acquire
    // makes it 2 and leaves running audio undisturbed.
    if (ref_count_++ == 0) {
      RestartPlayout();
      RestartRecording();
    }
    return true;
  });
}

// The last release moves requested playout back to the synthetic device and stops requested
// recording. The platform module itself is kept, so device lists and settings still reach it
// afterwards.
void AdmProxy::ReleasePlatformAdm() {
  on_worker([this] {
    // A surplus release is ignored to keep the count from going negative. At -1 the next acquire
    // would raise it to 0 without seeing the 0-to-1 step, and audio would stay off the platform.
    if (ref_count_ <= 0) {
      RTC_LOG(LS_WARNING) << "AdmProxy::ReleasePlatformAdm() called with ref_count=" << ref_count_;
      return;
    }
    if (--ref_count_ == 0) {
      RestartPlayout();
      RestartRecording();
    }
  });
}

// Returns the number of outstanding acquires, not a flag: after two acquires and one release it is
// 1.
int32_t AdmProxy::platform_adm_active() const {
  return on_worker([this] { return ref_count_; });
}

void AdmProxy::set_playout_option(bool enabled) {
  on_worker([&] {
    // An unchanged option returns early, since a restart would interrupt the running stream.
    if (enabled == playout_on_platform_) return;
    playout_on_platform_ = enabled;
    RestartPlayout();
  });
}

void AdmProxy::set_recording_option(bool enabled) {
  on_worker([&] {
    if (enabled == recording_on_platform_) return;
    recording_on_platform_ = enabled;
    RestartRecording();
  });
}

// Moves playout to whichever device the current state selects; callers change the count or option
// first. Nothing happens unless libwebrtc has asked for playout, so a switch never starts sound by
// itself. A platform start that fails is only logged, and the synthetic device is not started in
// its place.
void AdmProxy::RestartPlayout() {
  if (!playout_requested_) return;
  if (playout_on_platform_now()) {
    // The synthetic device stops first because both modules have the same transport registered,
    // and two running at once would both pull playout data from it.
    synthetic_adm_->StopPlayout();
    const int32_t init = platform_adm_->InitPlayout();
    const int32_t start = platform_adm_->StartPlayout();
    if (init != 0 || start != 0) {
      RTC_LOG(LS_ERROR) << "AdmProxy: platform playout start failed, init=" << init << " start=" << start;
    }
  } else {
    if (platform_adm_) platform_adm_->StopPlayout();
    synthetic_adm_->StartPlayout();
  }
}

// Stops capture when the count or option no longer allows it. StartRecording sets
// recording_requested_ only while recording is active, and the flag is cleared here once it is
// not. After the last release, therefore, a new acquire does not resume capture on its own:
// StartRecording has to be called again.
void AdmProxy::RestartRecording() {
  if (!recording_requested_) return;
  // The stop goes through the checking helper, so a capture that may still be running after the
  // switch is noted in the lifetime probe.
  if (platform_adm_) stop_platform_recording();
  if (recording_active()) {
    const int32_t init = platform_adm_->InitRecording();
    const int32_t start = platform_adm_->StartRecording();
    if (init != 0 || start != 0) {
      RTC_LOG(LS_ERROR) << "AdmProxy: recording start failed, init=" << init << " start=" << start;
    }
  } else {
    recording_requested_ = false;
  }
}

// Like the other queries that test only platform_adm_, this keeps answering from the platform
// module after the last release, even though playout has gone back to the synthetic device.
int32_t AdmProxy::ActiveAudioLayer(AudioLayer* audio_layer) const {
  return on_worker([&] {
    if (platform_adm_) return platform_adm_->ActiveAudioLayer(audio_layer);
    *audio_layer = kDummyAudio;
    return 0;
  });
}

int32_t AdmProxy::RegisterAudioCallback(::webrtc::AudioTransport* transport) {
  return on_worker([&] {
    // The pointer is kept so that a platform module created later gets the same transport; it is
    // not owned and must stay valid while registered.
    audio_transport_ = transport;
    synthetic_adm_->RegisterAudioCallback(transport);
    if (platform_adm_) platform_adm_->RegisterAudioCallback(transport);
    return 0;
  });
}

// Nothing is left to do: the constructor initializes the synthetic device and CreatePlatformAdm
// the platform one.
int32_t AdmProxy::Init() { return 0; }

// Both modules are terminated even if the first fails. The synthetic error takes precedence: codes
// 0 and -1 give -1, while -1 and 0 also give -1.
int32_t AdmProxy::Terminate() {
  return on_worker([this] {
    const int32_t synthetic = synthetic_adm_->Terminate();
    const int32_t platform = platform_adm_ ? terminate_platform() : 0;
    return synthetic != 0 ? synthetic : platform;
  });
}

bool AdmProxy::Initialized() const {
  return on_worker([this] { return synthetic_adm_->Initialized() || (platform_adm_ && platform_adm_->Initialized()); });
}

// The count is 0 until a first acquire has created the platform module, so devices can be listed
// only after that. They stay listed after a release.
int16_t AdmProxy::PlayoutDevices() {
  return on_worker([this] { return platform_adm_ ? platform_adm_->PlayoutDevices() : int16_t{0}; });
}

int16_t AdmProxy::RecordingDevices() {
  return on_worker([this] { return platform_adm_ ? platform_adm_->RecordingDevices() : int16_t{0}; });
}

int32_t AdmProxy::PlayoutDeviceName(uint16_t index, char* name, char* guid) {
  return on_worker([&] { return platform_adm_ ? platform_adm_->PlayoutDeviceName(index, name, guid) : -1; });
}

int32_t AdmProxy::RecordingDeviceName(uint16_t index, char* name, char* guid) {
  return on_worker([&] { return platform_adm_ ? platform_adm_->RecordingDeviceName(index, name, guid) : -1; });
}

int32_t AdmProxy::SetPlayoutDevice(uint16_t index) {
  return on_worker([&] {
    // Stored before forwarding, so a choice made without a platform module returns 0 and takes
    // effect in CreatePlatformAdm. Whether the index is valid is then found out only at that
    // point.
    playout_device_ = index;
    return platform_adm_ ? platform_adm_->SetPlayoutDevice(index) : 0;
  });
}

int32_t AdmProxy::SetPlayoutDevice(WindowsDeviceType device) {
  return on_worker([&] {
    // Shares its field with the index overload, so the later of the two calls is the one replayed.
    playout_device_ = device;
    return platform_adm_ ? platform_adm_->SetPlayoutDevice(device) : 0;
  });
}

int32_t AdmProxy::SetRecordingDevice(uint16_t index) {
  return on_worker([&] {
    recording_device_ = index;
    return platform_adm_ ? platform_adm_->SetRecordingDevice(index) : 0;
  });
}

int32_t AdmProxy::SetRecordingDevice(WindowsDeviceType device) {
  return on_worker([&] {
    recording_device_ = device;
    return platform_adm_ ? platform_adm_->SetRecordingDevice(device) : 0;
  });
}

// Playout is available even without a platform module, because the synthetic device carries it;
// RecordingIsAvailable answers false in the same situation.
int32_t AdmProxy::PlayoutIsAvailable(bool* available) {
  return on_worker([&] {
    if (platform_adm_) return platform_adm_->PlayoutIsAvailable(available);
    *available = true;
    return 0;
  });
}

// Initializes only the device selected at this moment. If the selection later moves to the
// platform, RestartPlayout initializes that module itself.
int32_t AdmProxy::InitPlayout() {
  return on_worker([this] { return playout_target()->InitPlayout(); });
}

bool AdmProxy::PlayoutIsInitialized() const {
  return on_worker([this] { return playout_target()->PlayoutIsInitialized(); });
}

int32_t AdmProxy::StartPlayout() {
  return on_worker([this] {
    // The request is noted before the start and stays set if the start fails, so the next switch
    // of device tries playout again.
    playout_requested_ = true;
    return playout_target()->StartPlayout();
  });
}

// Both devices are stopped whichever was selected, and their codes are dropped: the result is 0 in
// every case.
int32_t AdmProxy::StopPlayout() {
  return on_worker([this] {
    playout_requested_ = false;
    synthetic_adm_->StopPlayout();
    if (platform_adm_) platform_adm_->StopPlayout();
    return 0;
  });
}

bool AdmProxy::Playing() const {
  return on_worker([this] { return playout_target()->Playing(); });
}

int32_t AdmProxy::PlayoutDelay(uint16_t* delay_ms) const {
  return on_worker([&] { return playout_target()->PlayoutDelay(delay_ms); });
}

int32_t AdmProxy::RecordingIsAvailable(bool* available) {
  return on_worker([&] {
    if (platform_adm_) return platform_adm_->RecordingIsAvailable(available);
    *available = false;
    return 0;
  });
}

// Reports success without doing anything while recording is inactive, so libwebrtc does not see a
// receive-only setup as a device failure.
int32_t AdmProxy::InitRecording() {
  return on_worker([this] { return recording_active() ? platform_adm_->InitRecording() : 0; });
}

bool AdmProxy::RecordingIsInitialized() const {
  return on_worker([this] { return recording_active() && platform_adm_->RecordingIsInitialized(); });
}

int32_t AdmProxy::StartRecording() {
  return on_worker([this] {
    // An inactive start returns 0 without noting the request, so neither a later acquire nor the
    // recording option will begin capture from it.
    if (!recording_active()) return 0;
    recording_requested_ = true;
    return platform_adm_->StartRecording();
  });
}

// When recording is inactive no stop is sent, because RestartRecording already stopped the
// requested capture as it became inactive.
int32_t AdmProxy::StopRecording() {
  return on_worker([this] {
    recording_requested_ = false;
    return recording_active() ? stop_platform_recording() : 0;
  });
}

bool AdmProxy::Recording() const {
  return on_worker([this] { return recording_active() && platform_adm_->Recording(); });
}

int32_t AdmProxy::InitSpeaker() {
  return on_worker([this] { return platform_adm_ ? platform_adm_->InitSpeaker() : 0; });
}

// Without a platform module the speaker counts as initialized and the microphone does not,
// matching a synthetic device that plays but does not record.
bool AdmProxy::SpeakerIsInitialized() const {
  return on_worker([this] { return platform_adm_ ? platform_adm_->SpeakerIsInitialized() : true; });
}

int32_t AdmProxy::InitMicrophone() {
  return on_worker([this] { return platform_adm_ ? platform_adm_->InitMicrophone() : 0; });
}

bool AdmProxy::MicrophoneIsInitialized() const {
  return on_worker([this] { return platform_adm_ ? platform_adm_->MicrophoneIsInitialized() : false; });
}

// Availability queries answer false without a platform module; volumes and mutes -1.
#define QUORIN_ADM_AVAILABILITY(Name)                           \
  int32_t AdmProxy::Name(bool* available) {                     \
    return on_worker([&] {                                      \
      if (platform_adm_) return platform_adm_->Name(available); \
      *available = false;                                       \
      return 0;                                                 \
    });                                                         \
  }
// These return 0 with false written, so a missing control is not an error. The volume and mute
// getters of the next macro return -1 instead and leave their output unwritten, so callers must
// check the code before reading it.
QUORIN_ADM_AVAILABILITY(SpeakerVolumeIsAvailable)
QUORIN_ADM_AVAILABILITY(MicrophoneVolumeIsAvailable)
QUORIN_ADM_AVAILABILITY(SpeakerMuteIsAvailable)
QUORIN_ADM_AVAILABILITY(MicrophoneMuteIsAvailable)
#undef QUORIN_ADM_AVAILABILITY

#define QUORIN_ADM_PLATFORM_OR_FAIL(Name, Type, Qualifier)                             \
  int32_t AdmProxy::Name(Type value) Qualifier {                                       \
    return on_worker([&] { return platform_adm_ ? platform_adm_->Name(value) : -1; }); \
  }
QUORIN_ADM_PLATFORM_OR_FAIL(SetSpeakerVolume, uint32_t, )
QUORIN_ADM_PLATFORM_OR_FAIL(SpeakerVolume, uint32_t*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(MaxSpeakerVolume, uint32_t*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(MinSpeakerVolume, uint32_t*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(SetMicrophoneVolume, uint32_t, )
QUORIN_ADM_PLATFORM_OR_FAIL(MicrophoneVolume, uint32_t*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(MaxMicrophoneVolume, uint32_t*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(MinMicrophoneVolume, uint32_t*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(SetSpeakerMute, bool, )
QUORIN_ADM_PLATFORM_OR_FAIL(SpeakerMute, bool*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(SetMicrophoneMute, bool, )
QUORIN_ADM_PLATFORM_OR_FAIL(MicrophoneMute, bool*, const)
QUORIN_ADM_PLATFORM_OR_FAIL(EnableBuiltInAGC, bool, )
QUORIN_ADM_PLATFORM_OR_FAIL(EnableBuiltInNS, bool, )
#undef QUORIN_ADM_PLATFORM_OR_FAIL

int32_t AdmProxy::StereoPlayoutIsAvailable(bool* available) const {
  return on_worker([&] {
    if (platform_adm_) return platform_adm_->StereoPlayoutIsAvailable(available);
    *available = true;
    return 0;
  });
}

int32_t AdmProxy::StereoRecordingIsAvailable(bool* available) const {
  return on_worker([&] {
    if (platform_adm_) return platform_adm_->StereoRecordingIsAvailable(available);
    *available = false;
    return 0;
  });
}

int32_t AdmProxy::SetStereoPlayout(bool enable) {
  return on_worker([&] {
    // Remembered for a module created later; until then StereoPlayout reports this value back, or
    // true if none was set. The recording pair works alike but defaults to false.
    stereo_playout_ = enable;
    return platform_adm_ ? platform_adm_->SetStereoPlayout(enable) : 0;
  });
}

int32_t AdmProxy::StereoPlayout(bool* enabled) const {
  return on_worker([&] {
    if (platform_adm_) return platform_adm_->StereoPlayout(enabled);
    *enabled = stereo_playout_.value_or(true);
    return 0;
  });
}

int32_t AdmProxy::SetStereoRecording(bool enable) {
  return on_worker([&] {
    stereo_recording_ = enable;
    return platform_adm_ ? platform_adm_->SetStereoRecording(enable) : 0;
  });
}

int32_t AdmProxy::StereoRecording(bool* enabled) const {
  return on_worker([&] {
    if (platform_adm_) return platform_adm_->StereoRecording(enabled);
    *enabled = stereo_recording_.value_or(false);
    return 0;
  });
}

bool AdmProxy::BuiltInAGCIsAvailable() const {
  return on_worker([this] { return platform_adm_ && platform_adm_->BuiltInAGCIsAvailable(); });
}

bool AdmProxy::BuiltInNSIsAvailable() const {
  return on_worker([this] { return platform_adm_ && platform_adm_->BuiltInNSIsAvailable(); });
}

int32_t AdmProxy::EnableBuiltInAEC(bool enable) {
  // The platform's echo canceller is never used: the audio path cancels echo itself.
  if (enable) return -1;
  // Disabling is still passed on, so that a platform canceller that is on by itself can be turned
  // off.
  return on_worker([this] { return platform_adm_ ? platform_adm_->EnableBuiltInAEC(false) : -1; });
}

// Returns a device's name or its identifier. The module's code is not checked: with no platform
// module the zeroed buffers stay untouched and the result is an empty string.
std::string AudioDeviceController::device_text(bool playout, uint16_t index, bool guid) const {
  char name_buffer[::webrtc::kAdmMaxDeviceNameSize] = {};
  char guid_buffer[::webrtc::kAdmMaxGuidSize] = {};
  if (playout) {
    adm_->PlayoutDeviceName(index, name_buffer, guid_buffer);
  } else {
    adm_->RecordingDeviceName(index, name_buffer, guid_buffer);
  }
  const char* text = guid ? guid_buffer : name_buffer;
  // strnlen bounds the read by the chosen buffer's own size, so text that fills it without a
  // terminator does not run past its end.
  return std::string(text, strnlen(text, guid ? sizeof guid_buffer : sizeof name_buffer));
}

// Selects a device by its identifier, not its display name; the first match wins. With identifiers
// "a" and "b", "b" selects index 1, an unknown one returns false, and an empty id falls back to
// index 0. Without a platform module the count is 0 and the result is false, so unlike the index
// setters this needs an earlier acquire and remembers nothing.
bool AudioDeviceController::set_device(bool playout, const std::string& id) const {
  const int16_t count = playout ? adm_->PlayoutDevices() : adm_->RecordingDevices();
  const auto select = [&](uint16_t index) {
    return (playout ? adm_->SetPlayoutDevice(index) : adm_->SetRecordingDevice(index)) == 0;
  };
  for (int16_t index = 0; index < count; ++index) {
    char name_buffer[::webrtc::kAdmMaxDeviceNameSize] = {};
    char guid_buffer[::webrtc::kAdmMaxGuidSize] = {};
    const auto i = static_cast<uint16_t>(index);
    const int32_t code = playout ? adm_->PlayoutDeviceName(i, name_buffer, guid_buffer)
                                 : adm_->RecordingDeviceName(i, name_buffer, guid_buffer);
    // The code is checked as well because a failed read can leave the buffer empty, which would
    // otherwise match an empty id and select that unreadable device.
    if (code == 0 && std::string(guid_buffer, strnlen(guid_buffer, sizeof guid_buffer)) == id) {
      return select(i);
    }
  }
  if (id.empty() && count >= 1) return select(0);
  return false;
}

// The runtime's probe is made the current one only after a successful acquire, so a failed attempt
// leaves the current runtime as it was. Callers should acquire through here and not on the proxy
// directly, which would skip that step.
bool AudioDeviceController::acquire_platform_adm() const {
  if (!adm_->AcquirePlatformAdm()) return false;
  RtcRuntime::set_current(runtime_->probe());
  return true;
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::audio_device_controller::ffi {

using rtc_glue::AudioDeviceController;

// In these wrappers true means the module returned 0.
bool init_playout(const AudioDeviceController& c) { return c.adm().InitPlayout() == 0; }
bool start_playout(const AudioDeviceController& c) { return c.adm().StartPlayout() == 0; }
bool stop_playout(const AudioDeviceController& c) { return c.adm().StopPlayout() == 0; }
bool playout_is_initialized(const AudioDeviceController& c) { return c.adm().PlayoutIsInitialized(); }
bool init_recording(const AudioDeviceController& c) { return c.adm().InitRecording() == 0; }
// True does not prove that capture runs: an inactive recording side also returns 0.
// recording_is_initialized gives false in that case.
bool start_recording(const AudioDeviceController& c) { return c.adm().StartRecording() == 0; }
bool stop_recording(const AudioDeviceController& c) { return c.adm().StopRecording() == 0; }
bool recording_is_initialized(const AudioDeviceController& c) { return c.adm().RecordingIsInitialized(); }
int16_t playout_devices(const AudioDeviceController& c) { return c.adm().PlayoutDevices(); }
int16_t recording_devices(const AudioDeviceController& c) { return c.adm().RecordingDevices(); }
std::string playout_device_name(const AudioDeviceController& c, uint16_t index) {
  return c.device_text(true, index, false);
}
std::string playout_device_guid(const AudioDeviceController& c, uint16_t index) {
  return c.device_text(true, index, true);
}
std::string recording_device_name(const AudioDeviceController& c, uint16_t index) {
  return c.device_text(false, index, false);
}
std::string recording_device_guid(const AudioDeviceController& c, uint16_t index) {
  return c.device_text(false, index, true);
}
// The id is the text playout_device_guid returns, or empty for the default choice made in
// set_device.
bool set_playout_device(const AudioDeviceController& c, std::string id) { return c.set_device(true, id); }
bool set_recording_device(const AudioDeviceController& c, std::string id) { return c.set_device(false, id); }
bool builtin_aec_is_available(const AudioDeviceController& c) { return c.adm().BuiltInAECIsAvailable(); }
bool builtin_agc_is_available(const AudioDeviceController& c) { return c.adm().BuiltInAGCIsAvailable(); }
bool builtin_ns_is_available(const AudioDeviceController& c) { return c.adm().BuiltInNSIsAvailable(); }
// Enabling always gives false, since the proxy refuses it; disabling gives true only if a platform
// module exists and accepts it.
bool enable_builtin_aec(const AudioDeviceController& c, bool enable) { return c.adm().EnableBuiltInAEC(enable) == 0; }
bool enable_builtin_agc(const AudioDeviceController& c, bool enable) { return c.adm().EnableBuiltInAGC(enable) == 0; }
bool enable_builtin_ns(const AudioDeviceController& c, bool enable) { return c.adm().EnableBuiltInNS(enable) == 0; }
bool acquire_platform_adm(const AudioDeviceController& c) { return c.acquire_platform_adm(); }
// Goes straight to the proxy and does not undo the set_current call made by the acquire.
void release_platform_adm(const AudioDeviceController& c) { c.adm().ReleasePlatformAdm(); }
int32_t platform_adm_active(const AudioDeviceController& c) { return c.adm().platform_adm_active(); }
void set_playout_option(const AudioDeviceController& c, bool enabled) { c.adm().set_playout_option(enabled); }
void set_recording_option(const AudioDeviceController& c, bool enabled) { c.adm().set_recording_option(enabled); }

}  // namespace quorin::rtc_bridge::audio_device_controller::ffi
