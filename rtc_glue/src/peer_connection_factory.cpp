/*
 * Assembles libwebrtc's peer connection factory and offers the binding layer functions that create
 * connections, tracks and capability lists from it. The constructor takes threads from the shared
 * runtime, picks the field trials, creates the audio device module on the worker thread, builds
 * the media engine around it and hands everything to libwebrtc. The dependencies refer to one
 * another by raw pointer, so the order of assembly matters, and the destructor releases things in
 * a fixed order too. The functions at the end reach libwebrtc through peer_factory() and wrap
 * tracks through the runtime.
 */
#include "rtc_glue/src/peer_connection_factory.h"

#include <stdexcept>

#include "api/audio_codecs/audio_decoder_factory_template.h"
#include "api/audio_codecs/audio_encoder_factory_template.h"
#include "api/audio_codecs/g711/audio_decoder_g711.h"
#include "api/audio_codecs/g711/audio_encoder_g711.h"
#include "api/audio_codecs/g722/audio_decoder_g722.h"
#include "api/audio_codecs/g722/audio_encoder_g722.h"
#include "api/audio_codecs/opus/audio_decoder_opus.h"
#include "api/audio_codecs/opus/audio_encoder_opus.h"
#include "api/call/call_factory_interface.h"
#include "api/create_peerconnection_factory.h"
#include "api/rtc_event_log/rtc_event_log_factory.h"
#include "media/engine/webrtc_media_engine.h"
#include "modules/audio_mixer/audio_mixer_impl.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "rtc_base/logging.h"
#include "rtc_glue/src/adm_proxy.h"
#include "rtc_glue/src/audio_path.h"
#include "rtc_glue/src/audio_processing.h"
#include "rtc_glue/src/audio_source.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/gain_mixer.h"
#include "rtc_glue/src/jsep.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/peer_connection.h"
#include "rtc_glue/src/rtp_parameters.h"
#include "rtc_glue/src/video_decoder_factory.h"
#include "rtc_glue/src/video_encoder_factory.h"
#include "rtc_glue/src/video_source.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {

// Both bounds are 0 ms, which leaves the playout delay no room to grow. A key this class does not
// know gets an empty answer, which lets CompositeFieldTrials go on to its next member.
std::string ZeroPlayoutDelayFieldTrials::Lookup(absl::string_view key) const {
  return key == "WebRTC-ForcePlayoutDelay" ? "min_ms:0,max_ms:0" : "";
}

std::string EnableWarpFieldTrials::Lookup(absl::string_view key) const {
  return key == "WebRTC-IceHandshakeDtls" ? "Enabled" : "";
}

std::string PacketsOnWorkerFieldTrials::Lookup(absl::string_view key) const {
  return key == "WebRTC-SendPacketsOnWorkerThread" ? "Enabled" : "";
}

// With both switches on, a lookup of WebRTC-IceHandshakeDtls gets an empty answer from the
// playout-delay member and then "Enabled" from the warp member. The member classes here answer to
// different keys, so their order would matter only if two came to share one. Members are called
// without a null test, so none may be null.
std::string CompositeFieldTrials::Lookup(absl::string_view key) const {
  for (const auto& member : members_) {
    if (std::string answer = member->Lookup(key); !answer.empty()) return answer;
  }
  return "";
}

std::unique_ptr<::webrtc::FieldTrialsView> build_field_trials(bool zero_playout_delay, bool warp) {
  std::vector<std::unique_ptr<::webrtc::FieldTrialsView>> members;
  if (zero_playout_delay) members.push_back(std::make_unique<ZeroPlayoutDelayFieldTrials>());
  if (warp) members.push_back(std::make_unique<EnableWarpFieldTrials>());
  if (members.empty()) return nullptr;
  return std::make_unique<CompositeFieldTrials>(std::move(members));
}

// Unlike build_field_trials this never returns null, because the worker-thread trial is added
// unconditionally. When a switch is on, the result is a composite inside a composite, and a lookup
// passes through the inner one first. When both are off, the null is not pushed, which keeps the
// member list free of null pointers.
std::unique_ptr<::webrtc::FieldTrialsView> build_factory_field_trials(bool zero_playout_delay, bool warp) {
  std::vector<std::unique_ptr<::webrtc::FieldTrialsView>> members;
  if (auto switches = build_field_trials(zero_playout_delay, warp)) members.push_back(std::move(switches));
  members.push_back(std::make_unique<PacketsOnWorkerFieldTrials>());
  return std::make_unique<CompositeFieldTrials>(std::move(members));
}

// The runtime parameter is moved from in the initialiser list, so the body has to use
// rtc_runtime_. There are two task-queue factories: device_queues_ stays with this object for the
// audio device, while the one in dependencies passes to libwebrtc.
PeerConnectionFactory::PeerConnectionFactory(std::shared_ptr<RtcRuntime> runtime, bool zero_playout_delay, bool warp)
    : rtc_runtime_(std::move(runtime)), device_queues_(std::make_unique<AudioPathTaskQueueFactory>()) {
  ::webrtc::PeerConnectionFactoryDependencies dependencies;
  // The threads and the socket server are lent as raw pointers, so the runtime must outlive the
  // libwebrtc factory built on them.
  dependencies.network_thread = rtc_runtime_->network_thread();
  dependencies.worker_thread = rtc_runtime_->worker_thread();
  dependencies.signaling_thread = rtc_runtime_->signaling_thread();
  dependencies.socket_factory = rtc_runtime_->network_thread()->socketserver();
  dependencies.task_queue_factory = std::make_unique<AudioPathTaskQueueFactory>();
  // The event log factory is given a raw pointer. It stays good after dependencies is moved, since
  // moving a unique_ptr transfers ownership without relocating the object.
  dependencies.event_log_factory =
      std::make_unique<::webrtc::RtcEventLogFactory>(dependencies.task_queue_factory.get());
  dependencies.call_factory = ::webrtc::CreateCallFactory();
  dependencies.trials = build_factory_field_trials(zero_playout_delay, warp);
  if (zero_playout_delay) {
    RTC_LOG(LS_INFO) << "WebRTC zero playout delay enabled with field trial: "
                     << "WebRTC-ForcePlayoutDelay/min_ms:0,max_ms:0/";
  }
  // The switch covers only the DTLS-in-ICE half, through the trial set above; the SCTP half is
  // chosen for each connection in its RtcConfiguration.
  if (warp) {
    RTC_LOG(LS_INFO) << "WebRTC WARP: SPED enabled via field trial WebRTC-IceHandshakeDtls/"
                        "Enabled/ (SNAP via RtcConfiguration.enable_sctp_snap)";
  }

  // The device module is created on the worker thread, the same thread on which the destructor
  // drops it. BlockingCall returns only once the lambda has finished, so capturing by reference is
  // sound.
  adm_ = rtc_runtime_->worker_thread()->BlockingCall([&] {
    return rtc::make_ref_counted<AdmProxy>(device_queues_.get(), rtc_runtime_->worker_thread(), rtc_runtime_->probe(),
                                           create_platform_audio_device);
  });
  controller_ = std::make_shared<AudioDeviceController>(rtc_runtime_, adm_);

  cricket::MediaEngineDependencies media;
  // This pointer and media.trials below are borrowed from dependencies, so both must be read
  // before dependencies is moved into the factory call; after that the unique_ptrs are empty.
  media.task_queue_factory = dependencies.task_queue_factory.get();
  media.adm = adm_;
  // Opus first: the order of the factory is the order of the offer.
  media.audio_encoder_factory =
      ::webrtc::CreateAudioEncoderFactory<::webrtc::AudioEncoderOpus, ::webrtc::AudioEncoderG722,
                                          ::webrtc::AudioEncoderG711>();
  media.audio_decoder_factory =
      ::webrtc::CreateAudioDecoderFactory<::webrtc::AudioDecoderOpus, ::webrtc::AudioDecoderG722,
                                          ::webrtc::AudioDecoderG711>();
  // One RenderActivity is shared by the audio processing and the mixer, so both work with the same
  // state. Giving each its own would cut that link.
  auto render_activity = std::make_shared<RenderActivity>(rtc_runtime_->probe());
  media.audio_processing = build_audio_processing(render_activity, AudioPath::process());
  media.audio_mixer =
      rtc::make_ref_counted<GainMixer>(::webrtc::AudioMixerImpl::Create(), render_activity, AudioPath::process());
  media.video_encoder_factory = std::make_unique<VideoEncoderFactory>();
  media.video_decoder_factory = std::make_unique<VideoDecoderFactory>();
  media.trials = dependencies.trials.get();
  dependencies.media_engine = cricket::CreateMediaEngine(std::move(media));

  // A refusal does not throw: the object is still constructed, with peer_factory() returning null,
  // and create_peer_connection tests for that.
  peer_factory_ = ::webrtc::CreateModularPeerConnectionFactory(std::move(dependencies));
  if (!peer_factory_) RTC_LOG_ERR(LS_ERROR) << "Failed to create PeerConnectionFactory";
}

// The order matters. The libwebrtc factory uses the device module and the threads, so its
// reference goes first, followed by the controller, which was built on the same module. The
// module's reference is then dropped on the worker thread, which needs the runtime still alive, so
// the runtime goes last. Each step gives up only this object's share; a PeerConnection holds its
// own references to the factory and the runtime.
PeerConnectionFactory::~PeerConnectionFactory() {
  RTC_LOG(LS_VERBOSE) << "PeerConnectionFactory::~PeerConnectionFactory()";
  peer_factory_ = nullptr;
  controller_.reset();
  rtc_runtime_->worker_thread()->BlockingCall([&] { adm_ = nullptr; });
  rtc_runtime_.reset();
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::peer_connection_factory::ffi {

// Returns an object even when libwebrtc refused to build the inner factory; that failure first
// surfaces as an error from create_peer_connection.
std::shared_ptr<rtc_glue::PeerConnectionFactory> create_peer_connection_factory(bool zero_playout_delay,
                                                                                bool enable_warp) {
  return std::make_shared<rtc_glue::PeerConnectionFactory>(rtc_glue::RtcRuntime::create(), zero_playout_delay,
                                                           enable_warp);
}

// Failure leaves the lambda as an exception whose text is a serialised RtcError. The observer has
// been moved into pc by then, so it is destroyed with pc during unwinding and the caller does not
// get it back.
Fallible<std::shared_ptr<rtc_glue::PeerConnection>> create_peer_connection(
    rtc_glue::PeerConnectionFactory& factory, rtc_glue::RtcConfiguration configuration,
    rtc_glue::PeerConnectionObserverWrapper observer) {
  return rtc_glue::guarded([&] {
    auto pc =
        std::make_shared<rtc_glue::PeerConnection>(factory.runtime(), factory.peer_factory(), std::move(observer));
    // The null test comes first, so initialize is not reached without a factory. Both causes yield
    // the same INTERNAL_ERROR and message; a caller cannot tell them apart.
    if (!factory.peer_factory() || !pc->initialize(rtc_glue::to_webrtc(configuration))) {
      rtc_glue::RtcError error;
      error.error_type = static_cast<int32_t>(::webrtc::RTCErrorType::INTERNAL_ERROR);
      error.message = "failed to initialize pc";
      throw std::runtime_error(rtc_glue::rtc_error_text(error));
    }
    return pc;
  });
}

// The runtime hands back the base track type. The downcast has no runtime check and holds only
// because the track was made by CreateAudioTrack just before. The libwebrtc track takes its own
// reference to the source, so the raw pointer is needed only for the call.
std::shared_ptr<rtc_glue::AudioTrack> create_audio_track(rtc_glue::PeerConnectionFactory& factory, std::string label,
                                                         std::shared_ptr<rtc_glue::AudioTrackSource> source) {
  auto track = factory.peer_factory()->CreateAudioTrack(label, source->source().get());
  return std::static_pointer_cast<rtc_glue::AudioTrack>(factory.runtime()->get_or_create_media_stream_track(track));
}

std::shared_ptr<rtc_glue::VideoTrack> create_video_track(rtc_glue::PeerConnectionFactory& factory, std::string label,
                                                         std::shared_ptr<rtc_glue::VideoTrackSource> source) {
  auto track = factory.peer_factory()->CreateVideoTrack(label, source->source().get());
  return std::static_pointer_cast<rtc_glue::VideoTrack>(factory.runtime()->get_or_create_media_stream_track(track));
}

// Despite the name, the result is a track, wrapped as the base type. Its source is created here
// with echo cancellation, gain control and noise suppression requested, and lives on through the
// track's reference once the local one is gone. Returns null when the source cannot be created.
std::shared_ptr<rtc_glue::MediaStreamTrack> create_device_audio_source(rtc_glue::PeerConnectionFactory& factory,
                                                                       std::string label) {
  cricket::AudioOptions options;
  options.echo_cancellation = true;
  options.auto_gain_control = true;
  options.noise_suppression = true;
  auto source = factory.peer_factory()->CreateAudioSource(options);
  if (!source) {
    RTC_LOG(LS_ERROR) << "Failed to create device audio source";
    return nullptr;
  }
  auto track = factory.peer_factory()->CreateAudioTrack(label, source.get());
  return factory.runtime()->get_or_create_media_stream_track(track);
}

// kind is cast without a range check, so it must be a cricket::MediaType value: 0 for audio, 1 for
// video. The answer covers what can be sent, not what can be received.
rtc_glue::RtpCapabilities rtp_capabilities(rtc_glue::PeerConnectionFactory& factory, int32_t kind) {
  return rtc_glue::from_webrtc(factory.peer_factory()->GetRtpSenderCapabilities(static_cast<cricket::MediaType>(kind)));
}

// The shared_ptr is copied out, so the controller may outlive the factory object.
std::shared_ptr<rtc_glue::AudioDeviceController> audio_device_controller(rtc_glue::PeerConnectionFactory& factory) {
  return factory.audio_device_controller();
}

}  // namespace quorin::rtc_bridge::peer_connection_factory::ffi
