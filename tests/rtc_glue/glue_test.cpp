// Glue pieces over libwebrtc: field trials, parse-error text, record conversions, the audio
// source's queue, the encoder selector, the runtime's track map, lifetime probe and thread names.
#include <pthread.h>
#include <sched.h>

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/rt_sched/rt_sched.h"
#include "rtc_base/event.h"
#include "rtc_glue/src/audio_source.h"
#include "rtc_glue/src/data_channel.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/jsep.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/peer_connection_factory.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/rtp_parameters.h"
#include "rtc_glue/src/webrtc.h"

namespace {

using namespace std::chrono_literals;

// With both switches off there is no trials object at all, so a caller must test for null before
// any lookup. Lookup takes the whole key: the one with a trailing slash must not find the entry it
// resembles.
TEST(FieldTrials, TheTwoSwitchesAnswerTheirKeysInOrder) {
  EXPECT_EQ(quorin::rtc_glue::build_field_trials(false, false), nullptr);
  auto both = quorin::rtc_glue::build_field_trials(true, true);
  EXPECT_EQ(both->Lookup("WebRTC-ForcePlayoutDelay"), "min_ms:0,max_ms:0");
  EXPECT_EQ(both->Lookup("WebRTC-IceHandshakeDtls"), "Enabled");
  EXPECT_EQ(both->Lookup("WebRTC-ForcePlayoutDelay/"), "");
  EXPECT_EQ(both->Lookup("WebRTC-Other"), "");
  // Only the second switch is on here, so this asks for the key of the one left off. Each switch
  // must bring in its own key and not the other's.
  EXPECT_EQ(quorin::rtc_glue::build_field_trials(false, true)->Lookup("WebRTC-ForcePlayoutDelay"), "");
}

// Unlike build_field_trials, this builder must return an object even with both switches off,
// because the worker-thread key has to be there in either case. The loop dereferences the result
// without a null check for that reason.
TEST(FieldTrials, TheFactorySendsPacketsFromTheWorkerWhateverTheSwitches) {
  for (const bool on : {false, true}) {
    auto trials = quorin::rtc_glue::build_factory_field_trials(on, on);
    EXPECT_EQ(trials->Lookup("WebRTC-SendPacketsOnWorkerThread"), "Enabled");
    EXPECT_EQ(trials->Lookup("WebRTC-ForcePlayoutDelay"), on ? "min_ms:0,max_ms:0" : "");
    EXPECT_EQ(trials->Lookup("WebRTC-IceHandshakeDtls"), on ? "Enabled" : "");
    EXPECT_EQ(trials->Lookup("WebRTC-SendPacketsOnWorkerThread/"), "");
  }
}

// The layout is eight hex digits, the line, then the description. For a line of 300 characters the
// digits read 0000012c, the line fills positions 8 to 307, and "why" starts at 308. The length
// lets a reader split the two texts whatever characters they contain.
TEST(SdpParseErrorText, CarriesTheLineLengthInEightHexDigits) {
  webrtc::SdpParseError error;
  error.line = std::string(300, 'x');
  error.description = "why";
  const auto text = quorin::rtc_glue::sdp_parse_error_text(error);
  EXPECT_EQ(text.substr(0, 8), "0000012c");
  EXPECT_EQ(text.substr(308), "why");
  // An empty line still gets its eight digits, so the description then starts at position 8.
  error.line.clear();
  EXPECT_EQ(quorin::rtc_glue::sdp_parse_error_text(error), "00000000why");
  auto failed = quorin::rtc_bridge::jsep::ffi::create_session_description(0, "v=0\r\nbogus\r\n");
  ASSERT_FALSE(failed);
  const auto length = std::stoul(failed.error().substr(0, 8), nullptr, 16);
  // std::stoul also accepts a sign, leading blanks, a 0x prefix or fewer digits, so the conversion
  // above does not prove the format. This check does: eight lowercase hex digits and nothing else.
  EXPECT_EQ(failed.error().substr(0, 8).find_first_not_of("0123456789abcdef"), std::string::npos);
  // Strictly greater, because a description must follow the prefix and the line.
  EXPECT_GT(failed.error().size(), 8 + length);
  EXPECT_TRUE(quorin::rtc_bridge::jsep::ffi::create_session_description(3, ""));
}

TEST(RtpConversions, FlagsMapsAndStringsFollowTheRecord) {
  quorin::rtc_glue::RtpParameters record;
  // The explicit length of 7 keeps the NUL inside the string: two characters, the NUL, then four
  // more. Without it the constructor would stop at "tx" and the check on the converted id would
  // prove nothing.
  record.transaction_id = std::string("tx\0tail", 7);
  record.rtcp.mux = false;
  quorin::rtc_glue::RtpCodecParameters codec;
  codec.name = "H264";
  codec.kind = 1;
  codec.payload_type = 102;
  // The record holds a list and may repeat a key, while the converted parameters are a map. The
  // first entry wins, so 42e01f is kept and 640c1f is dropped.
  codec.parameters = {{"profile-level-id", "42e01f"}, {"profile-level-id", "640c1f"}};
  record.codecs.push_back(codec);
  quorin::rtc_glue::RtpEncodingParameters encoding;
  encoding.rid = std::string("r\0x", 3);
  record.encodings.push_back(encoding);
  const auto converted = quorin::rtc_glue::to_webrtc(record);
  EXPECT_EQ(converted.transaction_id, "tx");
  EXPECT_FALSE(converted.rtcp.mux);
  EXPECT_EQ(converted.codecs[0].parameters.at("profile-level-id"), "42e01f");
  // A bitrate nobody set must arrive as absent, since a zero would be a real limit.
  EXPECT_FALSE(converted.encodings[0].max_bitrate_bps.has_value());
  EXPECT_EQ(converted.encodings[0].rid, "r");
  const auto back = quorin::rtc_glue::from_webrtc(converted);
  // The record gave only a name and kind 1; the MIME type on the way back is put together from the
  // kind and the name.
  EXPECT_EQ(back.codecs[0].mime_type, "video/H264");
  EXPECT_FALSE(back.degradation_preference.has_value());

  webrtc::RtpCodecCapability opus;
  opus.name = "opus";
  opus.kind = cricket::MEDIA_TYPE_AUDIO;
  opus.clock_rate = 48000;
  EXPECT_EQ(quorin::rtc_glue::from_webrtc(opus).mime_type, "audio/opus");
  EXPECT_FALSE(quorin::rtc_glue::from_webrtc(opus).channels.has_value());

  quorin::rtc_glue::DataChannelInit init;
  init.negotiated = true;
  init.id = 5;
  init.has_priority = true;
  init.priority = 2;
  const auto channel_init = quorin::rtc_glue::to_webrtc(init);
  EXPECT_TRUE(channel_init.negotiated);
  EXPECT_EQ(channel_init.id, 5);
  EXPECT_FALSE(channel_init.reliable);
  // Fields the record leaves alone must stay absent. A maxRetransmits of 0 would mean that a lost
  // message is never sent again.
  EXPECT_FALSE(channel_init.maxRetransmits.has_value());
  EXPECT_EQ(channel_init.priority, webrtc::Priority::kMedium);
}

// The fields are atomic because a queued source delivers while the test thread reads them. The
// count goes up last, so a reader that sees a new count also sees a format at least as recent as
// that delivery.
class CountingSink : public webrtc::AudioTrackSinkInterface {
 public:
  void OnData(const void*, int bits, int rate, size_t channels, size_t frames) override {
    last_rate = rate;
    last_channels = channels;
    last_frames = frames;
    EXPECT_EQ(bits, 16);
    ++deliveries;
  }
  std::atomic<int> deliveries{0};
  std::atomic<int> last_rate{0};
  std::atomic<size_t> last_channels{0}, last_frames{0};
};

// The callback is a plain function and gets a null context in these tests, so its count lives at
// file scope. Each test that reads it must first set it to zero.
int completions = 0;
void count_completion(void*) noexcept { ++completions; }

// A queue length of 0 selects direct mode, where capture_frame calls the sinks before it returns.
// The format comes from the call and not from the source: 882 samples over 2 channels are 441
// frames at 44100 Hz, though the source was made for 48000.
TEST(AudioTrackSource, DirectModeDeliversAtOnceWithTheCallsFormat) {
  auto source = quorin::rtc_bridge::audio_source::ffi::new_audio_track_source(false, false, false, 48000, 2, 0);
  CountingSink sink;
  source->source()->AddSink(&sink);
  source->source()->AddSink(&sink);
  const std::vector<int16_t> frame(882);
  completions = 0;
  EXPECT_TRUE(quorin::rtc_bridge::audio_track::ffi::capture_frame(*source, frame.data(), frame.size(), 44100, 2, 441,
                                                                  nullptr, count_completion));
  EXPECT_EQ(sink.deliveries, 2);  // one sink added twice hears it twice
  EXPECT_EQ(sink.last_rate, 44100);
  EXPECT_EQ(sink.last_frames, 441u);
  // Direct mode accepts the frame but does not call the completion, so a producer must not wait
  // for one here.
  EXPECT_EQ(completions, 0);
  // One removal drops both registrations of the sink: the next frame leaves the count at 2.
  source->source()->RemoveSink(&sink);
  quorin::rtc_bridge::audio_track::ffi::capture_frame(*source, frame.data(), frame.size(), 44100, 2, 441, nullptr,
                                                      nullptr);
  EXPECT_EQ(sink.deliveries, 2);
}

// At 48000 Hz mono, 100 ms are 4800 samples and the hard limit is 9600. Up to 4800 a push
// completes at once; beyond that its completion is held back, which is what slows the producer
// down. Unusable settings, such as zero channels, give a null source.
TEST(AudioTrackSource, QueueHoldsTwiceItsLengthAndPacesTheProducer) {
  EXPECT_EQ(quorin::rtc_bridge::audio_source::ffi::new_audio_track_source(false, false, false, 48000, 0, 100), nullptr);
  EXPECT_EQ(quorin::rtc_bridge::audio_source::ffi::new_audio_track_source(false, false, false, 22050, 1, 100), nullptr);
  // The sequence below must fall between two runs of the drain; on a busy machine a pull
  // may land inside it, and then the attempt is made again on a fresh source.
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto source = quorin::rtc_bridge::audio_source::ffi::new_audio_track_source(false, false, false, 48000, 1, 100);
    CountingSink sink;
    source->source()->AddSink(&sink);
    // Waiting for a fresh delivery starts the sequence just after a pull, which leaves it nearly a
    // whole 10 ms period. Nothing has been pushed yet, so the loop ends only because the queue
    // delivers even when empty.
    const int seen = sink.deliveries;
    while (sink.deliveries == seen) std::this_thread::sleep_for(100us);
    EXPECT_EQ(sink.last_frames, 480u);

    const int before = sink.deliveries;
    const std::vector<int16_t> too_long(9601);
    const bool long_taken = quorin::rtc_bridge::audio_track::ffi::capture_frame(
        *source, too_long.data(), too_long.size(), 48000, 1, 0, nullptr, count_completion);
    // Reset after the oversized push, so that only the twelve frames below can count.
    completions = 0;
    const std::vector<int16_t> frame(480);
    std::vector<bool> accepted;
    for (int i = 0; i < 12; ++i) {
      accepted.push_back(quorin::rtc_bridge::audio_track::ffi::capture_frame(*source, frame.data(), frame.size(), 48000,
                                                                             1, 480, nullptr, count_completion));
    }
    const int completed_at_once = completions;
    // A pull in between has taken samples out, so the numbers no longer hold and nothing is
    // judged. The sink is destroyed before the source at the end of the pass and must be removed
    // first.
    if (sink.deliveries != before) {
      source->source()->RemoveSink(&sink);
      continue;
    }
    // Twice the queue minus nothing is 9600: one more sample is refused outright.
    EXPECT_FALSE(long_taken);
    // Ten fill the queue with immediate completions, the eleventh waits, the twelfth is refused.
    EXPECT_EQ(std::count(accepted.begin(), accepted.begin() + 11, true), 11);
    // Eleven frames are 5280 samples and a twelfth would make 5760, still under 9600. It is
    // refused while the eleventh's completion is outstanding, not for lack of room.
    EXPECT_FALSE(accepted[11]);
    EXPECT_EQ(completed_at_once, 10);
    // One pull takes 480 samples and brings 5280 down to 4800, which releases the eleventh
    // completion. The loop allows about 500 ms for it.
    for (int i = 0; i < 100 && completions < 11; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(completions, 11);
    source->source()->RemoveSink(&sink);
    return;
  }
  // Reached only when a pull fell into all five attempts; the test then fails instead of passing
  // with nothing checked.
  FAIL() << "no attempt ran between two pulls";
}

// Nothing is pushed here, so the pace is the queue's own. Ten-millisecond chunks make 100
// deliveries a second, and the band of 80 to 110 leaves room for a loaded machine.
TEST(AudioTrackSource, QueueKeepsRealTimeInTenMillisecondChunks) {
  auto source = quorin::rtc_bridge::audio_source::ffi::new_audio_track_source(false, false, false, 48000, 1, 100);
  CountingSink sink;
  source->source()->AddSink(&sink);
  std::this_thread::sleep_for(100ms);
  const int before = sink.deliveries;
  std::this_thread::sleep_for(1s);
  const int in_a_second = sink.deliveries - before;
  source->source()->RemoveSink(&sink);
  EXPECT_GE(in_a_second, 80);
  EXPECT_LE(in_a_second, 110);
  EXPECT_EQ(sink.last_frames, 480u);
}

TEST(EncoderSelector, SwitchesOnceOnMismatchAndAlwaysWhenBroken) {
  quorin::rtc_glue::FixedVideoEncoderSelector selector(quorin::rtc_glue::EncoderBackend::Preencoded);
  // No encoder has been reported yet, so there is nothing to compare and no switch is requested.
  EXPECT_FALSE(selector.OnAvailableBitrate(webrtc::DataRate::KilobitsPerSec(500)));
  selector.OnCurrentEncoder(webrtc::SdpVideoFormat("H264", {{quorin::rtc_glue::kEncoderBackendParameter, "auto"}}));
  auto switched = selector.OnAvailableBitrate(webrtc::DataRate::KilobitsPerSec(500));
  ASSERT_TRUE(switched);
  EXPECT_EQ(switched->parameters.at(quorin::rtc_glue::kEncoderBackendParameter), "preencoded");
  // The current encoder is still "auto", yet the request is not repeated.
  EXPECT_FALSE(selector.OnResolutionChange({640, 480}));
  selector.OnCurrentEncoder(
      webrtc::SdpVideoFormat("H264", {{quorin::rtc_glue::kEncoderBackendParameter, "preencoded"}}));
  EXPECT_FALSE(selector.OnAvailableBitrate(webrtc::DataRate::KilobitsPerSec(500)));
  // A broken encoder gets an answer even though the backend already matches.
  EXPECT_TRUE(selector.OnEncoderBroken());
}

// The inner block ends the life of factory, track and source, while the probe is held outside it
// and can still be asked afterwards.
TEST(Runtime, TrackWrappersAreSharedAndTheProbeOutlivesTheRuntime) {
  std::shared_ptr<quorin::rtc_glue::RuntimeLifetimeProbe> probe;
  {
    auto factory = quorin::rtc_bridge::peer_connection_factory::ffi::create_peer_connection_factory(false, false);
    probe = factory->runtime()->probe();
    auto source = quorin::rtc_bridge::audio_source::ffi::new_audio_track_source(false, false, false, 48000, 1, 0);
    auto track = quorin::rtc_bridge::peer_connection_factory::ffi::create_audio_track(*factory, "t", source);
    // Asking again for the same underlying track must return the same wrapper object, not a second
    // one around it.
    auto again = factory->runtime()->get_or_create_media_stream_track(track->track());
    EXPECT_EQ(again.get(), track.get());
    EXPECT_EQ(quorin::rtc_bridge::media_stream_track::ffi::kind(*again), "audio");
    EXPECT_TRUE(quorin::rtc_bridge::media_stream_track::ffi::same_track(*track, *again));
    quorin::rtc_bridge::audio_track::ffi::set_volume(*track, std::nan(""));
    EXPECT_FALSE(quorin::rtc_bridge::runtime::ffi::probe_destroyed(*probe));
  }
  EXPECT_TRUE(quorin::rtc_bridge::runtime::ffi::probe_destroyed(*probe));
  // The factory's audio-processing instance claimed the runtime; the claim outlives it.
  const uint64_t claimed = quorin::rtc_bridge::runtime::ffi::probe_pointer(*probe);
  EXPECT_NE(claimed, 0u);
  EXPECT_NE(claimed, UINT64_MAX);
  // Holding the old probe does not keep it current: once the runtime is gone there is no current
  // probe.
  EXPECT_EQ(quorin::rtc_bridge::runtime::ffi::current_lifetime_probe(), nullptr);
}

TEST(Runtime, ThreadsGoByTheirBareNames) {
  auto runtime = quorin::rtc_glue::RtcRuntime::create();
  // BlockingCall runs the lambda on the thread in question, so pthread_self names that thread and
  // not the test's.
  auto name_of = [](rtc::Thread* thread) {
    return thread->BlockingCall([] {
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      return std::string(name);
    });
  };
  EXPECT_EQ(name_of(runtime->network_thread()), "network_thread");
  EXPECT_EQ(name_of(runtime->worker_thread()), "worker_thread");
  EXPECT_EQ(name_of(runtime->signaling_thread()), std::string("signaling_thread").substr(0, 15))
      << "the kernel keeps 15 bytes of a name";
}

TEST(Runtime, OnlyTheAudioEncodersQueueAsksForRealTime) {
  {
    // The probe lives only in this block, so it is gone before the queues are created.
    auto probe = quorin::rt_sched::join_task(quorin::rt_sched::Task::ProAudio);
    if (!probe) GTEST_SKIP() << "real-time scheduling is refused here: " << probe.error().text;
  }
  quorin::rtc_glue::AudioPathTaskQueueFactory factory;
  auto policy_of = [&](const char* name) {
    auto queue = factory.CreateTaskQueue(name, webrtc::TaskQueueFactory::Priority::NORMAL);
    rtc::Event ran;
    // -1 is no scheduling policy, so a failed read cannot pass for SCHED_RR.
    int policy = -1;
    queue->PostTask([&] {
      sched_param param{};
      pthread_getschedparam(pthread_self(), &policy, &param);
      ran.Set();
    });
    // The task writes to locals by reference, so this wait must not end before it has run.
    ran.Wait(rtc::Event::kForever);
    return policy;
  };
  EXPECT_EQ(policy_of(quorin::rtc_glue::kAudioEncoderQueueName), SCHED_RR);
  // A similar name is not enough; the factory must tell its audio encoder queue from this one.
  EXPECT_NE(policy_of("AudioEncoderQueue"), SCHED_RR);
  EXPECT_NE(policy_of("rtp_send_controller"), SCHED_RR);
}

}  // namespace
