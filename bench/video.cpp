// Pre-encoded screen video: the process CPU per second of a 1080p30 stream at 2.5 Mbit/s on a
// loopback pair whose receiver takes the frames without decoding them, so that the figure is the
// publisher's. Three ways of sending the same pictures, taken in turns within one run:
//   "openh264"     the decoded pictures fed to a plain source, libwebrtc's OpenH264 encoding them;
//   "passthrough"  the same pictures encoded once beforehand, their units through the pre-encoded
//                  source and the pass-through encoder;
//   "trailer"      the pass-through with the packet trailer on, each unit with its metadata.
// Goals: passthrough/openh264 ≤ 0.25 and trailer/passthrough ≤ 1.05 (counters of those names).
#include <benchmark/benchmark.h>

#include <map>
#include <thread>
#include <vector>

#include "api/make_ref_counted.h"
#include "api/media_stream_interface.h"
#include "media/base/adapted_video_track_source.h"
#include "rtc_base/time_utils.h"
#include "rtc_binding/packet_trailer.h"
#include "rtc_binding/rtp_transceiver.h"
#include "rtc_binding/video_source.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/peer_connection.h"
#include "rtc_glue/src/peer_connection_factory.h"
#include "rtc_glue/src/rtp.h"

#include "bench/process_usage.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/rtc_glue/h264_publisher.h"

namespace {

using namespace rtc_test;
namespace rb = quorin::rtc_binding;
namespace pc = quorin::rtc_binding::peer_connection;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint32_t kBitrate = 2'500'000;
constexpr int kLoop = 30;  // one second of pictures, sent over and over

enum class Path { openh264, passthrough, trailer };
const char* path_name(Path path) {
  return path == Path::openh264 ? "openh264" : path == Path::passthrough ? "passthrough" : "trailer";
}

// The same second of pictures, raw and encoded once (a key unit first).
struct Stream {
  std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> pictures;
  std::vector<rtc_glue_test::H264Publisher::Unit> units;
  Stream() {
    rtc_glue_test::H264Publisher encoder(kWidth, kHeight, kBitrate);
    for (int i = 0; i < kLoop; ++i) {
      pictures.push_back(encoder.picture());
      if (auto unit = encoder.encode(pictures.back(), i == 0)) units.push_back(std::move(*unit));
    }
  }
};

// A plain source the raw pictures are pushed into.
class RawSource : public rtc::AdaptedVideoTrackSource {
 public:
  void push(const rtc::scoped_refptr<webrtc::I420Buffer>& picture) {
    OnFrame(webrtc::VideoFrame::Builder()
                .set_video_frame_buffer(picture)
                .set_rotation(webrtc::kVideoRotation_0)
                .set_timestamp_us(rtc::TimeMicros())
                .build());
  }
  SourceState state() const override { return kLive; }
  bool remote() const override { return false; }
  bool is_screencast() const override { return true; }
  absl::optional<bool> needs_denoising() const override { return false; }
};

// Where the receiver's frames end: counted, never decoded.
class FrameCounter : public webrtc::FrameTransformerInterface {
 public:
  void Transform(std::unique_ptr<webrtc::TransformableFrameInterface>) override { ++frames; }
  void RegisterTransformedFrameCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback>) override {}
  void RegisterTransformedFrameSinkCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback>, uint32_t) override {}
  void UnregisterTransformedFrameCallback() override {}
  void UnregisterTransformedFrameSinkCallback(uint32_t) override {}
  std::atomic<int64_t> frames{0};
};

std::vector<rb::RtpCodecCapability> h264(const rb::PeerConnectionFactory& factory) {
  for (auto& codec : factory_ops::rtp_capabilities(factory, rb::MediaType::Video).codecs) {
    if (codec.mime_type == "video/H264" && codec.sdp_fmtp_line &&
        codec.sdp_fmtp_line->find("packetization-mode=1") != std::string::npos) {
      return {codec};
    }
  }
  return {};
}

// One stream sent one way, measured over one-second windows after it has settled; the median
// CPU seconds per second, or none when frames did not flow at 20 a second or more.
std::optional<double> measure(rb::PeerConnectionFactory& factory, const Stream& stream, Path path) {
  Peer offerer, answerer;
  offerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
  answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
  record_events(offerer);
  record_events(answerer);

  rb::VideoSource encoded;
  rtc::scoped_refptr<RawSource> raw;
  rb::RtcVideoTrack track;
  if (path == Path::openh264) {
    raw = rtc::make_ref_counted<RawSource>();
    track.handle = std::make_shared<quorin::rtc_glue::VideoTrack>(
        factory.handle->runtime(), factory.handle->peer_factory()->CreateVideoTrack("raw", raw.get()));
  } else {
    encoded = rb::video_source::new_video_track_source({kWidth, kHeight});
    track = factory_ops::create_video_track(factory, "screen", encoded);
  }
  rb::RtpEncodingParameters encoding;
  encoding.max_bitrate = kBitrate;
  encoding.max_framerate = 30;
  auto transceiver = pc::add_transceiver(offerer.pc, rb::RtcMediaTrack{track},
                                         {rb::RtpTransceiverDirection::SendOnly, {"s"}, {encoding}});
  if (!transceiver || !rb::rtp_transceiver::set_codec_preferences(*transceiver, h264(factory))) return std::nullopt;
  auto sender = rb::rtp_transceiver::sender(*transceiver);
  rb::rtp_sender::set_video_encoder_backend(
      sender, path == Path::openh264 ? rb::VideoEncoderBackend::Software : rb::VideoEncoderBackend::Preencoded);
  if (path == Path::trailer) {
    rb::video_source::set_packet_trailer_handler(
        encoded, rb::packet_trailer::new_packet_trailer_handler_for_sender(factory, sender));
  }
  // The estimate starts and stays at the stream's rate, so that OpenH264 encodes the full stream
  // from the first second as the pass-through sends it.
  webrtc::BitrateSettings rate;
  rate.min_bitrate_bps = rate.start_bitrate_bps = rate.max_bitrate_bps = kBitrate;
  if (!offerer.pc.handle->peer_connection()->SetBitrate(rate).ok()) return std::nullopt;
  if (!negotiate(offerer, answerer) || !answerer.tracks.wait_count(1)) return std::nullopt;
  auto counter = rtc::make_ref_counted<FrameCounter>();
  answerer.tracks.items().front().receiver.handle->object->SetDepacketizerToDecoderFrameTransformer(counter);

  std::jthread feeder([&](std::stop_token stop) {
    size_t next_unit = 0;
    uint32_t frame_id = 0;
    auto due = std::chrono::steady_clock::now();
    for (int n = 0; !stop.stop_requested(); ++n) {
      if (path == Path::openh264) {
        raw->push(stream.pictures[n % kLoop]);
      } else {
        // A requested key frame restarts the loop at its key unit.
        if (rb::video_source::take_keyframe_request(encoded)) next_unit = 0;
        const auto& unit = stream.units[next_unit];
        next_unit = (next_unit + 1) % stream.units.size();
        std::optional<rb::FrameMetadata> metadata;
        ++frame_id;
        if (path == Path::trailer) metadata = rb::FrameMetadata{rtc::TimeMicros(), frame_id, std::nullopt};
        rb::video_source::capture_frame(
            encoded, {metadata, unit.bytes, 0, kWidth, kHeight, !unit.key, rb::EncodedVideoCodec::H264});
        (void)rb::video_source::take_rate_update(encoded);
      }
      due += std::chrono::microseconds(33'333);
      std::this_thread::sleep_until(due);
    }
  });
  std::this_thread::sleep_for(3s);
  std::vector<double> windows;
  const int64_t frames_before = counter->frames.load();
  auto begin = bench_usage::sample_now();
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(1s);
    const auto end = bench_usage::sample_now();
    windows.push_back(bench_usage::between(begin, end).cpu_s_per_s);
    begin = end;
  }
  const int64_t frames = counter->frames.load() - frames_before;
  feeder.request_stop();
  feeder.join();
  if (path == Path::trailer) rb::video_source::clear_packet_trailer_handler(encoded);
  if (frames < 5 * 20) return std::nullopt;
  return bench_usage::median(windows);
}

void PreencodedVideoCpuPerSecond(benchmark::State& state) {
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  const Stream stream;
  if (stream.units.size() != kLoop) return state.SkipWithError("the pictures did not encode");
  std::map<Path, std::vector<double>> figures;
  for (auto _ : state) {
    for (const Path path : {Path::openh264, Path::passthrough, Path::trailer}) {
      const auto cpu = measure(factory, stream, path);
      if (!cpu) return state.SkipWithError((std::string(path_name(path)) + ": the frames did not flow").c_str());
      figures[path].push_back(*cpu);
    }
  }
  std::map<Path, double> median;
  for (auto& [path, values] : figures) {
    median[path] = bench_usage::median(values);
    state.counters[std::string("cpu_s_per_s ") + path_name(path)] = median[path];
  }
  state.counters["passthrough/openh264"] = median[Path::passthrough] / median[Path::openh264];
  state.counters["trailer/openh264"] = median[Path::trailer] / median[Path::openh264];
  state.counters["trailer/passthrough"] = median[Path::trailer] / median[Path::passthrough];
  state.counters["load"] = bench_usage::load_average();
}
BENCHMARK(PreencodedVideoCpuPerSecond)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
