// Two peer connections of one factory, negotiated over loopback through the binding API only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "rtc_binding/data_channel.h"
#include "rtc_binding/peer_connection.h"
#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/session_description.h"

namespace rtc_test {

using namespace std::chrono_literals;

// A thread-safe record that handlers append to and the test waits on.
template <class T>
class Recorder {
 public:
  // The lock is released before the notification, so a woken waiter does not run straight into a
  // held mutex.
  void push(T value) {
    {
      std::lock_guard lock(lock_);
      items_.push_back(std::move(value));
    }
    changed_.notify_all();
  }
  // The condition is tested before the first sleep, so items recorded earlier count. It runs with
  // the lock held and must not call back into the same recorder, which would deadlock. On timeout
  // the result is whatever the condition gives at that moment.
  bool wait_for(const std::function<bool(const std::vector<T>&)>& ready, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, timeout, [&] { return ready(items_); });
  }
  // Satisfied by more items than asked for; a test that needs an exact number has to compare
  // items() as well.
  bool wait_count(size_t count, std::chrono::milliseconds timeout = 10s) {
    return wait_for([&](const auto& items) { return items.size() >= count; }, timeout);
  }
  // A copy taken under the lock, so handlers may keep appending while the test reads it.
  std::vector<T> items() {
    std::lock_guard lock(lock_);
    return items_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<T> items_;
};

// A candidate in the form it travels in: text, media section id and section index.
struct Candidate {
  std::string sdp;
  std::string mid;
  int32_t mline_index;
};

// The connection is declared last and closed first, so no handler outlives the recorders.
struct Peer {
  // One list for every kind of event, which keeps the order between kinds as well as within each.
  Recorder<std::string> events;  // "signaling:1", "connection:2", ...
  Recorder<Candidate> candidates;
  Recorder<quorin::rtc_binding::TrackEvent> tracks;
  Recorder<quorin::rtc_binding::DataChannel> channels;
  quorin::rtc_binding::PeerConnection pc;
  ~Peer() {
    // The handle is null when a test stops before creating the connection, and there is then
    // nothing to close.
    if (pc.handle) quorin::rtc_binding::peer_connection::close(pc);
  }
};

// No ICE servers are listed, so gathering needs no STUN or TURN server and the two ends meet on
// local addresses.
inline quorin::rtc_binding::RtcConfiguration loopback_configuration() {
  return quorin::rtc_binding::RtcConfiguration{{},
                                               quorin::rtc_binding::ContinualGatheringPolicy::GatherOnce,
                                               quorin::rtc_binding::IceTransportsType::All,
                                               false};
}

// Installs recording handlers on every slot.
inline void record_events(Peer& peer) {
  namespace pc = quorin::rtc_binding::peer_connection;
  // Every handler here refers to the Peer itself, so it has to stay alive and in place while they
  // are installed. Install them before negotiating: negotiate reads the recorded candidates, and
  // earlier events would be lost. States are kept as their plain numbers.
  pc::on_signaling_change(peer.pc, [&peer](quorin::rtc_binding::SignalingState s) {
    peer.events.push("signaling:" + std::to_string(static_cast<int>(s)));
  });
  pc::on_connection_change(peer.pc, [&peer](quorin::rtc_binding::PeerConnectionState s) {
    peer.events.push("connection:" + std::to_string(static_cast<int>(s)));
  });
  pc::on_ice_connection_change(peer.pc, [&peer](quorin::rtc_binding::IceConnectionState s) {
    peer.events.push("ice:" + std::to_string(static_cast<int>(s)));
  });
  pc::on_ice_gathering_change(peer.pc, [&peer](quorin::rtc_binding::IceGatheringState s) {
    peer.events.push("gathering:" + std::to_string(static_cast<int>(s)));
  });
  pc::on_negotiation_needed(peer.pc, [&peer](uint32_t) { peer.events.push("negotiation"); });
  pc::on_ice_candidate(peer.pc, [&peer](quorin::rtc_binding::IceCandidate candidate) {
    // Turned into text at once, so the other side can only work from what signalling would carry.
    peer.candidates.push({quorin::rtc_binding::jsep::ice_candidate_to_string(candidate),
                          quorin::rtc_binding::jsep::ice_candidate_sdp_mid(candidate),
                          quorin::rtc_binding::jsep::ice_candidate_sdp_mline_index(candidate)});
  });
  pc::on_track(peer.pc, [&peer](quorin::rtc_binding::TrackEvent event) {
    // The name is recorded before the track itself, so a test that has waited for the track also
    // finds "track" in the event list.
    peer.events.push("track");
    peer.tracks.push(std::move(event));
  });
  pc::on_data_channel(peer.pc, [&peer](quorin::rtc_binding::DataChannel channel) {
    peer.events.push("datachannel");
    peer.channels.push(std::move(channel));
  });
}

// Hands the candidates gathered so far by `from` to `to`, re-parsing them from their three
// signalling values as a room client would; returns how many were added.
inline size_t trickle(Peer& from, Peer& to, size_t already) {
  auto gathered = from.candidates.items();
  for (size_t i = already; i < gathered.size(); ++i) {
    auto parsed = quorin::rtc_binding::jsep::create_ice_candidate_checked(gathered[i].mid, gathered[i].mline_index,
                                                                          gathered[i].sdp);
    // A candidate that fails to parse or to be added throws, which keeps it apart from the false
    // that negotiate returns on a timeout.
    if (!parsed) throw std::runtime_error(quorin::rtc_binding::display(parsed.error()));
    auto added = quorin::rtc_binding::peer_connection::add_ice_candidate(to.pc, std::move(*parsed)).get();
    if (!added) throw std::runtime_error(quorin::rtc_binding::display(added.error()));
  }
  return gathered.size();
}

// Offer, answer (re-parsed from text) and trickled candidates until both sides are connected.
inline bool negotiate(Peer& offerer, Peer& answerer, std::chrono::milliseconds timeout = 15s) {
  namespace pc = quorin::rtc_binding::peer_connection;
  namespace jsep = quorin::rtc_binding::jsep;
  auto offer = pc::create_offer(offerer.pc, {}).get();
  if (!offer) return false;
  // The text is taken before the description is moved into the connection, after which it can no
  // longer be read.
  const std::string offer_text = jsep::session_description_to_string(*offer);
  // Applying the local description starts gathering. The candidates wait in the recorder, because
  // the other side cannot take them until it has a remote description.
  if (!pc::set_local_description(offerer.pc, std::move(*offer)).get()) return false;
  auto remote_offer = jsep::create_session_description(quorin::rtc_binding::SdpType::Offer, offer_text);
  if (!remote_offer || !pc::set_remote_description(answerer.pc, std::move(*remote_offer)).get()) {
    return false;
  }
  auto answer = pc::create_answer(answerer.pc, {}).get();
  if (!answer) return false;
  const std::string answer_text = jsep::session_description_to_string(*answer);
  if (!pc::set_local_description(answerer.pc, std::move(*answer)).get()) return false;
  auto remote_answer = jsep::create_session_description(quorin::rtc_binding::SdpType::Answer, answer_text);
  if (!remote_answer || !pc::set_remote_description(offerer.pc, std::move(*remote_answer)).get()) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Each direction has its own position, since the two sides gather at their own pace.
  size_t to_answerer = 0, to_offerer = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    to_answerer = trickle(offerer, answerer, to_answerer);
    to_offerer = trickle(answerer, offerer, to_offerer);
    // Either side can get there first, and candidates keep flowing until both have.
    if (pc::connection_state(offerer.pc) == quorin::rtc_binding::PeerConnectionState::Connected &&
        pc::connection_state(answerer.pc) == quorin::rtc_binding::PeerConnectionState::Connected) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// The factory's H.264 in packetization mode 1, the form the pre-encoded path sends.
inline std::vector<quorin::rtc_binding::RtpCodecCapability> packetized_h264(
    const quorin::rtc_binding::PeerConnectionFactory& factory) {
  // The capabilities are a temporary; binding the loop to its member keeps the whole object alive
  // until the loop ends.
  for (auto& codec :
       quorin::rtc_binding::peer_connection_factory::rtp_capabilities(factory, quorin::rtc_binding::MediaType::Video)
           .codecs) {
    if (codec.mime_type == "video/H264" && codec.sdp_fmtp_line &&
        codec.sdp_fmtp_line->find("packetization-mode=1") != std::string::npos) {
      // The first match is enough. If the factory offers no such codec the list comes back empty.
      return {codec};
    }
  }
  return {};
}

}  // namespace rtc_test
