#include "rtc_binding/native/stats_request.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace stats_request {

namespace {

std::atomic<uint32_t> stats_in_flight{0};

RtcError internal(std::string message) { return RtcError{RtcErrorType::Internal, std::move(message)}; }

// A ready result that asks nothing of the glue.
PendingStats answered(StatsResult result) {
  std::promise<StatsResult> promise;
  promise.set_value(std::move(result));
  return PendingStats(promise.get_future(), "get_stats");
}

}  // namespace

uint32_t in_flight() { return stats_in_flight.load(); }

StatsRequestContext::StatsRequestContext(std::promise<StatsResult> sender, std::weak_ptr<const void> receiver)
    : sender_(std::move(sender)), receiver_(std::move(receiver)) {}

StatsRequestContext::~StatsRequestContext() {
  if (!finished_) stats_in_flight.fetch_sub(1);
}

void StatsRequestContext::complete(std::string_view report) {
  if (finished_) return;
  finished_ = true;
  // Nobody waits: the report is not decoded.
  if (!receiver_.expired()) {
    StatsResult result = std::vector<RtcStats>{};
    if (!report.empty()) {
      auto decoded = parse_report(report);
      if (decoded) {
        result = std::move(*decoded);
      } else {
        result = std::unexpected(internal("get_stats report rejected"));
      }
    }
    sender_.set_value(std::move(result));
  }
  // The slot is released after the result was handed over.
  stats_in_flight.fetch_sub(1);
}

std::expected<std::pair<std::shared_ptr<StatsRequestContext>, PendingStats>, RtcError> begin() {
  uint32_t current = stats_in_flight.load();
  do {
    if (current >= max_in_flight) return std::unexpected(internal("get_stats busy"));
  } while (!stats_in_flight.compare_exchange_weak(current, current + 1));
  std::promise<StatsResult> sender;
  auto future = sender.get_future();
  auto presence = std::make_shared<const int>(0);
  auto context = std::make_shared<StatsRequestContext>(std::move(sender), presence);
  return std::pair{std::move(context), PendingStats(std::move(future), "get_stats", std::move(presence))};
}

void on_stats(rtc_glue::PeerContext context, std::string report) noexcept {
  guard_callback("statistics completion", [&] {
    std::unique_ptr<PeerContextValue> owned(static_cast<PeerContextValue*>(context.take()));
    // A context of another kind is released unread.
    auto* request = owned ? std::any_cast<std::shared_ptr<StatsRequestContext>>(&owned->value) : nullptr;
    if (request != nullptr && *request) (*request)->complete(report);
  });
}

StatsResult wait(PendingStats& receiving) { return receiving.get(); }

}  // namespace stats_request

namespace {

template <class GlueObject, class Ask>
PendingStats request(GlueObject& object, Ask ask) {
  auto begun = stats_request::begin();
  if (!begun) return stats_request::answered(std::unexpected(begun.error()));
  auto [context, pending] = std::move(*begun);
  ask(object, make_peer_context(std::move(context)));
  return std::move(pending);
}

}  // namespace

PendingStats peer_connection::get_stats(const PeerConnection& pc) {
  auto& object = get<rtc_glue::PeerConnection>(pc.handle, "PeerConnection");
  return request(object, [](rtc_glue::PeerConnection& glue, rtc_glue::PeerContext context) {
    rtc_bridge::peer_connection::ffi::get_stats(glue, std::move(context), stats_request::on_stats);
  });
}

PendingStats rtp_sender::get_stats(const RtpSender& sender) {
  auto& object = get<rtc_glue::RtpSender>(sender.handle, "RtpSender");
  return request(object, [](rtc_glue::RtpSender& glue, rtc_glue::SenderContext context) {
    rtc_bridge::rtp_sender::ffi::get_stats(glue, std::move(context), stats_request::on_stats);
  });
}

}  // namespace quorin::rtc_binding::native
