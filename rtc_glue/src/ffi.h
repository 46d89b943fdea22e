// The bridged operations, module by module: rtc_bridge::<module>::ffi::<operation>. Each forwards to
// one glue function. Shared handles passed in are moved; handles returned are new references.
// Fallible operations hand back their failure as text (the RtcError or SdpParseError text form).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtc_glue/src/bridge.h"
#include "rtc_glue/src/callbacks.h"
#include "rtc_glue/src/e2ee_records.h"
#include "rtc_glue/src/key_provider.h"
#include "rtc_glue/src/records.h"
#include "rtc_glue/src/trailer_format.h"
#include "rtc_glue/src/video_records.h"

namespace quorin::rtc_bridge {

using rtc_glue::Fallible;

namespace peer_connection_factory::ffi {
// The factory is the starting point: connections, tracks, trailer handlers and frame cryptors are
// made through a reference to it.
std::shared_ptr<rtc_glue::PeerConnectionFactory> create_peer_connection_factory(bool zero_playout_delay,
                                                                                bool enable_warp);
// The observer box and the configuration are passed by value and belong to the call from then on,
// even if it returns a failure.
Fallible<std::shared_ptr<rtc_glue::PeerConnection>> create_peer_connection(
    rtc_glue::PeerConnectionFactory& factory, rtc_glue::RtcConfiguration configuration,
    rtc_glue::PeerConnectionObserverWrapper observer);
// The source comes from audio_source::ffi::new_audio_track_source. Samples are later pushed into
// the source, not into the track, so the caller keeps its own handle to it.
std::shared_ptr<rtc_glue::AudioTrack> create_audio_track(rtc_glue::PeerConnectionFactory& factory, std::string label,
                                                         std::shared_ptr<rtc_glue::AudioTrackSource> source);
// Returns a track in its general form and takes no source. Functions that want an AudioTrack need
// it passed through media_to_audio_track first.
std::shared_ptr<rtc_glue::MediaStreamTrack> create_device_audio_source(rtc_glue::PeerConnectionFactory& factory,
                                                                       std::string label);
// Its entries are what set_codec_preferences on a transceiver expects to be given back.
rtc_glue::RtpCapabilities rtp_capabilities(rtc_glue::PeerConnectionFactory& factory, int32_t kind);
std::shared_ptr<rtc_glue::AudioDeviceController> audio_device_controller(rtc_glue::PeerConnectionFactory& factory);
std::shared_ptr<rtc_glue::VideoTrack> create_video_track(rtc_glue::PeerConnectionFactory& factory, std::string label,
                                                         std::shared_ptr<rtc_glue::VideoTrackSource> source);
}  // namespace peer_connection_factory::ffi

// Pre-encoded video: the publisher pushes access units and polls key-frame requests and rates.
namespace video_source::ffi {
// The handle is used on both sides: create_video_track binds it to a track, while the publisher
// keeps pushing units and polling through it.
std::shared_ptr<rtc_glue::VideoTrackSource> new_video_track_source(rtc_glue::SourceResolution resolution,
                                                                   bool is_screencast);
// The payload is copied before the call returns; metadata counts only with `has_metadata`.
bool capture_frame(rtc_glue::VideoTrackSource& source, int32_t width, int32_t height, rtc_glue::EncodedUnitInfo info,
                   const uint8_t* data, size_t size, bool has_metadata, rtc_glue::TrailerMetadata metadata);
// A consuming read: the rate state clears the request as it reports it, so a caller that gets true
// has to produce a key frame. Regular polling also matters because a dropped IDR is asked for
// again from within this call.
bool take_keyframe_request(rtc_glue::VideoTrackSource& source);
// The generation is the one carried by the RateUpdate being answered. If a newer update has
// arrived meanwhile, the rate state ignores the value.
void set_keyframe_flag(rtc_glue::VideoTrackSource& source, uint64_t generation, bool flag);
// Yields the newest rate once, then a default RateUpdate with generation 0 until libwebrtc allots
// another. Rates that were overtaken between two polls are not replayed.
rtc_glue::RateUpdate take_rate_update(rtc_glue::VideoTrackSource& source);
rtc_glue::SourceResolution video_resolution(rtc_glue::VideoTrackSource& source);
// The handler is shared, since units still in the pipeline hold their own reference to the one
// their metadata belongs to.
void set_packet_trailer_handler(rtc_glue::VideoTrackSource& source,
                                std::shared_ptr<rtc_glue::PacketTrailerHandler> handler);
}  // namespace video_source::ffi

namespace packet_trailer::ffi {
// Binds the handler to one sender, so several outgoing tracks need a handler apiece.
std::shared_ptr<rtc_glue::PacketTrailerHandler> new_packet_trailer_handler_for_sender(
    rtc_glue::PeerConnectionFactory& factory, std::shared_ptr<rtc_glue::RtpSender> sender);
std::shared_ptr<rtc_glue::PacketTrailerHandler> new_packet_trailer_handler_for_receiver(
    rtc_glue::PeerConnectionFactory& factory, std::shared_ptr<rtc_glue::RtpReceiver> receiver);
void set_enabled(rtc_glue::PacketTrailerHandler& handler, bool enabled);
// The observer box moves into the call; clear_publish_timing_observer is the way to detach it
// again. Publish and subscribe timing have separate pairs.
void set_publish_timing_observer(rtc_glue::PacketTrailerHandler& handler,
                                 rtc_glue::VideoPublishTimingObserverWrapper observer);
void clear_publish_timing_observer(rtc_glue::PacketTrailerHandler& handler);
void set_subscribe_timing_observer(rtc_glue::PacketTrailerHandler& handler,
                                   rtc_glue::VideoSubscribeTimingObserverWrapper observer);
void clear_subscribe_timing_observer(rtc_glue::PacketTrailerHandler& handler);
}  // namespace packet_trailer::ffi

// End-to-end encryption: the key provider, frame cryptors on senders and receivers, data packets.
namespace frame_cryptor::ffi {
// One provider can serve many cryptors, for frames as well as data packets, as they take it as a
// shared handle. A key set here therefore reaches them without a call to each.
std::shared_ptr<rtc_glue::KeyProvider> new_key_provider(rtc_glue::KeyProviderOptions options);
// The index is 32 bits wide here but one byte on the wire, so 255 is the highest an encrypted
// frame can name.
bool key_provider_set_shared_key(rtc_glue::KeyProvider& provider, uint32_t index, std::vector<uint8_t> key);
// Unlike the shared key, this one is filed under a participant, so the id has to match the one
// given to that participant's cryptor.
bool key_provider_set_key(rtc_glue::KeyProvider& provider, std::string participant_id, uint32_t index,
                          std::vector<uint8_t> key);
// Ratcheting derives the next material from the current one, so both ends must take the same
// number of steps to stay on the same key. The result has no failure text beside it.
std::vector<uint8_t> key_provider_ratchet_key(rtc_glue::KeyProvider& provider, std::string participant_id,
                                              uint32_t index);
void key_provider_set_bytes(rtc_glue::KeyProvider& provider, std::vector<uint8_t> trailer);
uint64_t key_provider_magic_trailer_frames(const rtc_glue::KeyProvider& provider);
// Null when the sender or receiver has no track, whose kind the cryptor needs.
std::shared_ptr<rtc_glue::FrameCryptor> new_frame_cryptor_for_rtp_sender(
    rtc_glue::PeerConnectionFactory& factory, std::string participant_id, uint32_t algorithm,
    std::shared_ptr<rtc_glue::KeyProvider> key_provider, std::shared_ptr<rtc_glue::RtpSender> sender);
// Algorithm 0 is AES-GCM; with the refused number 1 the trouble shows in failing frames. Register
// an observer to learn of it.
std::shared_ptr<rtc_glue::FrameCryptor> new_frame_cryptor_for_rtp_receiver(
    rtc_glue::PeerConnectionFactory& factory, std::string participant_id, uint32_t algorithm,
    std::shared_ptr<rtc_glue::KeyProvider> key_provider, std::shared_ptr<rtc_glue::RtpReceiver> receiver);
void set_enabled(rtc_glue::FrameCryptor& cryptor, bool enabled);
// The state arrives as the number of a FrameCryptionState, for example 4 for MissingKey. The
// callbacks are noexcept, so nothing may be thrown out of them.
void register_observer(rtc_glue::FrameCryptor& cryptor, rtc_glue::RtcFrameCryptorObserverWrapper observer);
// A libwebrtc sender or receiver has room for one frame transformer, so a cryptor and a trailer
// handler on the same stream must be chained rather than installed side by side.
void chain_packet_trailer(rtc_glue::FrameCryptor& cryptor, std::shared_ptr<rtc_glue::PacketTrailerHandler> handler);
// Takes no factory, sender or receiver: it works on byte buffers, and the participant is named at
// each call.
std::shared_ptr<rtc_glue::DataPacketCryptor> new_data_packet_cryptor(
    uint8_t algorithm, std::shared_ptr<rtc_glue::KeyProvider> key_provider);
// The result bundles what the other side needs: ciphertext, IV and key index. The 16-byte tag is
// part of the data, so 100 plain bytes become 116, with the 12-byte IV beside them.
Fallible<rtc_glue::EncryptedPacket> encrypt_data_packet(rtc_glue::DataPacketCryptor& cryptor,
                                                        std::string participant_id, int32_t key_index,
                                                        std::vector<uint8_t> data);
// Data, IV and key index must come from the same encryption. AES-GCM authenticates, so a mismatch
// ends in a failure rather than in garbled bytes.
Fallible<std::vector<uint8_t>> decrypt_data_packet(rtc_glue::DataPacketCryptor& cryptor, std::string participant_id,
                                                   rtc_glue::EncryptedPacket packet);
}  // namespace frame_cryptor::ffi

// The factory's audio device module; "true on 0" answers are the module's code being 0.
namespace audio_device_controller::ffi {
// libwebrtc's module wants playout initialised before it is started, so call this ahead of
// start_playout and check the answer.
bool init_playout(const rtc_glue::AudioDeviceController& controller);
bool start_playout(const rtc_glue::AudioDeviceController& controller);
bool stop_playout(const rtc_glue::AudioDeviceController& controller);
bool playout_is_initialized(const rtc_glue::AudioDeviceController& controller);
// Recording has the same order as playout, initialise and then start, and the two directions are
// controlled separately.
bool init_recording(const rtc_glue::AudioDeviceController& controller);
bool start_recording(const rtc_glue::AudioDeviceController& controller);
bool stop_recording(const rtc_glue::AudioDeviceController& controller);
bool recording_is_initialized(const rtc_glue::AudioDeviceController& controller);
// Signed because libwebrtc's module reports failure as a negative number; check for that before
// using it as a loop bound.
int16_t playout_devices(const rtc_glue::AudioDeviceController& controller);
int16_t recording_devices(const rtc_glue::AudioDeviceController& controller);
// The index runs from 0 to one less than playout_devices. It is a position in the current list,
// which can shift when a device is plugged in or removed.
std::string playout_device_name(const rtc_glue::AudioDeviceController& controller, uint16_t index);
std::string playout_device_guid(const rtc_glue::AudioDeviceController& controller, uint16_t index);
std::string recording_device_name(const rtc_glue::AudioDeviceController& controller, uint16_t index);
std::string recording_device_guid(const rtc_glue::AudioDeviceController& controller, uint16_t index);
// Takes a string id and not a list index, so a selection does not depend on the order in which
// devices are listed.
bool set_playout_device(const rtc_glue::AudioDeviceController& controller, std::string id);
bool set_recording_device(const rtc_glue::AudioDeviceController& controller, std::string id);
// Built-in effects depend on the platform and device, so ask for availability before calling the
// matching enable function.
bool builtin_aec_is_available(const rtc_glue::AudioDeviceController& controller);
bool builtin_agc_is_available(const rtc_glue::AudioDeviceController& controller);
bool builtin_ns_is_available(const rtc_glue::AudioDeviceController& controller);
bool enable_builtin_aec(const rtc_glue::AudioDeviceController& controller, bool enable);
bool enable_builtin_agc(const rtc_glue::AudioDeviceController& controller, bool enable);
bool enable_builtin_ns(const rtc_glue::AudioDeviceController& controller, bool enable);
// Can fail, so look at the answer; release_platform_adm is the counterpart for a successful call.
bool acquire_platform_adm(const rtc_glue::AudioDeviceController& controller);
void release_platform_adm(const rtc_glue::AudioDeviceController& controller);
int32_t platform_adm_active(const rtc_glue::AudioDeviceController& controller);
void set_playout_option(const rtc_glue::AudioDeviceController& controller, bool enabled);
void set_recording_option(const rtc_glue::AudioDeviceController& controller, bool enabled);
}  // namespace audio_device_controller::ffi

namespace peer_connection::ffi {
// The description is delivered through the completion, not the return value. The context is handed
// over by value with it, so the caller's state need not stay on the stack.
void create_offer(rtc_glue::PeerConnection& pc, rtc_glue::RtcOfferAnswerOptions options, rtc_glue::PeerContext context,
                  rtc_glue::CreateSdpCompletion completion);
// Under the WebRTC rules an answer needs a remote offer in place, so wait for
// set_remote_description to complete before calling this.
void create_answer(rtc_glue::PeerConnection& pc, rtc_glue::RtcOfferAnswerOptions options, rtc_glue::PeerContext context,
                   rtc_glue::CreateSdpCompletion completion);
// Takes sole ownership of the description, and the caller has none left even if the operation
// fails. Use clone_session_description first when the text is still to be sent to the peer.
void set_local_description(rtc_glue::PeerConnection& pc, rtc_glue::UniqueSessionDescription description,
                           rtc_glue::PeerContext context, rtc_glue::ErrorCompletion on_complete);
void set_remote_description(rtc_glue::PeerConnection& pc, rtc_glue::UniqueSessionDescription description,
                            rtc_glue::PeerContext context, rtc_glue::ErrorCompletion on_complete);
// libwebrtc rejects a candidate that arrives before the remote description, so early candidates
// have to be held back until that one is applied.
void add_ice_candidate(rtc_glue::PeerConnection& pc, std::shared_ptr<rtc_glue::IceCandidate> candidate,
                       rtc_glue::PeerContext context, rtc_glue::ErrorCompletion on_complete);
void get_stats(rtc_glue::PeerConnection& pc, rtc_glue::PeerContext context, rtc_glue::StatsCompletion on_stats);
// The media kind follows from the track. Without a track at hand, add_transceiver_for_media takes
// the kind as a number instead.
Fallible<std::shared_ptr<rtc_glue::RtpTransceiver>> add_transceiver(rtc_glue::PeerConnection& pc,
                                                                    std::shared_ptr<rtc_glue::MediaStreamTrack> track,
                                                                    rtc_glue::RtpTransceiverInit init);
Fallible<std::shared_ptr<rtc_glue::RtpTransceiver>> add_transceiver_for_media(rtc_glue::PeerConnection& pc,
                                                                              int32_t kind,
                                                                              rtc_glue::RtpTransceiverInit init);
// The channel is returned before it is open; watch its state or register an observer before
// sending.
Fallible<std::shared_ptr<rtc_glue::DataChannel>> create_data_channel(rtc_glue::PeerConnection& pc, std::string label,
                                                                     rtc_glue::DataChannelInit init);
// The sender must belong to this connection. In WebRTC this stops the sending but keeps the
// transceiver, so get_transceivers still lists it.
Fallible<void> remove_track(rtc_glue::PeerConnection& pc, std::shared_ptr<rtc_glue::RtpSender> sender);
// WebRTC does not allow some settings to change after creation, so a failure here can mean a
// forbidden change and not just a malformed value.
Fallible<void> set_configuration(rtc_glue::PeerConnection& pc, rtc_glue::RtcConfiguration configuration);
std::vector<std::shared_ptr<rtc_glue::RtpTransceiver>> get_transceivers(rtc_glue::PeerConnection& pc);
// A description becomes current once an offer/answer exchange has completed; an offer still
// waiting for its answer is pending and not what is meant here.
rtc_glue::UniqueSessionDescription current_local_description(rtc_glue::PeerConnection& pc);
rtc_glue::UniqueSessionDescription current_remote_description(rtc_glue::PeerConnection& pc);
int32_t signaling_state(rtc_glue::PeerConnection& pc);
int32_t connection_state(rtc_glue::PeerConnection& pc);
// Closing is final in WebRTC: a new connection has to be created to continue.
void close(rtc_glue::PeerConnection& pc);
}  // namespace peer_connection::ffi

namespace jsep::ffi {
// Parses the text right away, so a malformed candidate fails here with the parser's message and
// never reaches add_ice_candidate.
Fallible<std::shared_ptr<rtc_glue::IceCandidate>> create_ice_candidate_checked(std::string sdp_mid,
                                                                               int32_t sdp_mline_index,
                                                                               std::string sdp);
// The type is given separately because SDP text does not say whether it is an offer or an answer.
Fallible<rtc_glue::UniqueSessionDescription> create_session_description(int32_t sdp_type, std::string sdp);
std::string ice_candidate_sdp_mid(const rtc_glue::IceCandidate& candidate);
int32_t ice_candidate_sdp_mline_index(const rtc_glue::IceCandidate& candidate);
std::string ice_candidate_to_string(const rtc_glue::IceCandidate& candidate);
// Needed because the set_*_description calls consume their argument, while a description handle
// has a single owner.
rtc_glue::UniqueSessionDescription clone_session_description(const rtc_glue::SessionDescription& description);
int32_t sdp_type(const rtc_glue::SessionDescription& description);
std::string session_description_to_string(const rtc_glue::SessionDescription& description);
}  // namespace jsep::ffi

namespace media_stream::ffi {
std::string id(const rtc_glue::MediaStream& stream);
std::vector<std::shared_ptr<rtc_glue::AudioTrack>> get_audio_tracks(const rtc_glue::MediaStream& stream);
std::vector<std::shared_ptr<rtc_glue::VideoTrack>> get_video_tracks(const rtc_glue::MediaStream& stream);
}  // namespace media_stream::ffi

namespace media_stream_track::ffi {
std::string id(const rtc_glue::MediaStreamTrack& track);
// libwebrtc answers "audio" or "video"; this decides which of the two downcasts below may be used.
std::string kind(const rtc_glue::MediaStreamTrack& track);
bool enabled(const rtc_glue::MediaStreamTrack& track);
// In libwebrtc the result says whether the value changed, so false after setting the same value
// twice is not an error.
bool set_enabled(rtc_glue::MediaStreamTrack& track, bool enabled);
int32_t state(const rtc_glue::MediaStreamTrack& track);
// Asks about the underlying track, since two handles obtained at different times need not compare
// equal themselves.
bool same_track(const rtc_glue::MediaStreamTrack& track, const rtc_glue::MediaStreamTrack& other);
// The same object seen as its concrete class; the caller has read the kind first.
std::shared_ptr<rtc_glue::AudioTrack> media_to_audio_track(std::shared_ptr<rtc_glue::MediaStreamTrack> track);
// The kind must be "video" here, for the same reason as in the audio conversion above.
std::shared_ptr<rtc_glue::VideoTrack> media_to_video_track(std::shared_ptr<rtc_glue::MediaStreamTrack> track);
// The way back to the general form needs no check, as an audio track is also a media stream track.
std::shared_ptr<rtc_glue::MediaStreamTrack> audio_track_to_media(std::shared_ptr<rtc_glue::AudioTrack> track);
std::shared_ptr<rtc_glue::MediaStreamTrack> video_track_to_media(std::shared_ptr<rtc_glue::VideoTrack> track);
}  // namespace media_stream_track::ffi

namespace audio_track::ffi {
// libwebrtc defines the volume of an audio source from 0 to 10.
void set_volume(rtc_glue::AudioTrack& track, double volume);
// Passes the samples as a borrowed slice; the glue copies them into its queue.
bool capture_frame(rtc_glue::AudioTrackSource& source, const int16_t* data, size_t length, uint32_t sample_rate,
                   uint32_t num_channels, size_t number_of_frames, void* context, rtc_glue::RawCompletion on_complete);
}  // namespace audio_track::ffi

// The audio-path controls; the probe is the raw address of a runtime's lifetime probe.
namespace audio_track::ffi {
// Takes no track or factory, so the gain is not tied to one stream; this holds for the other
// controls in this block as well.
void set_playout_gain(float gain);
void set_capture_output_zeroed(bool zeroed);
// The processor box moves into the call and is detached with clear_capture_post_processor.
void set_capture_post_processor(rtc_glue::CapturePostProcessorBox processor);
void clear_capture_post_processor();
// The probe is borrowed as a raw pointer, so whoever passes it must keep a shared handle to it
// alive while the audio path may still read it.
bool set_active_audio_processing(bool substitute_reference, bool tap_frames, uint32_t capture_delay_ms,
                                 const rtc_glue::RuntimeLifetimeProbe* probe);
bool submit_processing_request(uint32_t bits, uint64_t generation, const rtc_glue::RuntimeLifetimeProbe* probe);
// The caller owns the buffer, and its length counts floats, not bytes. `render` chooses between
// the render and the capture side.
rtc_glue::TapFrame pop_tap_frame(bool render, float* buffer, size_t length);
// Interleaved little-endian float stereo pairs, 8 bytes a pair.
void push_loopback_reference(const uint8_t* bytes, size_t length);
rtc_glue::AudioPathStats audio_path_stats();
rtc_glue::AudioPathCounters audio_path_counters();
}  // namespace audio_track::ffi

namespace audio_source::ffi {
// The queue is sized in time, not samples: 100 ms at 48,000 Hz in stereo is 4,800 frames, or 9,600
// samples.
std::shared_ptr<rtc_glue::AudioTrackSource> new_audio_track_source(bool echo_cancellation, bool noise_suppression,
                                                                   bool auto_gain_control, int32_t sample_rate,
                                                                   int32_t num_channels, int32_t queue_size_ms);
}  // namespace audio_source::ffi

namespace rtp_sender::ffi {
// Start from this result when changing parameters: libwebrtc ties a later set_parameters to the
// last get_parameters and rejects a set built from scratch.
rtc_glue::RtpParameters get_parameters(const rtc_glue::RtpSender& sender);
Fallible<void> set_parameters(rtc_glue::RtpSender& sender, rtc_glue::RtpParameters parameters);
void set_video_encoder_backend(rtc_glue::RtpSender& sender, int32_t backend);
// A sender can exist without a track, so be ready for null.
std::shared_ptr<rtc_glue::MediaStreamTrack> track(const rtc_glue::RtpSender& sender);
// Asynchronous like the connection-wide statistics, with the context and completion handed over by
// value.
void get_stats(rtc_glue::RtpSender& sender, rtc_glue::SenderContext context, rtc_glue::SenderStatsCompletion on_stats);
}  // namespace rtp_sender::ffi

namespace rtp_receiver::ffi {
rtc_glue::RtpParameters get_parameters(const rtc_glue::RtpReceiver& receiver);
// With `has_delay` false there is no minimum and the number does not count. The unit is seconds,
// so 200 ms is 0.2.
void set_jitter_buffer_minimum_delay(rtc_glue::RtpReceiver& receiver, bool has_delay, double delay_seconds);
std::vector<std::shared_ptr<rtc_glue::MediaStream>> streams(const rtc_glue::RtpReceiver& receiver);
std::shared_ptr<rtc_glue::MediaStreamTrack> track(const rtc_glue::RtpReceiver& receiver);
}  // namespace rtp_receiver::ffi

namespace rtp_transceiver::ffi {
int32_t direction(const rtc_glue::RtpTransceiver& transceiver);
// Fallible because a transceiver has no mid until negotiation gives it one.
Fallible<std::string> mid(const rtc_glue::RtpTransceiver& transceiver);
std::shared_ptr<rtc_glue::RtpSender> sender(const rtc_glue::RtpTransceiver& transceiver);
std::shared_ptr<rtc_glue::RtpReceiver> receiver(const rtc_glue::RtpTransceiver& transceiver);
// The order of the list is the order of preference. WebRTC accepts codecs from the capabilities,
// and an empty list restores the defaults.
Fallible<void> set_codec_preferences(rtc_glue::RtpTransceiver& transceiver,
                                     std::vector<rtc_glue::RtpCodecCapability> codecs);
// Permanent for this transceiver under WebRTC, and the peer learns of it through the next
// negotiation.
Fallible<void> stop(rtc_glue::RtpTransceiver& transceiver);
}  // namespace rtp_transceiver::ffi

namespace data_channel::ffi {
void register_observer(rtc_glue::DataChannel& channel, rtc_glue::DataChannelObserverWrapper observer);
// The bytes are borrowed for the length of the call, and `binary` tells the peer whether to read
// them as binary or text. libwebrtc refuses data while the channel is not open, so check the
// answer.
bool send(rtc_glue::DataChannel& channel, const uint8_t* data, size_t size, bool binary);
// libwebrtc gives -1 until a stream id has been assigned, which can be later than creation.
int32_t id(const rtc_glue::DataChannel& channel);
std::string label(const rtc_glue::DataChannel& channel);
int32_t state(const rtc_glue::DataChannel& channel);
}  // namespace data_channel::ffi

namespace webrtc::ffi {
// `verbose`: every line of libwebrtc, else only its warnings and errors (a line below is then
// never formatted at all).
rtc_glue::UniqueLogSink new_log_sink(rtc_glue::LogCallback callback, bool verbose);
// Changes the level on the live sink, so there is no need to drop and recreate it, which would
// lose lines in between.
void set_log_sink_verbose(rtc_glue::LogSink& sink, bool verbose);
// Takes the sole handle, so the sink cannot be used afterwards.
void drop_log_sink(rtc_glue::UniqueLogSink sink);
std::string create_random_uuid();
}  // namespace webrtc::ffi

namespace runtime::ffi {
// The shared handle keeps the probe object itself alive, so probe_destroyed can still be asked
// after the runtime has ended.
std::shared_ptr<rtc_glue::RuntimeLifetimeProbe> current_lifetime_probe();
bool probe_destroyed(const rtc_glue::RuntimeLifetimeProbe& probe);
// The address as a plain number holds no reference. Keep the shared handle for as long as the
// audio-path controls may use the address.
uint64_t probe_pointer(const rtc_glue::RuntimeLifetimeProbe& probe);
bool probe_generation(const rtc_glue::RuntimeLifetimeProbe& probe);
}  // namespace runtime::ffi

}  // namespace quorin::rtc_bridge
