// The factory: libwebrtc's peer connection factory assembled over the runtime's threads, the two
// field-trial switches, the task-queue factory and the built-in media pieces.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/field_trials_view.h"
#include "api/task_queue/task_queue_factory.h"
#include "api/peer_connection_interface.h"
#include "modules/audio_device/include/audio_device.h"
#include "rtc_glue/src/callbacks.h"

namespace quorin::rtc_glue {

class RtcRuntime;
class AdmProxy;
class AudioDeviceController;

class ZeroPlayoutDelayFieldTrials final : public webrtc::FieldTrialsView {
 public:
  std::string Lookup(absl::string_view key) const override;
};

class EnableWarpFieldTrials final : public webrtc::FieldTrialsView {
 public:
  std::string Lookup(absl::string_view key) const override;
};

// RTP packets are paced and handed to the network from the worker thread rather than from two
// task queues of their own per connection, which saves two thread hops for every packet.
class PacketsOnWorkerFieldTrials final : public webrtc::FieldTrialsView {
 public:
  std::string Lookup(absl::string_view key) const override;
};

// Asks its members in order; the first non-empty answer wins.
class CompositeFieldTrials final : public webrtc::FieldTrialsView {
 public:
  explicit CompositeFieldTrials(std::vector<std::unique_ptr<webrtc::FieldTrialsView>> members)
      : members_(std::move(members)) {}
  std::string Lookup(absl::string_view key) const override;

 private:
  std::vector<std::unique_ptr<webrtc::FieldTrialsView>> members_;
};

// The field trials for the two switches; null when both are off (libwebrtc's defaults apply).
std::unique_ptr<webrtc::FieldTrialsView> build_field_trials(bool zero_playout_delay, bool warp);

// What the factory runs with: the two switches first, then packets sent from the worker thread.
std::unique_ptr<webrtc::FieldTrialsView> build_factory_field_trials(bool zero_playout_delay, bool warp);

class PeerConnectionFactory {
 public:
  PeerConnectionFactory(std::shared_ptr<RtcRuntime> runtime, bool zero_playout_delay, bool warp);
  ~PeerConnectionFactory();
  PeerConnectionFactory(const PeerConnectionFactory&) = delete;
  PeerConnectionFactory& operator=(const PeerConnectionFactory&) = delete;

  const std::shared_ptr<RtcRuntime>& runtime() const { return rtc_runtime_; }
  const rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface>& peer_factory() const { return peer_factory_; }
  const std::shared_ptr<AudioDeviceController>& audio_device_controller() const { return controller_; }

 private:
  std::shared_ptr<RtcRuntime> rtc_runtime_;
  std::unique_ptr<webrtc::TaskQueueFactory> device_queues_;
  rtc::scoped_refptr<AdmProxy> adm_;
  std::shared_ptr<AudioDeviceController> controller_;
  rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> peer_factory_;
};

}  // namespace quorin::rtc_glue
