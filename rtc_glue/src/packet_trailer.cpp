/*
 * Carries per-frame metadata in a trailer inside encoded video payloads: the send path adds it,
 * the receive path strips it, and both report timing to an optional observer. Metadata is stored
 * under the encoder's timestamp, and encoder_timestamp maps an outgoing RTP timestamp back to that
 * key through an offset kept per SSRC. Codecs, observers and offsets have separate locks, and
 * observer callbacks run with none of them held. A handler ties one transformer to its sender or
 * receiver and has the codec table reread on the signaling thread when an unknown payload type
 * turns up.
 */
#include "rtc_glue/src/packet_trailer.h"

#include <chrono>

#include "absl/strings/ascii.h"
#include "rtc_base/logging.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/peer_connection_factory.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {
namespace {

// Microseconds since the system clock's epoch. It is wall time and can jump when the clock is
// adjusted, so differences between two readings are not exact durations.
int64_t system_now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Keeps a bounded number of entries and evicts the oldest first. Room is made before the duplicate
// check, so rewriting a timestamp in a full store also evicts an entry.
void FrameMetadataStore::store(uint32_t rtp_timestamp, TrailerMetadata metadata) {
  std::lock_guard guard(lock_);
  while (entries_.size() >= kTrailerMetadataEntries && !order_.empty()) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
  // A rewritten timestamp keeps its old place in the queue. Queuing it twice would let the first
  // eviction remove the entry and leave a stale key behind.
  if (!entries_.contains(rtp_timestamp)) order_.push_back(rtp_timestamp);
  entries_[rtp_timestamp] = std::move(metadata);
}

// Returns a copy and leaves the entry in place, so several encoded streams of one frame can look
// up the same metadata.
std::optional<TrailerMetadata> FrameMetadataStore::find(uint32_t rtp_timestamp) {
  std::lock_guard guard(lock_);
  const auto found = entries_.find(rtp_timestamp);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

size_t FrameMetadataStore::size() {
  std::lock_guard guard(lock_);
  return entries_.size();
}

// A null clock falls back to the system clock, so wall_now can call it without a check.
PacketTrailerTransformer::PacketTrailerTransformer(Direction direction, WallClock wall_clock)
    : direction_(direction), wall_clock_(wall_clock ? wall_clock : system_now_us) {}

int64_t PacketTrailerTransformer::wall_now() const { return wall_clock_(); }

// Replaces the whole table, so payload types from an earlier negotiation disappear. The name test
// ignores case: "AV1" and "av1" both match.
void PacketTrailerTransformer::set_codecs(const std::vector<webrtc::RtpCodecParameters>& codecs) {
  std::lock_guard guard(codecs_lock_);
  av1_payload_types_.clear();
  for (const auto& codec : codecs) {
    av1_payload_types_[static_cast<uint8_t>(codec.payload_type)] =
        absl::AsciiStrToLower(codec.name).find("av1") != std::string::npos;
  }
  // The table is fresh, so the next unknown payload type may ask for another refresh.
  refresh_pending_.store(false);
}

bool PacketTrailerTransformer::knows_payload_type(uint8_t payload_type) {
  std::lock_guard guard(codecs_lock_);
  return av1_payload_types_.contains(payload_type);
}

void PacketTrailerTransformer::on_unknown_payload_type(std::function<void()> refresh) {
  std::lock_guard guard(codecs_lock_);
  refresh_codecs_ = std::move(refresh);
}

// An unknown payload type counts as not AV1 for this frame. The refresh it asks for helps later
// frames only.
bool PacketTrailerTransformer::is_av1(uint8_t payload_type) {
  std::function<void()> refresh;
  {
    std::lock_guard guard(codecs_lock_);
    const auto found = av1_payload_types_.find(payload_type);
    if (found != av1_payload_types_.end()) return found->second;
    // The exchange lets one frame ask for the refresh; others with unknown types skip it until
    // set_codecs clears the flag. The function is copied here and called after the lock is
    // released, because a refresh that reached set_codecs directly would deadlock on the same
    // mutex.
    if (!refresh_pending_.exchange(true)) refresh = refresh_codecs_;
  }
  // Negotiated after the handler was made: read the codecs again, off this frame's path.
  if (refresh) refresh();
  return false;
}

void PacketTrailerTransformer::set_publish_observer(VideoPublishTimingObserverWrapper observer) {
  auto owner = std::make_shared<VideoPublishTimingObserverWrapper>(std::move(observer));
  // Declared before the guard, so it is destroyed after the unlock: if this was the last
  // reference, the old observer is released outside the lock.
  std::shared_ptr<VideoPublishTimingObserverWrapper> previous;
  std::lock_guard guard(publish_lock_);
  previous = std::exchange(publish_observer_, std::move(owner));
  publish_present_.store(true);
}

// A report already under way holds its own reference, so one more callback may still arrive after
// this returns.
void PacketTrailerTransformer::clear_publish_observer() {
  std::lock_guard guard(publish_lock_);
  publish_observer_.reset();
  publish_present_.store(false);
}

void PacketTrailerTransformer::set_subscribe_observer(VideoSubscribeTimingObserverWrapper observer) {
  auto owner = std::make_shared<VideoSubscribeTimingObserverWrapper>(std::move(observer));
  std::lock_guard guard(subscribe_lock_);
  subscribe_observer_ = std::move(owner);
  subscribe_present_.store(true);
}

void PacketTrailerTransformer::clear_subscribe_observer() {
  std::lock_guard guard(subscribe_lock_);
  subscribe_observer_.reset();
  subscribe_present_.store(false);
}

// The atomic flag spares the lock on each frame when nobody listens. The copied shared_ptr then
// keeps the observer alive during the callback, which runs unlocked and may therefore replace or
// clear the observer itself.
void PacketTrailerTransformer::report_publish(int32_t kind, uint64_t user_timestamp, uint32_t frame_id) {
  if (!publish_present_.load()) return;
  std::shared_ptr<VideoPublishTimingObserverWrapper> observer;
  {
    std::lock_guard guard(publish_lock_);
    observer = publish_observer_;
  }
  if (!observer || !*observer) return;
  observer->vtable().on_publish_timing(observer->object(), {kind, wall_now(), user_timestamp, frame_id});
}

// Leaves the flag check to transform_receive, but still tests the pointer, since the observer may
// have been cleared since then.
void PacketTrailerTransformer::report_subscribe(int32_t kind, int64_t time_us, uint64_t user_timestamp,
                                                uint32_t frame_id) {
  std::shared_ptr<VideoSubscribeTimingObserverWrapper> observer;
  {
    std::lock_guard guard(subscribe_lock_);
    observer = subscribe_observer_;
  }
  if (!observer || !*observer) return;
  observer->vtable().on_subscribe_timing(observer->object(), {kind, time_us, user_timestamp, frame_id});
}

void PacketTrailerTransformer::Transform(std::unique_ptr<webrtc::TransformableFrameInterface> frame) {
  // Sending takes this path even when disabled, because the announced timestamps must still be
  // consumed and the timing reported. A disabled receiver passes frames on untouched and
  // unreported.
  if (direction_ == kSend) return transform_send(std::move(frame));
  if (enabled_.load()) return transform_receive(std::move(frame));
  const uint32_t ssrc = frame->GetSsrc();
  if (auto callback = callback_for(ssrc)) {
    callback->OnTransformedFrame(std::move(frame));
    return;
  }
  RTC_LOG(LS_WARNING) << "PacketTrailerTransformer::Transform (disabled) has no callback"
                      << " direction=" << (direction_ == kSend ? "send" : "recv") << " ssrc=" << ssrc
                      << " rtp_ts=" << frame->GetTimestamp();
}

// Queues the timestamp of a frame about to be handed to libwebrtc, for encoder_timestamp to match
// with the next encoded frame. The queue is bounded, and the oldest announcement goes first.
void PacketTrailerTransformer::expect_frame(uint32_t encoder_timestamp) {
  std::lock_guard guard(offsets_lock_);
  if (announced_.size() >= kTrailerMetadataEntries) announced_.pop_front();
  announced_.push_back(encoder_timestamp);
}

// Must follow its own expect_frame before another frame is announced, since a refusal removes the
// newest entry. A delivered frame stays queued until encoder_timestamp takes it.
void PacketTrailerTransformer::frame_done(bool delivered) {
  std::lock_guard guard(offsets_lock_);
  // A frame libwebrtc refused never reaches the send path; the last announcement is its own.
  if (!delivered && !announced_.empty()) announced_.pop_back();
}

// Turns an RTP timestamp into the key the metadata was stored under. With 1000 announced and RTP
// timestamp 5000, the offset for this SSRC becomes 4000 and the result is 1000; a later 8000 with
// no announcement waiting gives 4000. An SSRC with no offset yet gets its RTP timestamp back
// unchanged.
uint32_t PacketTrailerTransformer::encoder_timestamp(uint32_t ssrc, uint32_t rtp_timestamp) {
  std::lock_guard guard(offsets_lock_);
  if (!announced_.empty()) {
    // Unsigned arithmetic keeps this right across the 32-bit wrap: RTP 100 minus announced
    // 4294967000 gives 396, and 100 minus 396 gives 4294967000 again.
    offsets_[ssrc] = rtp_timestamp - announced_.front();
    announced_.pop_front();
  }
  const auto found = offsets_.find(ssrc);
  return rtp_timestamp - (found == offsets_.end() ? 0 : found->second);
}

// Looks up the frame's metadata, adds the trailer if enabled and hands the frame on. Kind 1 is
// reported on entry and kind 2 just before the handover, so the two bracket the work done here.
void PacketTrailerTransformer::transform_send(std::unique_ptr<webrtc::TransformableFrameInterface> frame) {
  const uint32_t rtp_timestamp = frame->GetTimestamp();
  const uint32_t ssrc = frame->GetSsrc();
  // A frame without stored metadata goes on with a default one, and its timing is still reported.
  const TrailerMetadata metadata = metadata_.find(encoder_timestamp(ssrc, rtp_timestamp)).value_or(TrailerMetadata{});
  report_publish(1, metadata.user_timestamp, metadata.frame_id);
  if (enabled_.load()) {
    const BuiltTrailer trailer = build_trailer_payload(metadata.user_timestamp, metadata.frame_id, metadata.user_data);
    if (trailer.dropped_user_data) {
      RTC_LOG(LS_WARNING) << "BuildTrailerPayload dropping user_data: " << *trailer.dropped_user_data
                          << " bytes exceeds remaining trailer budget (" << trailer.budget << " bytes)";
    }
    // With no trailer bytes the frame keeps its data as it was.
    if (!trailer.bytes.empty()) {
      const ByteView payload(frame->GetData().data(), frame->GetData().size());
      Bytes out;
      // An AV1 payload is a sequence of OBUs, so the trailer has to be wrapped as one of them; for
      // other codecs the bytes are simply appended.
      if (is_av1(frame->GetPayloadType())) {
        out = av1_insert_trailer_obu(payload, build_trailer_obu(trailer.bytes));
      } else {
        out.reserve(payload.size() + trailer.bytes.size());
        out.assign(payload.begin(), payload.end());
        out.insert(out.end(), trailer.bytes.begin(), trailer.bytes.end());
      }
      // payload is a view into the frame's own buffer, so the new data is built completely in out
      // before it replaces the old.
      frame->SetData(out);
    }
  }
  auto callback = callback_for(ssrc);
  // Without a callback the frame is dropped when this returns, and its kind 1 report has no kind 2
  // to match.
  if (!callback) {
    RTC_LOG(LS_WARNING) << "PacketTrailerTransformer::TransformSend has no callback"
                        << " ssrc=" << ssrc << " rtp_ts=" << rtp_timestamp;
    return;
  }
  report_publish(2, metadata.user_timestamp, metadata.frame_id);
  callback->OnTransformedFrame(std::move(frame));
}

// Strips the trailer, if there is one, before the decoder gets the frame. Kind 0 is reported after
// stripping, since it carries the trailer's values, and kind 1 just before the handover.
void PacketTrailerTransformer::transform_receive(std::unique_ptr<webrtc::TransformableFrameInterface> frame) {
  const uint32_t rtp_timestamp = frame->GetTimestamp();
  const uint32_t ssrc = frame->GetSsrc();
  const ByteView payload(frame->GetData().data(), frame->GetData().size());
  auto stripped = is_av1(frame->GetPayloadType()) ? av1_extract_trailer_obu(payload) : strip_trailer(payload);
  // A payload without a recognised trailer passes unchanged, and its reports carry 0 for both the
  // timestamp and the frame id.
  if (stripped) frame->SetData(stripped->payload);
  const uint64_t user_timestamp = stripped ? stripped->metadata.user_timestamp : 0;
  const uint32_t frame_id = stripped ? stripped->metadata.frame_id : 0;
  // Read once for both reports, so an observer set in the middle of a frame does not receive kind
  // 1 without kind 0.
  const bool observed = subscribe_present_.load();
  if (observed) report_subscribe(0, wall_now(), user_timestamp, frame_id);
  auto callback = callback_for(ssrc);
  if (!callback) {
    RTC_LOG(LS_WARNING) << "PacketTrailerTransformer::TransformReceive has no callback"
                        << " ssrc=" << ssrc << " rtp_ts=" << rtp_timestamp;
    return;
  }
  if (observed) report_subscribe(1, wall_now(), user_timestamp, frame_id);
  callback->OnTransformedFrame(std::move(frame));
}

PacketTrailerHandler::PacketTrailerHandler(std::shared_ptr<RtcRuntime> runtime,
                                           rtc::scoped_refptr<PacketTrailerTransformer> transformer,
                                           rtc::scoped_refptr<webrtc::RtpSenderInterface> sender,
                                           rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver)
    : runtime_(std::move(runtime)),
      transformer_(std::move(transformer)),
      endpoint_(std::make_shared<Endpoint>(Endpoint{transformer_, std::move(sender), std::move(receiver)})) {
  // Fills the table now, so that a refresh is needed only for payload types negotiated later.
  endpoint_->read_codecs();
  // The refresh holds the endpoint weakly: the transformer keeps no reference back to its sender.
  std::weak_ptr<Endpoint> weak = endpoint_;
  rtc::Thread* signaling = runtime_->signaling_thread();
  transformer_->on_unknown_payload_type([weak, signaling] {
    // Posted, not waited for, so the frame that met the unknown type is not held up. If the
    // handler is gone by the time the task runs, the lock yields null and nothing happens.
    signaling->PostTask([weak] {
      if (auto endpoint = weak.lock()) endpoint->read_codecs();
    });
  });
}

// The sender or receiver also holds the transformer, which can outlive this handler, so the
// callback is taken back here.
PacketTrailerHandler::~PacketTrailerHandler() { transformer_->on_unknown_payload_type(nullptr); }

// The creating functions below set just one of the two. Were both set, the receiver's codecs would
// replace the sender's.
void PacketTrailerHandler::Endpoint::read_codecs() const {
  if (sender) transformer->set_codecs(sender->GetParameters().codecs);
  if (receiver) transformer->set_codecs(receiver->GetParameters().codecs);
}

// The key must be the timestamp that encoder_timestamp returns for the frame, and the entry must
// be stored before transform_send looks it up.
void PacketTrailerHandler::store_frame_metadata(uint32_t rtp_timestamp, const TrailerMetadata& metadata) {
  transformer_->metadata().store(rtp_timestamp, metadata);
}

// Lets the caller report kinds of its own through the same observer that gets kinds 1 and 2 from
// transform_send.
void PacketTrailerHandler::report_publish_timing(int32_t kind, uint64_t user_timestamp, uint32_t frame_id) {
  transformer_->report_publish(kind, user_timestamp, frame_id);
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_glue {

// libwebrtc and the handler share one transformer, which is how metadata stored through the
// handler reaches the frames. The sender must not be null.
std::shared_ptr<PacketTrailerHandler> new_sender_trailer_handler(
    std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::RtpSenderInterface> sender) {
  auto transformer = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kSend);
  sender->SetEncoderToPacketizerFrameTransformer(transformer);
  return std::make_shared<PacketTrailerHandler>(std::move(runtime), transformer, std::move(sender), nullptr);
}

// The receiving counterpart: the transformer sits between depacketizer and decoder, so the trailer
// is gone before decoding.
std::shared_ptr<PacketTrailerHandler> new_receiver_trailer_handler(
    std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) {
  auto transformer = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kReceive);
  receiver->SetDepacketizerToDecoderFrameTransformer(transformer);
  return std::make_shared<PacketTrailerHandler>(std::move(runtime), transformer, nullptr, std::move(receiver));
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::packet_trailer::ffi {

// The factory only supplies the runtime, whose signaling thread the codec refresh needs.
std::shared_ptr<rtc_glue::PacketTrailerHandler> new_packet_trailer_handler_for_sender(
    rtc_glue::PeerConnectionFactory& factory, std::shared_ptr<rtc_glue::RtpSender> sender) {
  return rtc_glue::new_sender_trailer_handler(factory.runtime(), sender->object);
}

std::shared_ptr<rtc_glue::PacketTrailerHandler> new_packet_trailer_handler_for_receiver(
    rtc_glue::PeerConnectionFactory& factory, std::shared_ptr<rtc_glue::RtpReceiver> receiver) {
  return rtc_glue::new_receiver_trailer_handler(factory.runtime(), receiver->object);
}

void set_enabled(rtc_glue::PacketTrailerHandler& handler, bool enabled) { handler.set_enabled(enabled); }

// Replaces an observer set earlier; there is one per transformer.
void set_publish_timing_observer(rtc_glue::PacketTrailerHandler& handler,
                                 rtc_glue::VideoPublishTimingObserverWrapper observer) {
  handler.transformer()->set_publish_observer(std::move(observer));
}

void clear_publish_timing_observer(rtc_glue::PacketTrailerHandler& handler) {
  handler.transformer()->clear_publish_observer();
}

void set_subscribe_timing_observer(rtc_glue::PacketTrailerHandler& handler,
                                   rtc_glue::VideoSubscribeTimingObserverWrapper observer) {
  handler.transformer()->set_subscribe_observer(std::move(observer));
}

void clear_subscribe_timing_observer(rtc_glue::PacketTrailerHandler& handler) {
  handler.transformer()->clear_subscribe_observer();
}

}  // namespace quorin::rtc_bridge::packet_trailer::ffi
