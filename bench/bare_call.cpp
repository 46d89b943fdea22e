// The bare baseline of one participant of a two-way Opus call with audio processing: libwebrtc
// alone, through none of our code. Each side is its own peer connection factory with libwebrtc's
// test device module (48 kHz mono, the 440 Hz test tone in, what it plays thrown away, 10 ms a
// wake) and libwebrtc's processing module with the stages and settings the native voice engine
// applies (echo canceller, noise suppression at its high level, adaptive digital gain, high-pass
// filter, processing up to 48 kHz), so that both directions pass through it as in the engine. The
// other participant runs in a process of its own, and each side publishes on one connection and
// hears on another, as the media room carries a call. Measured as bench_voice_call measures the
// engine; bench/voice-call.sh runs the two side by side.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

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
#include "api/make_ref_counted.h"
#include "api/peer_connection_interface.h"
#include "api/rtc_event_log/rtc_event_log_factory.h"
#include "api/stats/rtcstats_objects.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/transport/field_trial_based_config.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "media/engine/webrtc_media_engine.h"
#include "modules/audio_device/include/test_audio_device.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "rtc_base/logging.h"
#include "rtc_base/thread.h"

#include "bench/message_channel.h"
#include "bench/other_side.h"
#include "bench/process_usage.h"
#include "bench/tone_second.h"

namespace {

using namespace std::chrono_literals;

constexpr char kOtherSideFlag[] = "--other-side-of-bare-call";

// The processing the native voice engine applies to a call by default, on a bare module.
webrtc::AudioProcessing::Config engine_processing() {
  webrtc::AudioProcessing::Config config;
  config.pipeline.maximum_internal_processing_rate = 48000;
  config.echo_canceller.enabled = true;
  config.noise_suppression.enabled = true;
  config.noise_suppression.level = webrtc::AudioProcessing::Config::NoiseSuppression::kHigh;
  config.gain_controller1.enabled = false;
  config.gain_controller2.enabled = true;
  config.gain_controller2.adaptive_digital.enabled = true;
  config.gain_controller2.adaptive_digital.headroom_db = 5.0f;
  config.gain_controller2.adaptive_digital.max_gain_db = 50.0f;
  config.gain_controller2.adaptive_digital.initial_gain_db = 15.0f;
  config.gain_controller2.adaptive_digital.max_gain_change_db_per_second = 6.0f;
  config.gain_controller2.adaptive_digital.max_output_noise_level_dbfs = -50.0f;
  config.high_pass_filter.enabled = true;
  return config;
}

// The test tone, 10 ms at a time, at 48 kHz mono.
class ToneCapturer : public webrtc::TestAudioDeviceModule::Capturer {
 public:
  int SamplingFrequency() const override { return 48000; }
  int NumChannels() const override { return 1; }
  bool Capture(rtc::BufferT<int16_t>* buffer) override {
    buffer->SetData(second_.data() + offset_, 480);
    offset_ = (offset_ + 480) % second_.size();
    return true;
  }

 private:
  std::vector<int16_t> second_ = bench_tone::second_of_tone();
  size_t offset_ = 0;
};

// A value set once on one thread and waited for on another.
template <class T>
class Outcome {
 public:
  void set(T value) {
    std::lock_guard lock(lock_);
    value_ = std::move(value);
    changed_.notify_all();
  }
  std::optional<T> wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(lock_);
    changed_.wait_for(lock, limit, [&] { return value_.has_value(); });
    return std::move(value_);
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<T> value_;
};

class CreateObserver : public webrtc::CreateSessionDescriptionObserver {
 public:
  void OnSuccess(webrtc::SessionDescriptionInterface* description) override {
    outcome.set(std::unique_ptr<webrtc::SessionDescriptionInterface>(description));
  }
  void OnFailure(webrtc::RTCError) override { outcome.set(nullptr); }
  Outcome<std::unique_ptr<webrtc::SessionDescriptionInterface>> outcome;
};

class SetLocalObserver : public webrtc::SetLocalDescriptionObserverInterface {
 public:
  void OnSetLocalDescriptionComplete(webrtc::RTCError error) override { outcome.set(error.ok()); }
  Outcome<bool> outcome;
};

class SetRemoteObserver : public webrtc::SetRemoteDescriptionObserverInterface {
 public:
  void OnSetRemoteDescriptionComplete(webrtc::RTCError error) override { outcome.set(error.ok()); }
  Outcome<bool> outcome;
};

class StatsObserver : public webrtc::RTCStatsCollectorCallback {
 public:
  void OnStatsDelivered(const rtc::scoped_refptr<const webrtc::RTCStatsReport>& report) override {
    int64_t packets = 0;
    for (const auto* in : report->GetStatsOfType<webrtc::RTCInboundRTPStreamStats>()) {
      if (in->kind.is_defined() && *in->kind == "audio" && in->packets_received.is_defined())
        packets += *in->packets_received;
    }
    outcome.set(packets);
  }
  Outcome<int64_t> outcome;
};

// One connection and what it has told: its state and whether it has gathered its candidates.
class Connection : public webrtc::PeerConnectionObserver {
 public:
  void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState) override {}
  void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface>) override {}
  void OnIceCandidate(const webrtc::IceCandidateInterface*) override {}
  void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState state) override {
    if (state == webrtc::PeerConnectionInterface::kIceGatheringComplete) gathered.set(true);
  }
  void OnConnectionChange(webrtc::PeerConnectionInterface::PeerConnectionState state) override {
    connected = state == webrtc::PeerConnectionInterface::PeerConnectionState::kConnected;
  }

  rtc::scoped_refptr<webrtc::PeerConnectionInterface> pc;
  Outcome<bool> gathered;
  std::atomic<bool> connected{false};
};

// Sets the local description and answers it with its candidates, once gathered.
std::optional<std::string> local_description(Connection& connection, bool offer) {
  auto created = rtc::make_ref_counted<CreateObserver>();
  if (offer) {
    connection.pc->CreateOffer(created.get(), {});
  } else {
    connection.pc->CreateAnswer(created.get(), {});
  }
  auto description = created->outcome.wait(10s);
  if (!description || !*description) return std::nullopt;
  auto set = rtc::make_ref_counted<SetLocalObserver>();
  connection.pc->SetLocalDescription(std::move(*description), set);
  if (set->outcome.wait(10s) != true || !connection.gathered.wait(15s)) return std::nullopt;
  std::string text;
  if (!connection.pc->local_description()->ToString(&text)) return std::nullopt;
  return text;
}

bool set_remote(Connection& connection, webrtc::SdpType type, const std::string& text) {
  auto description = webrtc::CreateSessionDescription(type, text);
  if (!description) return false;
  auto set = rtc::make_ref_counted<SetRemoteObserver>();
  connection.pc->SetRemoteDescription(std::move(description), set);
  return set->outcome.wait(10s) == true;
}

bool offer_over(bench_channel::Channel& channel, Connection& offerer) {
  auto offer = local_description(offerer, true);
  if (!offer || !channel.send("offer", *offer)) return false;
  auto answer = channel.receive_kind("answer", 20s);
  return answer && set_remote(offerer, webrtc::SdpType::kAnswer, *answer);
}

bool answer_over(bench_channel::Channel& channel, Connection& answerer) {
  auto offer = channel.receive_kind("offer", 20s);
  if (!offer || !set_remote(answerer, webrtc::SdpType::kOffer, *offer)) return false;
  auto answer = local_description(answerer, false);
  return answer && channel.send("answer", *answer);
}

// One participant: its threads, factory, processing module and two connections, one publishing
// the device's microphone and one hearing the other participant.
class Participant {
 public:
  explicit Participant(bool first) : first_(first) {
    network_->SetName("network_thread", nullptr);
    worker_->SetName("worker_thread", nullptr);
    signaling_->SetName("signaling_thread", nullptr);
    network_->Start();
    worker_->Start();
    signaling_->Start();
    webrtc::PeerConnectionFactoryDependencies dependencies;
    dependencies.network_thread = network_.get();
    dependencies.worker_thread = worker_.get();
    dependencies.signaling_thread = signaling_.get();
    dependencies.task_queue_factory = webrtc::CreateDefaultTaskQueueFactory();
    dependencies.event_log_factory =
        std::make_unique<webrtc::RtcEventLogFactory>(dependencies.task_queue_factory.get());
    dependencies.call_factory = webrtc::CreateCallFactory();
    dependencies.trials = std::make_unique<webrtc::FieldTrialBasedConfig>();
    cricket::MediaEngineDependencies media;
    media.task_queue_factory = dependencies.task_queue_factory.get();
    media.adm = worker_->BlockingCall([&] {
      return webrtc::TestAudioDeviceModule::Create(media.task_queue_factory, std::make_unique<ToneCapturer>(),
                                                   webrtc::TestAudioDeviceModule::CreateDiscardRenderer(48000, 1));
    });
    media.audio_encoder_factory = webrtc::CreateAudioEncoderFactory<webrtc::AudioEncoderOpus, webrtc::AudioEncoderG722,
                                                                    webrtc::AudioEncoderG711>();
    media.audio_decoder_factory = webrtc::CreateAudioDecoderFactory<webrtc::AudioDecoderOpus, webrtc::AudioDecoderG722,
                                                                    webrtc::AudioDecoderG711>();
    processing_ = webrtc::AudioProcessingBuilder().SetConfig(engine_processing()).Create();
    media.audio_processing = processing_;
    media.video_encoder_factory = webrtc::CreateBuiltinVideoEncoderFactory();
    media.video_decoder_factory = webrtc::CreateBuiltinVideoDecoderFactory();
    media.trials = dependencies.trials.get();
    dependencies.media_engine = cricket::CreateMediaEngine(std::move(media));
    factory_ = webrtc::CreateModularPeerConnectionFactory(std::move(dependencies));

    for (auto* connection : {&publisher_, &listener_}) {
      webrtc::PeerConnectionInterface::RTCConfiguration configuration;
      configuration.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
      auto made = factory_->CreatePeerConnectionOrError(configuration, webrtc::PeerConnectionDependencies(connection));
      if (made.ok()) connection->pc = made.MoveValue();
    }
    // The engine's own processing stages, not the voice engine's defaults (which would add the
    // older gain controller): the options leave the module as configured.
    cricket::AudioOptions options;
    options.echo_cancellation = true;
    options.noise_suppression = true;
    options.highpass_filter = true;
    options.auto_gain_control = false;
    auto track = factory_->CreateAudioTrack("mic", factory_->CreateAudioSource(options).get());
    if (publisher_.pc) {
      webrtc::RtpTransceiverInit init;
      init.direction = webrtc::RtpTransceiverDirection::kSendOnly;
      init.stream_ids = {"v"};
      (void)publisher_.pc->AddTransceiver(track, init);
    }
  }
  ~Participant() {
    for (auto* connection : {&publisher_, &listener_}) {
      if (connection->pc) connection->pc->Close();
      connection->pc = nullptr;
    }
    factory_ = nullptr;
  }

  // Leg 0 carries the first participant's tone to the second, leg 1 the second's to the first.
  bool connect_over(bench_channel::Channel& channel) {
    if (!publisher_.pc || !listener_.pc) return false;
    const bool negotiated = first_ ? offer_over(channel, publisher_) && answer_over(channel, listener_)
                                   : answer_over(channel, listener_) && offer_over(channel, publisher_);
    if (!negotiated) return false;
    for (const auto deadline = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < deadline;) {
      if (publisher_.connected && listener_.connected) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  int64_t packets_heard() {
    auto stats = rtc::make_ref_counted<StatsObserver>();
    listener_.pc->GetStats(stats.get());
    return stats->outcome.wait(5s).value_or(0);
  }

  // Whether the module runs the engine's stages, as the voice engine left it.
  bool runs_engine_processing() const {
    const auto now = processing_->GetConfig();
    const auto wanted = engine_processing();
    return now.echo_canceller.enabled && now.noise_suppression.enabled &&
           now.noise_suppression.level == wanted.noise_suppression.level && !now.gain_controller1.enabled &&
           now.gain_controller2.enabled && now.gain_controller2.adaptive_digital.enabled &&
           now.high_pass_filter.enabled &&
           now.pipeline.maximum_internal_processing_rate == wanted.pipeline.maximum_internal_processing_rate;
  }
  std::string processing_config() const { return processing_->GetConfig().ToString(); }

 private:
  bool first_;
  std::unique_ptr<rtc::Thread> network_ = rtc::Thread::CreateWithSocketServer();
  std::unique_ptr<rtc::Thread> worker_ = rtc::Thread::Create();
  std::unique_ptr<rtc::Thread> signaling_ = rtc::Thread::Create();
  rtc::scoped_refptr<webrtc::AudioProcessing> processing_;
  rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory_;
  Connection publisher_, listener_;
};

// The other participant: connects and answers how much it has heard until the measuring side goes.
int run_other_side(int fd) {
  bench_channel::Channel channel(fd);
  Participant side(false);
  if (!side.connect_over(channel)) return 1;
  bench_other_side::answer_heard_until_gone(channel, [&] { return side.packets_heard(); });
  return 0;
}

void OneSideOfTwoWayBareProcessedCallCpuPerSecond(benchmark::State& state) {
  auto other = bench_other_side::OtherSide::start(kOtherSideFlag);
  if (!other) return state.SkipWithError("the other side did not start");
  auto& channel = other->channel();
  Participant side(true);
  if (!side.connect_over(channel)) return state.SkipWithError("did not connect");
  if (!side.runs_engine_processing()) {
    std::fprintf(stderr, "processing: %s\n", side.processing_config().c_str());
    return state.SkipWithError("the voice engine changed the processing's stages");
  }
  bench_usage::measure_call(
      state, 2, [&](size_t n) { return n == 0 ? side.packets_heard() : bench_other_side::heard_there(channel); });
}
BENCHMARK(OneSideOfTwoWayBareProcessedCallCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  // libwebrtc writes its info lines to stderr unless told otherwise; the engine formats none.
  rtc::LogMessage::LogToDebug(rtc::LS_NONE);
  if (argc == 3 && std::string_view(argv[1]) == kOtherSideFlag) return run_other_side(std::stoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
