/*
 * Implements libwebrtc's audio device module on top of a backend that opens playout and recording
 * streams. Control runs Init, then InitPlayout or InitRecording, then the matching Start, which
 * opens a stream whose callback exchanges 16-bit stereo frames with the registered transport. A
 * stream that loses its device sets its own flag and wakes a fallback thread, which reopens that
 * direction on the default device. lock_ guards the device state, lost_lock_ guards only the
 * wake-up flag, and the transport is atomic so that audio callbacks need neither lock.
 */
#include "rtc_glue/src/platform_audio_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtc_base/logging.h"

namespace quorin::rtc_glue {
namespace {

using quorin::audio_devices::Direction;
constexpr quorin::audio_devices::StreamFormat kFormat{48000, 2};
// Two channels of 16-bit samples: 2 x 2 bytes = 4. It must change together with kFormat.
constexpr size_t kBytesPerFrame = 4;

// Cuts the text to fit and always terminates it: a 200-byte name in a 128-byte buffer keeps 127
// bytes, with the terminator at index 127. size must be at least 1, since size - 1 would wrap at
// zero.
void copy_text(const std::string& text, char* out, size_t size) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

const char* flow_of(Direction direction) { return direction == Direction::Playout ? "playout" : "recording"; }

}  // namespace

// The fallback thread starts running during construction, so any member that fall_back uses must
// be declared ahead of fallback_.
PlatformAudioDevice::PlatformAudioDevice(std::shared_ptr<quorin::audio_devices::Backend> backend)
    : backend_(std::move(backend)), fallback_([this](std::stop_token stop) { fall_back(stop); }) {}

// The thread is joined before Terminate; otherwise it could reopen a stream just after Terminate
// had stopped it, and that stream's callbacks would use a destroyed object.
PlatformAudioDevice::~PlatformAudioDevice() {
  fallback_.request_stop();
  fallback_.join();
  Terminate();
}

int32_t PlatformAudioDevice::ActiveAudioLayer(AudioLayer* audio_layer) const {
  *audio_layer = kPlatformDefaultAudio;
  return 0;
}

// Callbacks load the pointer afresh for each frame and skip the transport when it is null. One
// already in progress may still be using the previous pointer, so stop the streams before
// destroying a transport.
int32_t PlatformAudioDevice::RegisterAudioCallback(::webrtc::AudioTransport* transport) {
  transport_.store(transport);
  return 0;
}

int32_t PlatformAudioDevice::Init() {
  std::lock_guard lock(lock_);
  initialized_ = true;
  return 0;
}

// Both Stop calls take lock_ themselves, so it is acquired here only after they return.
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

// The clamp keeps a huge list from turning negative in the narrowing cast: 40000 devices are
// reported as 32767.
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

// The list is fetched anew on each call, so an index refers to the devices present at that moment.
// Past the end it returns -1 and leaves both buffers untouched; otherwise they must hold
// kAdmMaxDeviceNameSize and kAdmMaxGuidSize bytes.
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

// Stores the id rather than the index, so the choice survives devices being added or reordered. It
// is read at the next StartPlayout; a stream already running stays where it is.
int32_t PlatformAudioDevice::SetPlayoutDevice(uint16_t index) {
  const auto id = id_at(Direction::Playout, index);
  if (!id) return -1;
  std::lock_guard lock(lock_);
  playout_id_ = *id;
  return 0;
}
// The requested type is ignored: either value clears the id, and an empty id stands for the
// default device.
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

// Opens nothing; it only permits StartPlayout. StopPlayout withdraws that permission, so a restart
// has to come through here again.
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

std::expected<std::unique_ptr<quorin::audio_devices::Stream>, std::string> PlatformAudioDevice::open_on(
    Direction direction, const std::string& id, std::shared_ptr<std::atomic<bool>> lost) {
  // May run on the stream's own thread, even while the stream is still being opened under lock_,
  // so it must not take lock_ or close the stream. It only marks the loss and wakes the fallback
  // thread. The flag is shared so that it stays valid however long the closure lives.
  auto on_lost = [this, lost = std::move(lost), direction, shown = id.empty() ? std::string("(default)") : id] {
    lost->store(true);
    RTC_LOG(LS_WARNING) << "AdmProxy: " << flow_of(direction) << " device lost: " << shown;
    {
      // Setting the flag under the lock stops the notification from slipping between the waiter's
      // test of lost_pending_ and its sleep.
      std::lock_guard guard(lost_lock_);
      lost_pending_ = true;
    }
    device_lost_.notify_one();
  };
  if (direction == Direction::Playout) {
    return backend_->open_playout(id, kFormat,
                                  {[this](std::span<int16_t> frame) {
                                     // Without a transport the frame is left as the backend
                                     // supplied it. The sample count and both timestamps are
                                     // required outputs that are not used afterwards.
                                     if (auto* transport = transport_.load()) {
                                       size_t samples_out = 0;
                                       int64_t elapsed_ms = -1;
                                       int64_t ntp_ms = -1;
                                       transport->NeedMorePlayData(kFormat.frames(), kBytesPerFrame, kFormat.channels,
                                                                   kFormat.sample_rate, frame.data(), samples_out,
                                                                   &elapsed_ms, &ntp_ms);
                                     }
                                   },
                                   std::move(on_lost)});
  }
  return backend_->open_recording(id, kFormat,
                                  {[this](std::span<const int16_t> frame) {
                                     if (auto* transport = transport_.load()) {
                                       uint32_t new_mic_level = 0;
                                       // The span counts samples across both channels, while
                                       // libwebrtc wants samples per channel: 960 values become
                                       // 480. Delay, clock drift and microphone level are passed
                                       // as 0, and the level libwebrtc suggests in return is
                                       // dropped.
                                       transport->RecordedDataIsAvailable(
                                           frame.data(), frame.size() / kFormat.channels, kBytesPerFrame,
                                           kFormat.channels, kFormat.sample_rate, 0, 0, 0, false, new_mic_level);
                                     }
                                   },
                                   std::move(on_lost)});
}

// Callers hold lock_. A named device that fails gets a second try on the default one; an empty id
// already means the default, so it gets only one try. Empty result when nothing opened.
std::optional<PlatformAudioDevice::Running> PlatformAudioDevice::open(Direction direction, const std::string& id) {
  auto lost = std::make_shared<std::atomic<bool>>(false);
  auto stream = open_on(direction, id, lost);
  if (!stream && !id.empty()) {
    RTC_LOG(LS_WARNING) << "AdmProxy: " << flow_of(direction) << " device failed to open: " << stream.error()
                        << "; falling back to the default device";
    stream = open_on(direction, "", lost);
  }
  if (!stream) {
    RTC_LOG(LS_ERROR) << "AdmProxy: " << flow_of(direction) << " device failed to open: " << stream.error();
    return std::nullopt;
  }
  return Running{std::move(*stream), std::move(lost)};
}

void PlatformAudioDevice::fall_back(std::stop_token stop) {
  for (;;) {
    {
      std::unique_lock guard(lost_lock_);
      // Returns false only when a stop is requested with no loss pending. Losses reported close
      // together share one wake-up, which is enough because both directions are checked below.
      if (!device_lost_.wait(guard, stop, [this] { return lost_pending_; })) return;
      // Cleared before the scan, so a loss reported during it triggers another round.
      lost_pending_ = false;
    }
    std::vector<std::unique_ptr<quorin::audio_devices::Stream>> ended;
    {
      std::lock_guard guard(lock_);
      for (auto* running : {&playout_, &recording_}) {
        // Skips a direction that is stopped or still healthy. If the reopening below fails, the
        // direction becomes empty and a later Start can try again. The chosen device id is not
        // changed, so that Start tries the chosen device first.
        if (!*running || !(*running)->lost->load()) continue;
        const Direction direction = running == &playout_ ? Direction::Playout : Direction::Recording;
        ended.push_back(std::move((*running)->stream));
        RTC_LOG(LS_WARNING) << "AdmProxy: " << flow_of(direction) << " falls back to the default device";
        *running = open(direction, "");
      }
    }
    // Stopped outside the lock: a stream's own thread may still be reporting its loss.
    ended.clear();
  }
}

// Holding lock_ across the opening keeps StopPlayout and the fallback thread from acting on a
// half-made change. A second call while a stream exists succeeds without opening another.
int32_t PlatformAudioDevice::StartPlayout() {
  std::lock_guard lock(lock_);
  if (!playout_initialized_) return -1;
  if (playout_) return 0;
  playout_ = open(Direction::Playout, playout_id_);
  return playout_ ? 0 : -1;
}

int32_t PlatformAudioDevice::StopPlayout() {
  std::optional<Running> running;
  {
    std::lock_guard lock(lock_);
    running = std::move(playout_);
    // Moving from an optional leaves it engaged, so without this reset StartPlayout would take the
    // emptied entry for a running stream.
    playout_.reset();
    playout_initialized_ = false;
  }
  // Stopped outside the lock: a callback in progress may still read the transport.
  running.reset();
  return 0;
}

// False from the moment the device is lost until the fallback thread has put a new stream in
// place.
bool PlatformAudioDevice::Playing() const {
  std::lock_guard lock(lock_);
  return playout_ && !playout_->lost->load();
}

int32_t PlatformAudioDevice::StartRecording() {
  std::lock_guard lock(lock_);
  if (!recording_initialized_) return -1;
  if (recording_) return 0;
  recording_ = open(Direction::Recording, recording_id_);
  return recording_ ? 0 : -1;
}

int32_t PlatformAudioDevice::StopRecording() {
  std::optional<Running> running;
  {
    std::lock_guard lock(lock_);
    running = std::move(recording_);
    recording_.reset();
    recording_initialized_ = false;
  }
  // As with playout, the stream is destroyed after lock_ is released, so a thread it waits for
  // cannot be stuck on that lock.
  running.reset();
  return 0;
}

bool PlatformAudioDevice::Recording() const {
  std::lock_guard lock(lock_);
  return recording_ && !recording_->lost->load();
}

// The stereo answers are constant because streams are always opened with the two channels of
// kFormat.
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
// A fixed figure, not a measurement of the open stream.
int32_t PlatformAudioDevice::PlayoutDelay(uint16_t* delay_ms) const {
  *delay_ms = 10;
  return 0;
}

}  // namespace quorin::rtc_glue
