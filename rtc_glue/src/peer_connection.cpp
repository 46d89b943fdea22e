/*
 * Links a libwebrtc peer connection with the binding layer in both directions. PeerConnection is
 * the connection's observer: it turns events into plain values or shared wrappers and passes them
 * to the observer's vtable. The functions of the ffi namespace go the other way, converting
 * arguments and calling the connection that initialize created, so initialize must have succeeded
 * before them. Asynchronous calls carry a context that comes back with their completion, while
 * calls that can fail on the spot throw inside guarded and return a Fallible.
 */
#include "rtc_glue/src/peer_connection.h"

#include <stdexcept>

#include "rtc_base/logging.h"
#include "rtc_glue/src/data_channel.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/jsep.h"
#include "rtc_glue/src/media_stream.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/rtp_parameters.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {
namespace {

// Keeps what a C string would hold: "chat", a zero byte and "x" become "chat". Without a zero
// byte, find returns npos and substr keeps the whole text.
std::string cut_at_zero(const std::string& text) { return text.substr(0, text.find('\0')); }

// Carries a libwebrtc error out of a lambda as an exception. Its callers here all run inside
// guarded; a call from a plain observer callback would throw into libwebrtc instead.
[[noreturn]] void raise(const ::webrtc::RTCError& error) {
  throw std::runtime_error(rtc_error_text(to_glue_error(error)));
}

// libwebrtc may copy the candidate completion; all copies share the one context box.
struct SharedContext {
  // Held only while the context is moved out, so that two copies of the completion cannot both
  // take it.
  std::mutex lock;
  // Empty once a completion has taken it, which is how a second call knows there is nothing left
  // to do.
  PeerContext context;
};

}  // namespace

::webrtc::PeerConnectionInterface::RTCConfiguration to_webrtc(const RtcConfiguration& configuration) {
  ::webrtc::PeerConnectionInterface::RTCConfiguration result;
  // Builds on a default RTCConfiguration, so settings that are not copied here keep libwebrtc's
  // defaults. Without servers the list stays empty.
  for (const auto& server : configuration.ice_servers) {
    ::webrtc::PeerConnectionInterface::IceServer entry;
    entry.username = cut_at_zero(server.username);
    entry.password = cut_at_zero(server.password);
    for (const auto& url : server.urls) entry.urls.push_back(cut_at_zero(url));
    result.servers.push_back(std::move(entry));
  }
  // The number is cast without a range check, so the caller has to use libwebrtc's own enum
  // values; the same holds for the transport type below.
  result.continual_gathering_policy = static_cast<::webrtc::PeerConnectionInterface::ContinualGatheringPolicy>(
      configuration.continual_gathering_policy);
  result.type = static_cast<::webrtc::PeerConnectionInterface::IceTransportsType>(configuration.ice_transport_type);
  // This libwebrtc revision has no SCTP SNAP switch; the flag has nothing to reach.
  return result;
}

// Creates no connection yet: peer_connection_ stays null until initialize succeeds, and the ffi
// functions dereference it without a check.
PeerConnection::PeerConnection(std::shared_ptr<RtcRuntime> runtime,
                               rtc::scoped_refptr<::webrtc::PeerConnectionFactoryInterface> factory,
                               PeerConnectionObserverWrapper observer)
    : rtc_runtime_(std::move(runtime)), pc_factory_(std::move(factory)), observer_(std::move(observer)) {
  RTC_LOG(LS_VERBOSE) << "PeerConnection::PeerConnection()";
}

PeerConnection::~PeerConnection() {
  RTC_LOG(LS_VERBOSE) << "PeerConnection::~PeerConnection()";
  // libwebrtc keeps this object as a raw observer pointer, and senders or receivers may keep its
  // connection alive past this handle: close it so no event can reach a destroyed observer.
  if (peer_connection_) peer_connection_->Close();
  // Released after Close but before observer_, because closing can itself raise state events that
  // still go through the observer's vtable. The runtime goes last, since it provides the signaling
  // thread the connection works with.
  peer_connection_ = nullptr;
  observer_.reset();
  pc_factory_ = nullptr;
  rtc_runtime_.reset();
}

// Registers this object as the raw observer pointer, so it must stay at its address for as long as
// the connection is open. On failure the error is logged, peer_connection_ stays null and the
// object is of no use to the ffi functions.
bool PeerConnection::initialize(const ::webrtc::PeerConnectionInterface::RTCConfiguration& configuration) {
  ::webrtc::PeerConnectionDependencies dependencies(this);
  auto result = pc_factory_->CreatePeerConnectionOrError(configuration, std::move(dependencies));
  if (!result.ok()) {
    RTC_LOG(LS_ERROR) << "Failed to create peer connection: " << result.error().message();
    return false;
  }
  peer_connection_ = result.MoveValue();
  return true;
}

// Like the other state events, it hands over the enum's number, so the observer has to decode it
// with libwebrtc's numbering for that enum.
void PeerConnection::OnSignalingChange(::webrtc::PeerConnectionInterface::SignalingState state) {
  observer_.vtable().on_signaling_change(observer_.object(), static_cast<int32_t>(state));
}

// The wrapper is made anew for the event, so the same stream can reach the observer in different
// wrapper objects; their addresses do not identify it.
void PeerConnection::OnAddStream(rtc::scoped_refptr<::webrtc::MediaStreamInterface> stream) {
  observer_.vtable().on_add_stream(observer_.object(), std::make_shared<MediaStream>(rtc_runtime_, stream));
}

// Nothing is forwarded; the observer learns of removed media through OnRemoveTrack.
void PeerConnection::OnRemoveStream(rtc::scoped_refptr<::webrtc::MediaStreamInterface>) {}

// The observer gets shared ownership of the wrapper and can keep the channel after the callback
// returns.
void PeerConnection::OnDataChannel(rtc::scoped_refptr<::webrtc::DataChannelInterface> channel) {
  observer_.vtable().on_data_channel(observer_.object(), std::make_shared<DataChannel>(rtc_runtime_, channel));
}

void PeerConnection::OnRenegotiationNeeded() { observer_.vtable().on_renegotiation_needed(observer_.object()); }

// The id goes on unchanged, because libwebrtc's ShouldFireNegotiationNeededEvent takes it to tell
// whether the event is still current.
void PeerConnection::OnNegotiationNeededEvent(uint32_t event_id) {
  observer_.vtable().on_negotiation_needed_event(observer_.object(), event_id);
}

void PeerConnection::OnIceConnectionChange(::webrtc::PeerConnectionInterface::IceConnectionState state) {
  observer_.vtable().on_ice_connection_change(observer_.object(), static_cast<int32_t>(state));
}

// Kept apart from OnIceConnectionChange, since libwebrtc computes the two states by different
// rules and they need not agree at a given moment.
void PeerConnection::OnStandardizedIceConnectionChange(::webrtc::PeerConnectionInterface::IceConnectionState state) {
  observer_.vtable().on_standardized_ice_connection_change(observer_.object(), static_cast<int32_t>(state));
}

void PeerConnection::OnConnectionChange(::webrtc::PeerConnectionInterface::PeerConnectionState state) {
  observer_.vtable().on_connection_change(observer_.object(), static_cast<int32_t>(state));
}

void PeerConnection::OnIceGatheringChange(::webrtc::PeerConnectionInterface::IceGatheringState state) {
  observer_.vtable().on_ice_gathering_change(observer_.object(), static_cast<int32_t>(state));
}

void PeerConnection::OnIceCandidate(const ::webrtc::IceCandidateInterface* candidate) {
  // The candidate belongs to libwebrtc and is valid only during the callback, so the observer gets
  // a copy made from the mid, the line index and the candidate itself.
  auto copy = ::webrtc::CreateIceCandidate(candidate->sdp_mid(), candidate->sdp_mline_index(), candidate->candidate());
  observer_.vtable().on_ice_candidate(observer_.object(), std::make_shared<IceCandidate>(std::move(copy)));
}

void PeerConnection::OnIceCandidateError(const std::string& address, int port, const std::string& url, int error_code,
                                         const std::string& error_text) {
  // A std::string promises no encoding, and these texts can come from a remote server, so they go
  // through utf8_lossy before they cross to the observer.
  observer_.vtable().on_ice_candidate_error(observer_.object(), utf8_lossy(address), port, utf8_lossy(url), error_code,
                                            utf8_lossy(error_text));
}

void PeerConnection::OnIceCandidatesRemoved(const std::vector<cricket::Candidate>& candidates) {
  std::vector<std::shared_ptr<Candidate>> removed;
  // Each candidate is copied into its own shared wrapper, as the vector is only lent for the call.
  // An empty vector is still reported, as an empty list.
  for (const auto& candidate : candidates) removed.push_back(std::make_shared<Candidate>(candidate));
  observer_.vtable().on_ice_candidates_removed(observer_.object(), std::move(removed));
}

void PeerConnection::OnIceConnectionReceivingChange(bool receiving) {
  observer_.vtable().on_ice_connection_receiving_change(observer_.object(), receiving);
}

void PeerConnection::OnIceSelectedCandidatePairChanged(const cricket::CandidatePairChangeEvent& event) {
  CandidatePairChangeEvent record;
  // Both ends of the pair are copied, so the record stays usable after libwebrtc's event object is
  // gone.
  record.selected_candidate_pair.local = std::make_shared<Candidate>(event.selected_candidate_pair.local_candidate());
  record.selected_candidate_pair.remote = std::make_shared<Candidate>(event.selected_candidate_pair.remote_candidate());
  record.last_data_received_ms = event.last_data_received_ms;
  record.reason = utf8_lossy(event.reason);
  record.estimated_disconnected_time_ms = event.estimated_disconnected_time_ms;
  observer_.vtable().on_ice_selected_candidate_pair_changed(observer_.object(), std::move(record));
}

void PeerConnection::OnAddTrack(rtc::scoped_refptr<::webrtc::RtpReceiverInterface> receiver,
                                const std::vector<rtc::scoped_refptr<::webrtc::MediaStreamInterface>>& streams) {
  // A receiver that belongs to two streams arrives with two wrappers, one that belongs to none
  // with an empty list. The receiver's wrapper also gets the connection.
  std::vector<std::shared_ptr<MediaStream>> wrapped;
  for (const auto& stream : streams) wrapped.push_back(std::make_shared<MediaStream>(rtc_runtime_, stream));
  observer_.vtable().on_add_track(
      observer_.object(), std::make_shared<RtpReceiver>(rtc_runtime_, receiver, peer_connection_), std::move(wrapped));
}

void PeerConnection::OnTrack(rtc::scoped_refptr<::webrtc::RtpTransceiverInterface> transceiver) {
  // Remote audio starts silent in libwebrtc's own mixing until the track's volume is set.
  auto track = transceiver->receiver()->track();
  // The kind check makes the cast to an audio track valid. The volume is set before on_track runs,
  // so a volume the observer chooses there is not overwritten with 0. A track without a source is
  // left alone, and video tracks skip the block.
  if (track && track->kind() == ::webrtc::MediaStreamTrackInterface::kAudioKind) {
    auto* source = static_cast<::webrtc::AudioTrackInterface*>(track.get())->GetSource();
    if (source != nullptr) source->SetVolume(0.0);
  }
  observer_.vtable().on_track(observer_.object(),
                              std::make_shared<RtpTransceiver>(rtc_runtime_, transceiver, peer_connection_));
}

void PeerConnection::OnRemoveTrack(rtc::scoped_refptr<::webrtc::RtpReceiverInterface> receiver) {
  // Wraps the receiver afresh, so the observer has to match it to the one from on_add_track by its
  // content and not by the wrapper's address.
  observer_.vtable().on_remove_track(observer_.object(),
                                     std::make_shared<RtpReceiver>(rtc_runtime_, receiver, peer_connection_));
}

void PeerConnection::OnInterestingUsage(int usage_pattern) {
  observer_.vtable().on_interesting_usage(observer_.object(), usage_pattern);
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::peer_connection::ffi {

namespace {
::webrtc::PeerConnectionInterface::RTCOfferAnswerOptions to_webrtc(const rtc_glue::RtcOfferAnswerOptions& options) {
  ::webrtc::PeerConnectionInterface::RTCOfferAnswerOptions result;
  // Values go over unclamped and keep libwebrtc's meaning: -1 in the two receive options, for
  // example, is its kUndefined, which is neither yes nor no.
  result.offer_to_receive_video = options.offer_to_receive_video;
  result.offer_to_receive_audio = options.offer_to_receive_audio;
  result.voice_activity_detection = options.voice_activity_detection;
  result.ice_restart = options.ice_restart;
  result.use_rtp_mux = options.use_rtp_mux;
  result.raw_packetization_for_video = options.raw_packetization_for_video;
  result.num_simulcast_layers = options.num_simulcast_layers;
  result.use_obsolete_sctp_sdp = options.use_obsolete_sctp_sdp;
  return result;
}
}  // namespace

// Returns before the offer exists. The observer owns the context from here on and gives it back
// through the completion; libwebrtc holds its own reference, so the observer outlives this
// function.
void create_offer(rtc_glue::PeerConnection& pc, rtc_glue::RtcOfferAnswerOptions options, rtc_glue::PeerContext context,
                  rtc_glue::CreateSdpCompletion completion) {
  auto observer = rtc::make_ref_counted<rtc_glue::NativeCreateSdpObserver>(std::move(context), completion);
  pc.peer_connection()->CreateOffer(observer.get(), to_webrtc(options));
}

void create_answer(rtc_glue::PeerConnection& pc, rtc_glue::RtcOfferAnswerOptions options, rtc_glue::PeerContext context,
                   rtc_glue::CreateSdpCompletion completion) {
  auto observer = rtc::make_ref_counted<rtc_glue::NativeCreateSdpObserver>(std::move(context), completion);
  pc.peer_connection()->CreateAnswer(observer.get(), to_webrtc(options));
}

// The description is dereferenced without a check, so it must not be null. libwebrtc takes
// ownership of what it is given, and the argument dies when this function returns, hence the copy.
void set_local_description(rtc_glue::PeerConnection& pc, rtc_glue::UniqueSessionDescription description,
                           rtc_glue::PeerContext context, rtc_glue::ErrorCompletion on_complete) {
  auto observer = rtc::make_ref_counted<rtc_glue::NativeSetLocalSdpObserver>(std::move(context), on_complete);
  pc.peer_connection()->SetLocalDescription(description->copy(), observer);
}

// Works like set_local_description, but with the observer type libwebrtc requires for remote
// descriptions. A return says nothing about success; that comes with on_complete.
void set_remote_description(rtc_glue::PeerConnection& pc, rtc_glue::UniqueSessionDescription description,
                            rtc_glue::PeerContext context, rtc_glue::ErrorCompletion on_complete) {
  auto observer = rtc::make_ref_counted<rtc_glue::NativeSetRemoteSdpObserver>(std::move(context), on_complete);
  pc.peer_connection()->SetRemoteDescription(description->copy(), observer);
}

void add_ice_candidate(rtc_glue::PeerConnection& pc, std::shared_ptr<rtc_glue::IceCandidate> candidate,
                       rtc_glue::PeerContext context, rtc_glue::ErrorCompletion on_complete) {
  // libwebrtc takes the completion as a std::function, which needs a copyable callable. Copies of
  // the lambda copy only this pointer, so the context itself exists once.
  auto holder = std::make_shared<rtc_glue::SharedContext>();
  holder->context = std::move(context);
  pc.peer_connection()->AddIceCandidate(candidate->take(), [holder, on_complete](::webrtc::RTCError error) {
    rtc_glue::PeerContext taken;
    {
      std::lock_guard lock(holder->lock);
      // Whichever copy runs first gets the context, and later ones find it empty and do nothing.
      // The lock is released before on_complete, so the binding layer's code does not run while it
      // is held.
      taken = std::move(holder->context);
    }
    if (taken) on_complete(std::move(taken), rtc_glue::to_glue_error(error));
  });
}

// The collector is reference counted and carries the context until the report is ready, so the
// caller need not keep anything alive for it.
void get_stats(rtc_glue::PeerConnection& pc, rtc_glue::PeerContext context, rtc_glue::StatsCompletion on_stats) {
  auto collector =
      rtc::make_ref_counted<rtc_glue::NativeRtcStatsCollector<rtc_glue::PeerContext, rtc_glue::StatsCompletion>>(
          std::move(context), on_stats);
  pc.peer_connection()->GetStats(collector.get());
}

// The track must not be null. A refusal by libwebrtc leaves the lambda through raise, so MoveValue
// is reached only when there is a transceiver to move.
Fallible<std::shared_ptr<rtc_glue::RtpTransceiver>> add_transceiver(rtc_glue::PeerConnection& pc,
                                                                    std::shared_ptr<rtc_glue::MediaStreamTrack> track,
                                                                    rtc_glue::RtpTransceiverInit init) {
  return rtc_glue::guarded([&] {
    auto result = pc.peer_connection()->AddTransceiver(track->track(), rtc_glue::to_webrtc(std::move(init)));
    if (!result.ok()) rtc_glue::raise(result.error());
    return std::make_shared<rtc_glue::RtpTransceiver>(pc.runtime(), result.MoveValue(), pc.peer_connection());
  });
}

Fallible<std::shared_ptr<rtc_glue::RtpTransceiver>> add_transceiver_for_media(rtc_glue::PeerConnection& pc,
                                                                              int32_t kind,
                                                                              rtc_glue::RtpTransceiverInit init) {
  return rtc_glue::guarded([&] {
    // For a transceiver without a track. The number is cast unchecked and must be a
    // cricket::MediaType value: 0 is audio, 1 is video.
    auto result = pc.peer_connection()->AddTransceiver(static_cast<cricket::MediaType>(kind),
                                                       rtc_glue::to_webrtc(std::move(init)));
    if (!result.ok()) rtc_glue::raise(result.error());
    return std::make_shared<rtc_glue::RtpTransceiver>(pc.runtime(), result.MoveValue(), pc.peer_connection());
  });
}

Fallible<std::shared_ptr<rtc_glue::DataChannel>> create_data_channel(rtc_glue::PeerConnection& pc, std::string label,
                                                                     rtc_glue::DataChannelInit init) {
  return rtc_glue::guarded([&] {
    // libwebrtc gets a pointer to these settings, so they need a named object that lives through
    // the call.
    const ::webrtc::DataChannelInit converted = rtc_glue::to_webrtc(init);
    auto result = pc.peer_connection()->CreateDataChannelOrError(rtc_glue::cut_at_zero(label), &converted);
    if (!result.ok()) rtc_glue::raise(result.error());
    return std::make_shared<rtc_glue::DataChannel>(pc.runtime(), result.MoveValue());
  });
}

Fallible<void> remove_track(rtc_glue::PeerConnection& pc, std::shared_ptr<rtc_glue::RtpSender> sender) {
  return rtc_glue::guarded([&] {
    // Hands over the libwebrtc sender held by the wrapper, not the wrapper, which stays with its
    // other owners.
    const ::webrtc::RTCError error = pc.peer_connection()->RemoveTrackOrError(sender->object);
    if (!error.ok()) rtc_glue::raise(error);
  });
}

Fallible<void> set_configuration(rtc_glue::PeerConnection& pc, rtc_glue::RtcConfiguration configuration) {
  return rtc_glue::guarded([&] {
    // The configuration is rebuilt from libwebrtc's defaults and not from the one in force. A
    // caller who wants to change the servers alone must therefore also repeat the current
    // gathering policy and transport type.
    const ::webrtc::RTCError error = pc.peer_connection()->SetConfiguration(rtc_glue::to_webrtc(configuration));
    if (!error.ok()) rtc_glue::raise(error);
  });
}

// Wrappers are new on each call, so two calls give different objects for the same transceiver. The
// list is a snapshot and does not follow later additions.
std::vector<std::shared_ptr<rtc_glue::RtpTransceiver>> get_transceivers(rtc_glue::PeerConnection& pc) {
  std::vector<std::shared_ptr<rtc_glue::RtpTransceiver>> result;
  for (auto& transceiver : pc.peer_connection()->GetTransceivers()) {
    result.push_back(std::make_shared<rtc_glue::RtpTransceiver>(pc.runtime(), transceiver, pc.peer_connection()));
  }
  return result;
}

namespace {
// The connection keeps ownership of its description and may replace it, so callers get a clone.
// Null passes through as null and means that no such description is set.
rtc_glue::UniqueSessionDescription copy_of(const ::webrtc::SessionDescriptionInterface* description) {
  if (description == nullptr) return nullptr;
  return rtc_glue::UniqueSessionDescription(new rtc_glue::SessionDescription(description->Clone()));
}
}  // namespace

rtc_glue::UniqueSessionDescription current_local_description(rtc_glue::PeerConnection& pc) {
  // libwebrtc's description accessors belong on the signaling thread.
  return pc.runtime()->signaling_thread()->BlockingCall(
      [&] { return copy_of(pc.peer_connection()->current_local_description()); });
}

// Null until a remote description has taken effect through a completed offer and answer; one that
// is still pending is not returned here.
rtc_glue::UniqueSessionDescription current_remote_description(rtc_glue::PeerConnection& pc) {
  return pc.runtime()->signaling_thread()->BlockingCall(
      [&] { return copy_of(pc.peer_connection()->current_remote_description()); });
}

// The number follows the same enum as on_signaling_change, so one decoder serves both.
int32_t signaling_state(rtc_glue::PeerConnection& pc) {
  return static_cast<int32_t>(pc.peer_connection()->signaling_state());
}

// Reads the state reported by on_connection_change, which covers the whole connection and not ICE
// alone.
int32_t connection_state(rtc_glue::PeerConnection& pc) {
  return static_cast<int32_t>(pc.peer_connection()->peer_connection_state());
}

// The wrapper keeps its pointer, so state queries still work afterwards. The destructor closes
// again, which does nothing on a connection that is already closed.
void close(rtc_glue::PeerConnection& pc) { pc.peer_connection()->Close(); }

}  // namespace quorin::rtc_bridge::peer_connection::ffi
