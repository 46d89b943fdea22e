#include "rtc_binding/native/peer_connection.h"

#include "rtc_binding/native/log_redaction.h"
#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::peer_connection::ffi;

SignalingState signaling_state::from_glue(int32_t value) {
  return enum_from_glue<SignalingState>(value, 6, "SignalingState");
}
PeerConnectionState peer_connection_state::from_glue(int32_t value) {
  return enum_from_glue<PeerConnectionState>(value, 6, "PeerConnectionState");
}

namespace {

using ObserverHolder = std::shared_ptr<PeerObserver>;
PeerObserver& observer_of(void* self) { return **static_cast<ObserverHolder*>(self); }

TrackEvent track_event(std::shared_ptr<rtc_glue::RtpTransceiver> transceiver) {
  auto receiver =
      rtc_bridge::rtp_transceiver::ffi::receiver(get<rtc_glue::RtpTransceiver>(transceiver, "RtpTransceiver"));
  std::vector<MediaStream> streams;
  for (auto& stream : rtc_bridge::rtp_receiver::ffi::streams(get<rtc_glue::RtpReceiver>(receiver, "RtpReceiver"))) {
    streams.push_back(MediaStream{std::move(stream)});
  }
  auto track = rtc_bridge::rtp_receiver::ffi::track(get<rtc_glue::RtpReceiver>(receiver, "RtpReceiver"));
  return TrackEvent{RtpReceiver{std::move(receiver)}, std::move(streams),
                    media_stream_track::wrap_native_track(std::move(track)), RtpTransceiver{std::move(transceiver)}};
}

// Events the layer does not deliver release their payload and do nothing more.
const rtc_glue::PeerConnectionObserverVtable observer_vtable{
    .on_signaling_change =
        [](void* self, int32_t state) noexcept {
          guard_callback("signaling handler", [&] {
            observer_of(self).on_signaling_change.deliver(
                [&](auto& handler) { handler(signaling_state::from_glue(state)); });
          });
        },
    .on_add_stream = [](void*, std::shared_ptr<rtc_glue::MediaStream>) noexcept {},
    .on_data_channel =
        [](void* self, std::shared_ptr<rtc_glue::DataChannel> channel) noexcept {
          guard_callback("data channel handler", [&] {
            observer_of(self).on_data_channel.deliver(
                [&](auto& handler) { handler(data_channel::register_observer(std::move(channel))); });
          });
        },
    .on_renegotiation_needed = [](void*) noexcept {},
    .on_negotiation_needed_event =
        [](void* self, uint32_t event_id) noexcept {
          guard_callback("negotiation handler", [&] {
            observer_of(self).on_negotiation_needed.deliver([&](auto& handler) { handler(event_id); });
          });
        },
    .on_ice_connection_change = [](void*, int32_t) noexcept {},
    .on_standardized_ice_connection_change =
        [](void* self, int32_t state) noexcept {
          guard_callback("ice connection handler", [&] {
            observer_of(self).on_ice_connection_change.deliver(
                [&](auto& handler) { handler(enum_from_glue<IceConnectionState>(state, 8, "IceConnectionState")); });
          });
        },
    .on_connection_change =
        [](void* self, int32_t state) noexcept {
          guard_callback("connection handler", [&] {
            observer_of(self).on_connection_change.deliver(
                [&](auto& handler) { handler(peer_connection_state::from_glue(state)); });
          });
        },
    .on_ice_gathering_change =
        [](void* self, int32_t state) noexcept {
          guard_callback("ice gathering handler", [&] {
            observer_of(self).on_ice_gathering_change.deliver(
                [&](auto& handler) { handler(enum_from_glue<IceGatheringState>(state, 3, "IceGatheringState")); });
          });
        },
    .on_ice_candidate =
        [](void* self, std::shared_ptr<rtc_glue::IceCandidate> candidate) noexcept {
          guard_callback("ice candidate handler", [&] {
            observer_of(self).on_ice_candidate.deliver(
                [&](auto& handler) { handler(IceCandidate{std::move(candidate)}); });
          });
        },
    .on_ice_candidate_error =
        [](void* self, std::string address, int32_t port, std::string url, int32_t error_code,
           std::string error_text) noexcept {
          guard_callback("ice candidate error handler", [&] {
            observer_of(self).on_ice_candidate_error.deliver([&](auto& handler) {
              handler(IceCandidateError{std::move(address), port, std::move(url), error_code, std::move(error_text)});
            });
          });
        },
    .on_ice_candidates_removed = [](void*, std::vector<std::shared_ptr<rtc_glue::Candidate>>) noexcept {},
    .on_ice_connection_receiving_change = [](void*, bool) noexcept {},
    .on_ice_selected_candidate_pair_changed = [](void*, rtc_glue::CandidatePairChangeEvent) noexcept {},
    .on_add_track = [](void*, std::shared_ptr<rtc_glue::RtpReceiver>,
                       std::vector<std::shared_ptr<rtc_glue::MediaStream>>) noexcept {},
    .on_track =
        [](void* self, std::shared_ptr<rtc_glue::RtpTransceiver> transceiver) noexcept {
          guard_callback("track handler", [&] {
            observer_of(self).on_track.deliver([&](auto& handler) { handler(track_event(std::move(transceiver))); });
          });
        },
    .on_remove_track = [](void*, std::shared_ptr<rtc_glue::RtpReceiver>) noexcept {},
    .on_interesting_usage = [](void*, int32_t) noexcept {},
    .release = [](void* self) noexcept { delete static_cast<ObserverHolder*>(self); },
};

rtc_glue::PeerConnection& glue(const PeerConnection& pc) {
  return get<rtc_glue::PeerConnection>(pc.handle, "PeerConnection");
}

// Completions run on libwebrtc's signaling thread and touch only their context and channel.
template <class T>
Sender<T> sender_of(rtc_glue::PeerContext context) {
  return take_context<Sender<T>>(std::move(context));
}

const rtc_glue::CreateSdpCompletion sdp_completion{
    .on_success =
        [](rtc_glue::PeerContext context, rtc_glue::UniqueSessionDescription description) noexcept {
          guard_callback("description completion", [&] {
            auto sender = sender_of<SessionDescription>(std::move(context));
            SessionDescription made{std::move(description)};
            remember_ice_passwords(jsep::session_description_to_string(made));
            sender->set_value(std::move(made));
          });
        },
    .on_error =
        [](rtc_glue::PeerContext context, rtc_glue::RtcError error) noexcept {
          guard_callback("description completion", [&] {
            sender_of<SessionDescription>(std::move(context))
                ->set_value(std::unexpected(rtc_error::from_glue(std::move(error))));
          });
        },
};

void complete_void(rtc_glue::PeerContext context, rtc_glue::RtcError error) noexcept {
  guard_callback("completion", [&] {
    auto sender = sender_of<void>(std::move(context));
    if (error.error_type == 0) {
      sender->set_value({});
    } else {
      sender->set_value(std::unexpected(rtc_error::from_glue(std::move(error))));
    }
  });
}

template <class T>
std::pair<rtc_glue::PeerContext, Pending<T>> channel(std::string operation) {
  auto sender = std::make_shared<std::promise<std::expected<T, RtcError>>>();
  Pending<T> pending(sender->get_future(), std::move(operation));
  return {make_peer_context(std::move(sender)), std::move(pending)};
}

}  // namespace

rtc_glue::PeerConnectionObserverWrapper make_observer_wrapper(std::shared_ptr<PeerObserver> observer) {
  return rtc_glue::PeerConnectionObserverWrapper(new ObserverHolder(std::move(observer)), &observer_vtable);
}

rtc_glue::RtcConfiguration rtc_configuration::to_glue(RtcConfiguration configuration) {
  rtc_glue::RtcConfiguration glue_configuration;
  for (auto& server : configuration.ice_servers) {
    glue_configuration.ice_servers.push_back(
        {std::move(server.urls), std::move(server.username), std::move(server.password)});
  }
  glue_configuration.continual_gathering_policy = static_cast<int32_t>(configuration.continual_gathering_policy);
  glue_configuration.ice_transport_type = static_cast<int32_t>(configuration.ice_transport_type) + 1;
  glue_configuration.enable_sctp_snap = configuration.enable_sctp_snap;
  return glue_configuration;
}

rtc_glue::RtcOfferAnswerOptions offer_options::to_glue(const OfferOptions& options) {
  rtc_glue::RtcOfferAnswerOptions glue_options;
  glue_options.offer_to_receive_video = options.offer_to_receive_video ? 1 : 0;
  glue_options.offer_to_receive_audio = options.offer_to_receive_audio ? 1 : 0;
  glue_options.ice_restart = options.ice_restart;
  return glue_options;
}

rtc_glue::RtcOfferAnswerOptions offer_options::answer_to_glue(const AnswerOptions&) {
  return rtc_glue::RtcOfferAnswerOptions{};
}

namespace peer_connection {

Pending<SessionDescription> create_offer(const PeerConnection& pc, OfferOptions options) {
  auto [context, pending] = channel<SessionDescription>("create_offer");
  ffi::create_offer(glue(pc), offer_options::to_glue(options), std::move(context), sdp_completion);
  return std::move(pending);
}

Pending<SessionDescription> create_answer(const PeerConnection& pc, AnswerOptions options) {
  auto [context, pending] = channel<SessionDescription>("create_answer");
  ffi::create_answer(glue(pc), offer_options::answer_to_glue(options), std::move(context), sdp_completion);
  return std::move(pending);
}

Pending<void> set_local_description(const PeerConnection& pc, SessionDescription description) {
  auto [context, pending] = channel<void>("set_local_description");
  ffi::set_local_description(glue(pc), std::move(description.handle), std::move(context), complete_void);
  return std::move(pending);
}

Pending<void> set_remote_description(const PeerConnection& pc, SessionDescription description) {
  auto [context, pending] = channel<void>("set_remote_description");
  auto& object = glue(pc);
  remember_ice_passwords(jsep::session_description_to_string(description));
  ffi::set_remote_description(object, std::move(description.handle), std::move(context), complete_void);
  return std::move(pending);
}

Pending<void> add_ice_candidate(const PeerConnection& pc, IceCandidate candidate) {
  auto [context, pending] = channel<void>("add_ice_candidate");
  auto& object = glue(pc);
  get<rtc_glue::IceCandidate>(candidate.handle, "IceCandidate");
  ffi::add_ice_candidate(object, std::move(candidate.handle), std::move(context), complete_void);
  return std::move(pending);
}

std::expected<void, RtcError> set_configuration(const PeerConnection& pc, RtcConfiguration configuration) {
  auto& object = glue(pc);
  remember_credentials(configuration.ice_servers);
  auto result = ffi::set_configuration(object, rtc_configuration::to_glue(std::move(configuration)));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return {};
}

std::expected<RtpTransceiver, RtcError> add_transceiver(const PeerConnection& pc, const RtcMediaTrack& track,
                                                        RtpTransceiverInit init) {
  auto& object = glue(pc);
  auto result = ffi::add_transceiver(object, media_stream_track::as_media(track), std::move(init));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return RtpTransceiver{std::move(*result)};
}

std::expected<RtpTransceiver, RtcError> add_transceiver_for_media(const PeerConnection& pc, MediaType kind,
                                                                  RtpTransceiverInit init) {
  auto& object = glue(pc);
  auto result = ffi::add_transceiver_for_media(object, static_cast<int32_t>(kind), std::move(init));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return RtpTransceiver{std::move(*result)};
}

std::expected<DataChannel, RtcError> create_data_channel(const PeerConnection& pc, std::string_view label,
                                                         DataChannelInit init) {
  auto& object = glue(pc);
  auto result = ffi::create_data_channel(object, std::string(label), data_channel_init::to_glue(std::move(init)));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return data_channel::register_observer(std::move(*result));
}

std::expected<void, RtcError> remove_track(const PeerConnection& pc, RtpSender sender) {
  auto& object = glue(pc);
  auto result = ffi::remove_track(object, std::move(sender.handle));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return {};
}

std::vector<RtpTransceiver> get_transceivers(const PeerConnection& pc) {
  std::vector<RtpTransceiver> result;
  for (auto& handle : ffi::get_transceivers(glue(pc))) result.push_back(RtpTransceiver{std::move(handle)});
  return result;
}

SignalingState signaling_state(const PeerConnection& pc) {
  return signaling_state::from_glue(ffi::signaling_state(glue(pc)));
}

PeerConnectionState connection_state(const PeerConnection& pc) {
  return peer_connection_state::from_glue(ffi::connection_state(glue(pc)));
}

std::optional<SessionDescription> local_description(const PeerConnection& pc) {
  auto handle = ffi::current_local_description(glue(pc));
  if (!handle) return std::nullopt;
  return SessionDescription{std::move(handle)};
}

std::optional<SessionDescription> remote_description(const PeerConnection& pc) {
  auto handle = ffi::current_remote_description(glue(pc));
  if (!handle) return std::nullopt;
  return SessionDescription{std::move(handle)};
}

void close(const PeerConnection& pc) { ffi::close(glue(pc)); }

void on_connection_change(const PeerConnection& pc, std::function<void(PeerConnectionState)> handler) {
  pc.observer->on_connection_change.set(std::move(handler));
}
void on_data_channel(const PeerConnection& pc, std::function<void(DataChannel)> handler) {
  pc.observer->on_data_channel.set(std::move(handler));
}
void on_ice_candidate(const PeerConnection& pc, std::function<void(IceCandidate)> handler) {
  pc.observer->on_ice_candidate.set(std::move(handler));
}
void on_ice_candidate_error(const PeerConnection& pc, std::function<void(IceCandidateError)> handler) {
  pc.observer->on_ice_candidate_error.set(std::move(handler));
}
void on_ice_connection_change(const PeerConnection& pc, std::function<void(IceConnectionState)> handler) {
  pc.observer->on_ice_connection_change.set(std::move(handler));
}
void on_ice_gathering_change(const PeerConnection& pc, std::function<void(IceGatheringState)> handler) {
  pc.observer->on_ice_gathering_change.set(std::move(handler));
}
void on_negotiation_needed(const PeerConnection& pc, std::function<void(uint32_t)> handler) {
  pc.observer->on_negotiation_needed.set(std::move(handler));
}
void on_signaling_change(const PeerConnection& pc, std::function<void(SignalingState)> handler) {
  pc.observer->on_signaling_change.set(std::move(handler));
}
void on_track(const PeerConnection& pc, std::function<void(TrackEvent)> handler) {
  pc.observer->on_track.set(std::move(handler));
}

}  // namespace peer_connection

}  // namespace quorin::rtc_binding::native
