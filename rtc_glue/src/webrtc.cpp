#include "rtc_glue/src/webrtc.h"

#include <optional>

#include "api/task_queue/default_task_queue_factory.h"
#include "platform/rt_sched/rt_sched.h"
#include "rtc_base/helpers.h"
#include "rtc_base/internal/default_socket_server.h"
#include "rtc_base/null_socket_server.h"
#include "rtc_base/platform_thread_types.h"
#include "rtc_base/ssl_adapter.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/media_stream_track.h"

namespace quorin::rtc_glue {
namespace {

std::mutex& user_count_lock() {
  static std::mutex lock;
  return lock;
}
int32_t runtime_users = 0;

std::mutex& current_probe_lock() {
  static std::mutex lock;
  return lock;
}
std::weak_ptr<RuntimeLifetimeProbe>& current_probe() {
  static std::weak_ptr<RuntimeLifetimeProbe> probe;
  return probe;
}

// The thread's real-time registration; it ends with the thread or when its loop returns.
thread_local std::optional<quorin::rt_sched::Registration> mmcss_registration;

struct RuntimeLifetimeDeleter {
  std::shared_ptr<RuntimeLifetimeProbe> probe;
  void operator()(RtcRuntime* runtime) const {
    delete runtime;
    probe->destroyed.store(true);
  }
};

}  // namespace

bool register_task_queue_thread_mmcss(const std::string& name, int32_t level) {
  if (mmcss_registration) return true;
  // A refused raise still leaves the real-time registration to try.
  (void)quorin::rt_sched::raise_thread_priority();
  auto registration = quorin::rt_sched::join_task(quorin::rt_sched::Task::ProAudio);
  if (!registration) {
    RTC_LOG(LS_WARNING) << "QUORIN MMCSS: " << name << " stays at normal priority, error " << registration.error().code;
    return false;
  }
  if (auto set = registration->set_level(level); !set) {
    RTC_LOG(LS_WARNING) << "QUORIN MMCSS: " << name << " registered without level " << level << ", error "
                        << set.error().code;
  }
  mmcss_registration = std::move(*registration);
  RTC_LOG(LS_INFO) << "QUORIN MMCSS: " << name << " runs as Pro Audio";
  return true;
}

AudioPathThread::AudioPathThread(std::unique_ptr<rtc::SocketServer> socket_server, const char* name,
                                 int32_t mmcss_level)
    : rtc::Thread(std::move(socket_server)), name_(name), mmcss_level_(mmcss_level) {}

AudioPathThread::~AudioPathThread() { Stop(); }

void AudioPathThread::Run() {
  // libwebrtc names the system thread after its own name, which carries the object's address; the
  // thread goes by its bare name instead (as the kernel keeps it: 15 bytes).
  rtc::SetCurrentThreadName(name_);
  register_task_queue_thread_mmcss(name_, mmcss_level_);
  rtc::Thread::Run();
  mmcss_registration.reset();
}

std::shared_ptr<RtcRuntime> RtcRuntime::create() {
  auto* runtime = new RtcRuntime();
  return std::shared_ptr<RtcRuntime>(runtime, RuntimeLifetimeDeleter{runtime->probe_});
}

RtcRuntime::RtcRuntime() : probe_(std::make_shared<RuntimeLifetimeProbe>()) {
  RTC_LOG(LS_VERBOSE) << "RtcRuntime()";
  {
    std::lock_guard lock(user_count_lock());
    if (runtime_users++ == 0) RTC_CHECK(rtc::InitializeSSL()) << "Failed to InitializeSSL()";
  }
  network_thread_ = std::make_unique<AudioPathThread>(rtc::CreateDefaultSocketServer(), "network_thread", 0);
  network_thread_->SetName("network_thread", &network_thread_);
  network_thread_->Start();
  worker_thread_ = std::make_unique<AudioPathThread>(std::make_unique<rtc::NullSocketServer>(), "worker_thread", 0);
  worker_thread_->SetName("worker_thread", &worker_thread_);
  worker_thread_->Start();
  signaling_thread_ =
      std::make_unique<AudioPathThread>(std::make_unique<rtc::NullSocketServer>(), "signaling_thread", -1);
  signaling_thread_->SetName("signaling_thread", &signaling_thread_);
  signaling_thread_->Start();
}

RtcRuntime::~RtcRuntime() {
  RTC_LOG(LS_VERBOSE) << "~RtcRuntime()";
  worker_thread_->Quit();
  signaling_thread_->Quit();
  network_thread_->Quit();
  worker_thread_->Stop();
  signaling_thread_->Stop();
  network_thread_->Stop();
  {
    std::lock_guard lock(user_count_lock());
    if (--runtime_users == 0) RTC_CHECK(rtc::CleanupSSL()) << "Failed to CleanupSSL()";
  }
  track_wrappers_.clear();
  signaling_thread_.reset();
  worker_thread_.reset();
  network_thread_.reset();
}

std::shared_ptr<MediaStreamTrack> RtcRuntime::get_or_create_media_stream_track(
    rtc::scoped_refptr<::webrtc::MediaStreamTrackInterface> track) {
  std::lock_guard lock(track_lock_);
  std::erase_if(track_wrappers_, [](const auto& entry) { return entry.expired(); });
  for (const auto& entry : track_wrappers_) {
    if (auto wrapper = entry.lock(); wrapper && wrapper->track().get() == track.get()) {
      return wrapper;
    }
  }
  std::shared_ptr<MediaStreamTrack> wrapper;
  if (track->kind() == ::webrtc::MediaStreamTrackInterface::kVideoKind) {
    wrapper = std::make_shared<VideoTrack>(
        shared_from_this(),
        rtc::scoped_refptr<::webrtc::VideoTrackInterface>(static_cast<::webrtc::VideoTrackInterface*>(track.get())));
  } else {
    wrapper = std::make_shared<AudioTrack>(
        shared_from_this(),
        rtc::scoped_refptr<::webrtc::AudioTrackInterface>(static_cast<::webrtc::AudioTrackInterface*>(track.get())));
  }
  track_wrappers_.push_back(wrapper);
  return wrapper;
}

void RtcRuntime::set_current(const std::shared_ptr<RuntimeLifetimeProbe>& probe) {
  std::lock_guard lock(current_probe_lock());
  current_probe() = probe;
}

std::shared_ptr<RuntimeLifetimeProbe> RtcRuntime::current() {
  std::lock_guard lock(current_probe_lock());
  return current_probe().lock();
}

AudioPathTaskQueueFactory::AudioPathTaskQueueFactory() : inner_(::webrtc::CreateDefaultTaskQueueFactory()) {}

std::unique_ptr<::webrtc::TaskQueueBase, ::webrtc::TaskQueueDeleter> AudioPathTaskQueueFactory::CreateTaskQueue(
    absl::string_view name, Priority priority) const {
  auto queue = inner_->CreateTaskQueue(name, priority);
  // This libwebrtc names the audio encoder's queue "AudioEncoder".
  if (queue && name == kAudioEncoderQueueName) {
    queue->PostTask([] { register_task_queue_thread_mmcss("AudioEncoderQueue", 0); });
  }
  return queue;
}

LogSink::LogSink(LogCallback callback) : callback_(callback) {}

LogSink::~LogSink() { rtc::LogMessage::RemoveLogToStream(this); }

void LogSink::OnLogMessage(const std::string& message, rtc::LoggingSeverity severity) {
  callback_(utf8_lossy(message), static_cast<int32_t>(severity));
}

void LogSink::OnLogMessage(const std::string& /*message*/) {}

void LogSinkDeleter::operator()(LogSink* sink) const noexcept { delete sink; }

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge {

namespace webrtc::ffi {
rtc_glue::UniqueLogSink new_log_sink(rtc_glue::LogCallback callback, bool verbose) {
  rtc_glue::UniqueLogSink sink(new rtc_glue::LogSink(callback));
  rtc::LogMessage::SetLogToStderr(false);
  rtc::LogMessage::LogToDebug(rtc::LS_NONE);
  rtc::LogMessage::AddLogToStream(sink.get(), verbose ? rtc::LS_VERBOSE : rtc::LS_WARNING);
  return sink;
}
void set_log_sink_verbose(rtc_glue::LogSink& sink, bool verbose) {
  rtc::LogMessage::RemoveLogToStream(&sink);
  rtc::LogMessage::AddLogToStream(&sink, verbose ? rtc::LS_VERBOSE : rtc::LS_WARNING);
}
void drop_log_sink(rtc_glue::UniqueLogSink sink) { sink.reset(); }
std::string create_random_uuid() { return rtc::CreateRandomUuid(); }
}  // namespace webrtc::ffi

namespace runtime::ffi {
std::shared_ptr<rtc_glue::RuntimeLifetimeProbe> current_lifetime_probe() { return rtc_glue::RtcRuntime::current(); }
bool probe_destroyed(const rtc_glue::RuntimeLifetimeProbe& probe) { return probe.destroyed; }
uint64_t probe_pointer(const rtc_glue::RuntimeLifetimeProbe& probe) { return probe.processing_instance; }
bool probe_generation(const rtc_glue::RuntimeLifetimeProbe& probe) { return probe.capture_stop_unconfirmed; }
}  // namespace runtime::ffi

}  // namespace quorin::rtc_bridge
