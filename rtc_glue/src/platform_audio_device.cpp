#include "rtc_glue/src/platform_audio_device.h"

#include <algorithm>
#include <cstring>

#include "rtc_base/logging.h"

namespace rtc_glue {
namespace {

using audio_devices::Direction;
constexpr audio_devices::StreamFormat kFormat{48000, 2};
constexpr size_t kBytesPerFrame = 4;

void copy_text(const std::string& text, char* out, size_t size) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

PlatformAudioDevice::PlatformAudioDevice(std::shared_ptr<audio_devices::Backend> backend)
    : backend_(std::move(backend)) {}

PlatformAudioDevice::~PlatformAudioDevice() { Terminate(); }

int32_t PlatformAudioDevice::ActiveAudioLayer(AudioLayer* audio_layer) const {
  *audio_layer = kPlatformDefaultAudio;
  return 0;
}

int32_t PlatformAudioDevice::RegisterAudioCallback(::webrtc::AudioTransport* transport) {
  transport_.store(transport);
  return 0;
}

int32_t PlatformAudioDevice::Init() {
  std::lock_guard lock(lock_);
  initialized_ = true;
  return 0;
}

int32_t PlatformAudioDevice::Terminate() {
  StopPlayout();
  StopRecording();
  std::lock_guard lock(lock_);
  initialized_ = false;
  playout_initialized_ = recording_initialized_ = false;
  return 0;
}

bool PlatformAudioDevice::Initialized() const {
  std::lock_guard lock(lock_);
  return initialized_;
}

int16_t PlatformAudioDevice::count(Direction direction) {
  return static_cast<int16_t>(std::min<size_t>(backend_->devices(direction).size(), INT16_MAX));
}

int16_t PlatformAudioDevice::PlayoutDevices() { return count(Direction::Playout); }
int16_t PlatformAudioDevice::RecordingDevices() { return count(Direction::Recording); }

std::optional<std::string> PlatformAudioDevice::id_at(Direction direction, uint16_t index) {
  const auto devices = backend_->devices(direction);
  if (index >= devices.size()) return std::nullopt;
  return devices[index].id;
}

int32_t PlatformAudioDevice::name_of(Direction direction, uint16_t index, char* name, char* guid) {
  const auto devices = backend_->devices(direction);
  if (index >= devices.size()) return -1;
  copy_text(devices[index].name, name, ::webrtc::kAdmMaxDeviceNameSize);
  copy_text(devices[index].id, guid, ::webrtc::kAdmMaxGuidSize);
  return 0;
}

int32_t PlatformAudioDevice::PlayoutDeviceName(uint16_t index, char* name, char* guid) {
  return name_of(Direction::Playout, index, name, guid);
}
int32_t PlatformAudioDevice::RecordingDeviceName(uint16_t index, char* name, char* guid) {
  return name_of(Direction::Recording, index, name, guid);
}

int32_t PlatformAudioDevice::SetPlayoutDevice(uint16_t index) {
  const auto id = id_at(Direction::Playout, index);
  if (!id) return -1;
  std::lock_guard lock(lock_);
  playout_id_ = *id;
  return 0;
}
int32_t PlatformAudioDevice::SetPlayoutDevice(WindowsDeviceType) {
  std::lock_guard lock(lock_);
  playout_id_.clear();
  return 0;
}
int32_t PlatformAudioDevice::SetRecordingDevice(uint16_t index) {
  const auto id = id_at(Direction::Recording, index);
  if (!id) return -1;
  std::lock_guard lock(lock_);
  recording_id_ = *id;
  return 0;
}
int32_t PlatformAudioDevice::SetRecordingDevice(WindowsDeviceType) {
  std::lock_guard lock(lock_);
  recording_id_.clear();
  return 0;
}

int32_t PlatformAudioDevice::PlayoutIsAvailable(bool* available) {
  *available = PlayoutDevices() > 0;
  return 0;
}
int32_t PlatformAudioDevice::RecordingIsAvailable(bool* available) {
  *available = RecordingDevices() > 0;
  return 0;
}

int32_t PlatformAudioDevice::InitPlayout() {
  std::lock_guard lock(lock_);
  if (!initialized_) return -1;
  playout_initialized_ = true;
  return 0;
}
bool PlatformAudioDevice::PlayoutIsInitialized() const {
  std::lock_guard lock(lock_);
  return playout_initialized_;
}
int32_t PlatformAudioDevice::InitRecording() {
  std::lock_guard lock(lock_);
  if (!initialized_) return -1;
  recording_initialized_ = true;
  return 0;
}
bool PlatformAudioDevice::RecordingIsInitialized() const {
  std::lock_guard lock(lock_);
  return recording_initialized_;
}

int32_t PlatformAudioDevice::StartPlayout() {
  std::lock_guard lock(lock_);
  if (!playout_initialized_) return -1;
  if (playout_) return 0;
  auto lost = std::make_shared<std::atomic<bool>>(false);
  auto stream = backend_->open_playout(playout_id_, kFormat,
                                       {[this](std::span<int16_t> frame) {
                                          if (auto* transport = transport_.load()) {
                                            size_t samples_out = 0;
                                            int64_t elapsed_ms = -1;
                                            int64_t ntp_ms = -1;
                                            transport->NeedMorePlayData(
                                                kFormat.frames(), kBytesPerFrame, kFormat.channels, kFormat.sample_rate,
                                                frame.data(), samples_out, &elapsed_ms, &ntp_ms);
                                          }
                                        },
                                        [lost, id = playout_id_] {
                                          lost->store(true);
                                          RTC_LOG(LS_WARNING) << "AdmProxy: playout device lost: " << id;
                                        }});
  if (!stream) {
    RTC_LOG(LS_ERROR) << "AdmProxy: playout device failed to open: " << stream.error();
    return -1;
  }
  playout_ = std::move(*stream);
  playout_lost_ = std::move(lost);
  return 0;
}

int32_t PlatformAudioDevice::StopPlayout() {
  std::unique_ptr<audio_devices::Stream> stream;
  {
    std::lock_guard lock(lock_);
    stream = std::move(playout_);
    playout_initialized_ = false;
  }
  // Stopped outside the lock: a callback in progress may still read the transport.
  stream.reset();
  return 0;
}

bool PlatformAudioDevice::Playing() const {
  std::lock_guard lock(lock_);
  return playout_ && !playout_lost_->load();
}

int32_t PlatformAudioDevice::StartRecording() {
  std::lock_guard lock(lock_);
  if (!recording_initialized_) return -1;
  if (recording_) return 0;
  auto lost = std::make_shared<std::atomic<bool>>(false);
  auto stream = backend_->open_recording(recording_id_, kFormat,
                                         {[this](std::span<const int16_t> frame) {
                                            if (auto* transport = transport_.load()) {
                                              uint32_t new_mic_level = 0;
                                              transport->RecordedDataIsAvailable(
                                                  frame.data(), frame.size() / kFormat.channels, kBytesPerFrame,
                                                  kFormat.channels, kFormat.sample_rate, 0, 0, 0, false, new_mic_level);
                                            }
                                          },
                                          [lost, id = recording_id_] {
                                            lost->store(true);
                                            RTC_LOG(LS_WARNING) << "AdmProxy: recording device lost: " << id;
                                          }});
  if (!stream) {
    RTC_LOG(LS_ERROR) << "AdmProxy: recording device failed to open: " << stream.error();
    return -1;
  }
  recording_ = std::move(*stream);
  recording_lost_ = std::move(lost);
  return 0;
}

int32_t PlatformAudioDevice::StopRecording() {
  std::unique_ptr<audio_devices::Stream> stream;
  {
    std::lock_guard lock(lock_);
    stream = std::move(recording_);
    recording_initialized_ = false;
  }
  stream.reset();
  return 0;
}

bool PlatformAudioDevice::Recording() const {
  std::lock_guard lock(lock_);
  return recording_ && !recording_lost_->load();
}

int32_t PlatformAudioDevice::StereoPlayoutIsAvailable(bool* available) const {
  *available = true;
  return 0;
}
int32_t PlatformAudioDevice::StereoPlayout(bool* enabled) const {
  *enabled = true;
  return 0;
}
int32_t PlatformAudioDevice::StereoRecordingIsAvailable(bool* available) const {
  *available = true;
  return 0;
}
int32_t PlatformAudioDevice::StereoRecording(bool* enabled) const {
  *enabled = true;
  return 0;
}
int32_t PlatformAudioDevice::PlayoutDelay(uint16_t* delay_ms) const {
  *delay_ms = 10;
  return 0;
}

}  // namespace rtc_glue
