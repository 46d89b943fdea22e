#include "room/peer_transport.h"

#include "base/json.h"
#include <regex>

#include "rtc_binding/session_description.h"

namespace quorin::room {

namespace pc = rtc_binding::peer_connection;
namespace jsep = rtc_binding::jsep;

// Far more than a room sends before its description; one that sends more is refused.
constexpr std::size_t max_waiting_candidates = 256;

std::string candidate_json(const rtc_binding::IceCandidate& candidate) {
  return nlohmann::ordered_json{{"candidate", jsep::ice_candidate_to_string(candidate)},
                                {"sdpMid", jsep::ice_candidate_sdp_mid(candidate)},
                                {"sdpMLineIndex", jsep::ice_candidate_sdp_mline_index(candidate)}}
      .dump();
}

std::string with_opus_dtx(std::string sdp) {
  std::smatch found;
  std::vector<std::string> payloads;
  static const std::regex rtpmap(R"(a=rtpmap:(\d+) opus/48000)", std::regex::icase);
  for (auto it = std::sregex_iterator(sdp.begin(), sdp.end(), rtpmap); it != std::sregex_iterator(); ++it) {
    payloads.push_back((*it)[1]);
  }
  for (const auto& payload : payloads) {
    const std::regex fmtp("(a=fmtp:" + payload + " )([^\r\n]*)");
    if (std::regex_search(sdp, found, fmtp) && found[2].str().find("usedtx=") == std::string::npos) {
      sdp = std::regex_replace(sdp, fmtp, "$1$2;usedtx=1", std::regex_constants::format_first_only);
    }
  }
  return sdp;
}

std::expected<std::unique_ptr<PeerTransport>, std::string> PeerTransport::create(
    const rtc_binding::PeerConnectionFactory& factory, const livekit::JoinResponse& join, PeerHandlers handlers) {
  rtc_binding::RtcConfiguration configuration{
      {}, rtc_binding::ContinualGatheringPolicy::GatherContinually, rtc_binding::IceTransportsType::All, false};
  for (const auto& server : join.ice_servers()) {
    configuration.ice_servers.push_back(
        {{server.urls().begin(), server.urls().end()}, server.username(), server.credential()});
  }
  auto created = rtc_binding::peer_connection_factory::create_peer_connection(factory, configuration);
  if (!created) return std::unexpected("peer connection failed: " + rtc_binding::display(created.error()));
  std::unique_ptr<PeerTransport> transport(new PeerTransport(std::move(*created)));
  const auto& c = transport->pc_;
  pc::on_ice_candidate(c, [on = std::move(handlers.on_candidate)](rtc_binding::IceCandidate candidate) {
    on(candidate_json(candidate));
  });
  pc::on_track(c, std::move(handlers.on_track));
  pc::on_connection_change(c, std::move(handlers.on_state));
  if (handlers.on_data_channel) pc::on_data_channel(c, std::move(handlers.on_data_channel));
  return transport;
}

PeerTransport::~PeerTransport() { close(); }

void PeerTransport::close() {
  if (!pc_.handle) return;
  pc::close(pc_);
}

std::expected<void, std::string> PeerTransport::apply_remote(rtc_binding::SdpType type, const std::string& sdp) {
  auto description = jsep::create_session_description(type, sdp);
  if (!description)
    return std::unexpected("unreadable session description: " + rtc_binding::display(description.error()));
  if (auto applied = pc::set_remote_description(pc_, std::move(*description)).get(); !applied) {
    return std::unexpected("remote description refused: " + rtc_binding::display(applied.error()));
  }
  remote_applied_ = true;
  for (auto& candidate : waiting_) {
    if (auto added = pc::add_ice_candidate(pc_, std::move(candidate)).get(); !added) {
      return std::unexpected("candidate refused: " + rtc_binding::display(added.error()));
    }
  }
  waiting_.clear();
  return {};
}

std::expected<std::string, std::string> PeerTransport::answer(const std::string& offer) {
  if (auto applied = apply_remote(rtc_binding::SdpType::Offer, offer); !applied)
    return std::unexpected(applied.error());
  auto answer = pc::create_answer(pc_, {}).get();
  if (!answer) return std::unexpected("answer failed: " + rtc_binding::display(answer.error()));
  const std::string text = jsep::session_description_to_string(*answer);
  if (auto set = pc::set_local_description(pc_, std::move(*answer)).get(); !set) {
    return std::unexpected("answer refused: " + rtc_binding::display(set.error()));
  }
  return text;
}

std::expected<std::string, std::string> PeerTransport::offer(bool dtx) {
  auto made = pc::create_offer(pc_, {}).get();
  if (!made) return std::unexpected("offer failed: " + rtc_binding::display(made.error()));
  std::string text = jsep::session_description_to_string(*made);
  if (dtx) text = with_opus_dtx(std::move(text));
  auto munged = jsep::create_session_description(rtc_binding::SdpType::Offer, text);
  if (!munged) return std::unexpected("offer unreadable: " + rtc_binding::display(munged.error()));
  if (auto set = pc::set_local_description(pc_, std::move(*munged)).get(); !set) {
    return std::unexpected("offer refused: " + rtc_binding::display(set.error()));
  }
  return text;
}

std::expected<void, std::string> PeerTransport::accept_answer(const std::string& answer) {
  if (pc::signaling_state(pc_) != rtc_binding::SignalingState::HaveLocalOffer) {
    return std::unexpected("an answer without an offer");
  }
  return apply_remote(rtc_binding::SdpType::Answer, answer);
}

std::expected<void, std::string> PeerTransport::add_candidate(const std::string& candidate_init) {
  auto init = nlohmann::json::parse(candidate_init, nullptr, false);
  if (!init.is_object() || !init.contains("candidate") || !init["candidate"].is_string()) {
    return std::unexpected("unreadable candidate");
  }
  std::string line = init["candidate"];
  if (line.empty()) return {};  // the far side's end of candidates
  const std::string mid = init.value("sdpMid", nlohmann::json()).is_string() ? init["sdpMid"].get<std::string>() : "";
  const int index =
      init.value("sdpMLineIndex", nlohmann::json()).is_number_integer() ? init["sdpMLineIndex"].get<int>() : 0;
  auto candidate = jsep::create_ice_candidate_checked(mid, index, line);
  if (!candidate) return std::unexpected("unreadable candidate: " + rtc_binding::display(candidate.error()));
  if (!remote_applied_) {
    if (waiting_.size() >= max_waiting_candidates) return std::unexpected("too many candidates before the description");
    waiting_.push_back(std::move(*candidate));
    return {};
  }
  if (auto added = pc::add_ice_candidate(pc_, std::move(*candidate)).get(); !added) {
    return std::unexpected("candidate refused: " + rtc_binding::display(added.error()));
  }
  return {};
}

}  // namespace quorin::room
