// The media runtime: libwebrtc's three named threads, SSL for its users, the track wrapper map, the
// lifetime probe that outlives it, the task-queue factory and the log sink.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/scoped_refptr.h"
#include "api/task_queue/task_queue_factory.h"
#include "rtc_base/logging.h"
#include "rtc_base/thread.h"
#include "rtc_glue/src/callbacks.h"
#include "rtc_glue/src/records.h"

namespace quorin::rtc_glue {

class MediaStreamTrack;

// A libwebrtc thread that asks for real-time scheduling for the life of its loop.
class AudioPathThread final : public rtc::Thread {
 public:
  AudioPathThread(std::unique_ptr<rtc::SocketServer> socket_server, const char* name, int32_t mmcss_level);
  ~AudioPathThread() override;
  void Run() override;

 private:
  const char* name_;
  int32_t mmcss_level_;
};

class RtcRuntime : public std::enable_shared_from_this<RtcRuntime> {
 public:
  static std::shared_ptr<RtcRuntime> create();
  RtcRuntime(const RtcRuntime&) = delete;
  RtcRuntime& operator=(const RtcRuntime&) = delete;
  ~RtcRuntime();

  rtc::Thread* network_thread() const { return network_thread_.get(); }
  rtc::Thread* worker_thread() const { return worker_thread_.get(); }
  rtc::Thread* signaling_thread() const { return signaling_thread_.get(); }
  const std::shared_ptr<RuntimeLifetimeProbe>& probe() const { return probe_; }

  // One wrapper per libwebrtc track while it lives.
  std::shared_ptr<MediaStreamTrack> get_or_create_media_stream_track(
      rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track);

  static void set_current(const std::shared_ptr<RuntimeLifetimeProbe>& probe);
  static std::shared_ptr<RuntimeLifetimeProbe> current();

 private:
  RtcRuntime();

  std::shared_ptr<RuntimeLifetimeProbe> probe_;
  std::unique_ptr<AudioPathThread> network_thread_;
  std::unique_ptr<AudioPathThread> worker_thread_;
  std::unique_ptr<AudioPathThread> signaling_thread_;
  std::mutex track_lock_;
  std::vector<std::weak_ptr<MediaStreamTrack>> track_wrappers_;
};

// Registers the calling thread with the multimedia scheduler; false when it stays at normal priority.
bool register_task_queue_thread_mmcss(const std::string& name, int32_t level);

inline constexpr char kAudioEncoderQueueName[] = "AudioEncoder";

// libwebrtc's default task queues; the audio encoder's queue asks for real-time scheduling.
class AudioPathTaskQueueFactory final : public webrtc::TaskQueueFactory {
 public:
  AudioPathTaskQueueFactory();
  std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> CreateTaskQueue(absl::string_view name,
                                                                                   Priority priority) const override;

 private:
  std::unique_ptr<webrtc::TaskQueueFactory> inner_;
};

class LogSink final : public rtc::LogSink {
 public:
  explicit LogSink(LogCallback callback);
  ~LogSink() override;
  void OnLogMessage(const std::string& message, rtc::LoggingSeverity severity) override;
  void OnLogMessage(const std::string& message) override;

 private:
  LogCallback callback_;
};

}  // namespace quorin::rtc_glue
