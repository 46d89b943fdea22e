#include "rtc_binding/native/stats_request.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace {

using StatsSender = Sender<std::string>;

void on_stats(rtc_glue::PeerContext context, std::string report) noexcept {
  guard_callback("statistics completion",
                 [&] { take_context<StatsSender>(std::move(context))->set_value(std::move(report)); });
}

std::pair<rtc_glue::PeerContext, Pending<std::string>> stats_channel() {
  auto sender = std::make_shared<std::promise<std::expected<std::string, RtcError>>>();
  Pending<std::string> pending(sender->get_future(), "get_stats");
  return {make_peer_context(std::move(sender)), std::move(pending)};
}

}  // namespace

Pending<std::string> peer_connection::get_stats(const PeerConnection& pc) {
  auto& object = get<rtc_glue::PeerConnection>(pc.handle, "PeerConnection");
  auto [context, pending] = stats_channel();
  rtc_bridge::peer_connection::ffi::get_stats(object, std::move(context), on_stats);
  return std::move(pending);
}

Pending<std::string> rtp_sender::get_stats(const RtpSender& sender) {
  auto& object = get<rtc_glue::RtpSender>(sender.handle, "RtpSender");
  auto [context, pending] = stats_channel();
  rtc_bridge::rtp_sender::ffi::get_stats(object, std::move(context), on_stats);
  return std::move(pending);
}

}  // namespace quorin::rtc_binding::native
