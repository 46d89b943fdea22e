// End-to-end encryption in the glue: the frame and packet format against the vectors the room's
// browser SDK makes, and the cryptor transformers on frames handed over as libwebrtc would.
#include <gtest/gtest.h>

#include "base/json.h"

#include "rtc_glue/src/e2ee_format.h"
#include "rtc_glue/src/frame_cryptor.h"
#include "rtc_glue/src/packet_trailer.h"
#include "tests/support/child_process.h"

namespace {

namespace e2ee = quorin::rtc_glue::e2ee;
using e2ee::Bytes;
using quorin::rtc_glue::FrameCryptionState;
using quorin::rtc_glue::FrameCryptorTransformer;
using quorin::rtc_glue::KeyProvider;
using quorin::rtc_glue::KeyProviderOptions;

Bytes from_hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

e2ee::FrameShape shape_of(const nlohmann::json& frame) {
  if (frame["kind"] == "audio") return {e2ee::MediaKind::Audio, e2ee::VideoCodec::Other, false};
  return {e2ee::MediaKind::Video, frame["codec"] == "vp8" ? e2ee::VideoCodec::Vp8 : e2ee::VideoCodec::H264,
          frame.value("type", "") == "key"};
}

// The IV a written frame carries: the 12 bytes before its last two, once unescaped.
e2ee::FrameIv iv_of(const Bytes& frame, const e2ee::FrameShape& shape) {
  const auto clear = e2ee::clear_part(frame, shape);
  const Bytes rest = clear->nal_units ? e2ee::unescape_rbsp(e2ee::ByteView(frame).subspan(clear->bytes))
                                      : Bytes(frame.begin() + static_cast<std::ptrdiff_t>(clear->bytes), frame.end());
  e2ee::FrameIv iv{};
  std::copy(rest.end() - 14, rest.end() - 2, iv.begin());
  return iv;
}

// A frame as the far end decrypts it: receivers rebuild every start code of the clear header with
// four bytes, which is why the sender authenticates it in that form.
Bytes as_received(const Bytes& frame, const e2ee::FrameShape& shape) {
  const auto clear = e2ee::clear_part(frame, shape);
  if (!clear->nal_units) return frame;
  Bytes out;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (i + 2 < clear->bytes && frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1 &&
        (i == 0 || frame[i - 1] != 0)) {
      out.push_back(0);
    }
    out.push_back(frame[i]);
  }
  return out;
}

TEST(E2eeFormat, FramesAndPacketsMatchTheBrowserSdksOwn) {
  test_support::ChildProcess node({"node", std::string(std::getenv("QUORIN_SOURCE_DIR")) + "/tools/e2ee-vectors.mjs"},
                                  true);
  const auto line = node.read_line(std::chrono::seconds(60));
  ASSERT_TRUE(line) << "the vector script wrote nothing";
  const auto vectors = nlohmann::json::parse(*line);
  const Bytes material = from_hex(vectors["material"]);
  const Bytes salt(e2ee::default_ratchet_salt.begin(), e2ee::default_ratchet_salt.end());
  const Bytes key = e2ee::derive_encryption_key(material, salt);
  ASSERT_EQ(key.size(), 16U);
  const auto key_index = vectors["keyIndex"].get<uint8_t>();

  for (const auto& frame : vectors["frames"]) {
    SCOPED_TRACE(frame.dump());
    const Bytes plain = from_hex(frame["bytes"]);
    const Bytes golden = from_hex(frame["encrypted"]);
    const auto shape = shape_of(frame);
    EXPECT_EQ(e2ee::frame_key_index(golden), key_index);
    EXPECT_EQ(e2ee::decrypt_frame(key, golden, shape), as_received(plain, shape));
    EXPECT_EQ(e2ee::encrypt_frame(key, iv_of(golden, shape), key_index, plain, shape), golden);
  }
  // The first frame of a stream counts from the pinned offset 0.
  const auto& first = vectors["frames"][0];
  EXPECT_EQ(iv_of(from_hex(first["encrypted"]), shape_of(first)), e2ee::frame_iv(first["ssrc"], first["timestamp"], 0));

  for (const auto& packet : vectors["packets"]) {
    const Bytes iv = from_hex(packet["iv"]);
    EXPECT_EQ(e2ee::decrypt_packet(key, iv, from_hex(packet["data"])), from_hex(packet["plain"]));
    EXPECT_EQ(e2ee::encrypt_packet(key, iv, from_hex(packet["plain"])), from_hex(packet["data"]));
    EXPECT_EQ(packet["keyIndex"], key_index);
  }

  // Written after the sender ratcheted: the first key does not read it, the next one does.
  const auto& ratcheted = vectors["ratcheted"];
  const Bytes written = from_hex(ratcheted["encrypted"]);
  EXPECT_FALSE(e2ee::decrypt_frame(key, written, shape_of(ratcheted)));
  const Bytes next = e2ee::derive_encryption_key(e2ee::ratchet_material(material, salt), salt);
  EXPECT_EQ(e2ee::decrypt_frame(next, written, shape_of(ratcheted)), from_hex(ratcheted["bytes"]));
}

TEST(E2eeFormat, TheClearPartOfEachKindOfFrame) {
  using e2ee::MediaKind;
  using e2ee::VideoCodec;
  struct Case {
    const char* what;
    Bytes frame;
    e2ee::FrameShape shape;
    std::optional<e2ee::ClearPart> clear;
  };
  const Bytes idr{0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3, 0, 0, 1, 0x65, 0x88, 0x84, 9, 9};
  const std::vector<Case> cases{
      {"audio keeps its TOC byte", {0x78, 1, 2}, {MediaKind::Audio}, e2ee::ClearPart{1, false}},
      {"VP8 key frame", Bytes(20, 1), {MediaKind::Video, VideoCodec::Vp8, true}, e2ee::ClearPart{10, false}},
      {"VP8 delta frame", Bytes(20, 1), {MediaKind::Video, VideoCodec::Vp8, false}, e2ee::ClearPart{3, false}},
      {"VP9", Bytes(20, 1), {MediaKind::Video, VideoCodec::Vp9, true}, e2ee::ClearPart{0, false}},
      {"AV1 is not covered", Bytes(20, 1), {MediaKind::Video, VideoCodec::Av1, true}, std::nullopt},
      {"H.264: up to the slice header", idr, {MediaKind::Video, VideoCodec::H264, true}, e2ee::ClearPart{17, true}},
      {"an unknown codec told by its bytes",
       idr,
       {MediaKind::Video, VideoCodec::Other, true},
       e2ee::ClearPart{17, true}},
      {"H.264 without a slice falls back",
       {0, 0, 0, 1, 0x67, 1, 2, 3},
       {MediaKind::Video, VideoCodec::H264, false},
       e2ee::ClearPart{3, false}},
      {"data before the first start code falls back",
       {5, 0, 0, 1, 0x65, 1, 2, 3},
       {MediaKind::Video, VideoCodec::H264, true},
       e2ee::ClearPart{10, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto clear = e2ee::clear_part(c.frame, c.shape);
    ASSERT_EQ(clear.has_value(), c.clear.has_value());
    if (clear) {
      EXPECT_EQ(clear->bytes, c.clear->bytes);
      EXPECT_EQ(clear->nal_units, c.clear->nal_units);
    }
  }
}

TEST(E2eeFormat, EscapingKeepsNalUnitsAndBrokenFramesDecryptToNothing) {
  const Bytes raw{0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 7, 0, 0};
  const Bytes escaped = e2ee::escape_rbsp(raw);
  EXPECT_EQ(escaped, (Bytes{0, 0, 3, 0, 0, 3, 0, 1, 0, 0, 3, 2, 0, 0, 3, 3, 7, 0, 0}));
  EXPECT_EQ(e2ee::unescape_rbsp(escaped), raw);

  const Bytes key(16, 7);
  const e2ee::FrameShape audio{e2ee::MediaKind::Audio};
  const auto sealed = e2ee::encrypt_frame(key, e2ee::frame_iv(1, 2, 3), 0, Bytes{0x78, 1, 2, 3}, audio);
  ASSERT_TRUE(sealed);
  for (const Bytes& broken :
       {Bytes{}, Bytes{0x78}, Bytes{0x78, 12, 0}, Bytes{0x78, 0, 0}, Bytes(sealed->begin(), sealed->end() - 1)}) {
    EXPECT_FALSE(e2ee::decrypt_frame(key, broken, audio));
  }
  Bytes flipped = *sealed;
  flipped[2] ^= 1;
  EXPECT_FALSE(e2ee::decrypt_frame(key, flipped, audio));
  EXPECT_FALSE(e2ee::encrypt_frame(Bytes(15, 1), e2ee::frame_iv(1, 2, 3), 0, Bytes{1, 2}, audio)) << "no such key size";
}

// An IDR slice whose picture parameter set id lies past the clear bytes: what receivers read of
// it before decryption still names the right set, with as many IVs as it took.
TEST(E2eeFormat, AnIdrSliceStillNamesItsParameterSetOnTheWire) {
  const Bytes idr{0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21, 0xA0, 0x33, 0x44, 0x55, 0x66, 0x77};
  ASSERT_EQ(e2ee::h264_idr_pps_id(e2ee::ByteView(idr).subspan(4)), 0U);
  const e2ee::FrameShape shape{e2ee::MediaKind::Video, e2ee::VideoCodec::H264, true};
  const Bytes key(16, 3);
  for (uint32_t start = 0; start < 8; ++start) {
    uint32_t count = start;
    int ivs = 0;
    const auto sealed = e2ee::encrypt_frame_for_receivers(
        key, [&] { return ++ivs, e2ee::frame_iv(9, 3000, count++); }, 0, idr, shape);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(e2ee::h264_idr_pps_id(e2ee::ByteView(*sealed).subspan(4)), 0U) << "after " << ivs << " IVs";
    EXPECT_EQ(e2ee::decrypt_frame(key, *sealed, shape), idr);
  }
  EXPECT_FALSE(e2ee::h264_idr_pps_id(Bytes{0x41, 0x9a}));
}

// An encoded audio frame as libwebrtc hands it to a transformer.
class CryptorAudioFrame final : public webrtc::TransformableFrameInterface {
 public:
  CryptorAudioFrame(Bytes data, uint32_t timestamp) : data_(std::move(data)), timestamp_(timestamp) {}
  rtc::ArrayView<const uint8_t> GetData() const override { return data_; }
  void SetData(rtc::ArrayView<const uint8_t> data) override { data_.assign(data.begin(), data.end()); }
  uint8_t GetPayloadType() const override { return 111; }
  uint32_t GetSsrc() const override { return 4321; }
  uint32_t GetTimestamp() const override { return timestamp_; }

 private:
  Bytes data_;
  uint32_t timestamp_;
};

class Delivered : public webrtc::TransformedFrameCallback {
 public:
  void OnTransformedFrame(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override {
    frames.push_back(Bytes(frame->GetData().begin(), frame->GetData().end()));
  }
  std::vector<Bytes> frames;
};

struct States {
  std::vector<int32_t> seen;
};
constexpr quorin::rtc_glue::FrameCryptorObserverVtable kStatesTable{
    [](void* self, std::string, int32_t state) noexcept { static_cast<States*>(self)->seen.push_back(state); },
    [](void*) noexcept {}};

// One end of an audio stream: a transformer, where its frames go, the states it reported.
struct End {
  End(FrameCryptorTransformer::Direction direction, std::shared_ptr<KeyProvider> provider)
      : keys(std::move(provider)),
        transformer(
            rtc::make_ref_counted<FrameCryptorTransformer>(direction, "alice", e2ee::MediaKind::Audio, 0, keys)),
        out(rtc::make_ref_counted<Delivered>()) {
    transformer->RegisterTransformedFrameCallback(out);
    transformer->set_observer(
        std::make_shared<quorin::rtc_glue::RtcFrameCryptorObserverWrapper>(&states, &kStatesTable));
    transformer->set_enabled(true);
  }
  // What came out for one frame in; empty when it was dropped.
  std::optional<Bytes> pass(const Bytes& frame, uint32_t timestamp = 960) {
    const size_t before = out->frames.size();
    transformer->Transform(std::make_unique<CryptorAudioFrame>(frame, timestamp));
    if (out->frames.size() == before) return std::nullopt;
    return out->frames.back();
  }
  std::shared_ptr<KeyProvider> keys;
  States states;
  rtc::scoped_refptr<FrameCryptorTransformer> transformer;
  rtc::scoped_refptr<Delivered> out;
};

std::shared_ptr<KeyProvider> provider_with(std::optional<Bytes> key, KeyProviderOptions options = {}) {
  auto provider = std::make_shared<KeyProvider>(std::move(options));
  if (key) provider->set_shared_key(0, *key);
  return provider;
}

const Bytes kOpus{0x78, 10, 20, 30, 40, 50};
const Bytes kKey(32, 1);

TEST(FrameCryptor, FramesEncryptedAtOneEndDecryptAtTheOtherWithItsStates) {
  End sender(FrameCryptorTransformer::kSend, provider_with(kKey));
  End receiver(FrameCryptorTransformer::kReceive, provider_with(kKey));
  const auto sealed = sender.pass(kOpus);
  ASSERT_TRUE(sealed);
  EXPECT_NE(*sealed, kOpus);
  EXPECT_EQ((*sealed)[0], 0x78) << "the TOC byte stays clear";
  EXPECT_EQ(receiver.pass(*sealed), kOpus);
  EXPECT_EQ(sender.states.seen, (std::vector<int32_t>{1}));
  EXPECT_EQ(receiver.states.seen, (std::vector<int32_t>{1}));
  EXPECT_EQ(sender.transformer->last_state(), FrameCryptionState::Ok);

  // Switched off, both ends pass frames untouched; an empty frame always goes on as it is.
  sender.transformer->set_enabled(false);
  receiver.transformer->set_enabled(false);
  EXPECT_EQ(sender.pass(kOpus), kOpus);
  EXPECT_EQ(receiver.pass(kOpus), kOpus);
  sender.transformer->set_enabled(true);
  EXPECT_EQ(sender.pass(Bytes{}), Bytes{});
}

TEST(FrameCryptor, AWrongKeyOrNoKeyIsReportedAndTheFrameGoesNoFurther) {
  End sender(FrameCryptorTransformer::kSend, provider_with(kKey));
  const auto sealed = *sender.pass(kOpus);
  End wrong(FrameCryptorTransformer::kReceive, provider_with(Bytes(32, 2)));
  EXPECT_FALSE(wrong.pass(sealed));
  EXPECT_EQ(wrong.states.seen, (std::vector<int32_t>{static_cast<int32_t>(FrameCryptionState::DecryptionFailed)}));
  End keyless(FrameCryptorTransformer::kReceive, provider_with(std::nullopt));
  EXPECT_FALSE(keyless.pass(sealed));
  EXPECT_EQ(keyless.states.seen, (std::vector<int32_t>{static_cast<int32_t>(FrameCryptionState::MissingKey)}));
  End mute(FrameCryptorTransformer::kSend, provider_with(std::nullopt));
  EXPECT_FALSE(mute.pass(kOpus));
  EXPECT_EQ(mute.states.seen, (std::vector<int32_t>{static_cast<int32_t>(FrameCryptionState::MissingKey)}));
  // A key index from the wire beyond the ring names no key.
  Bytes far = sealed;
  far.back() = 200;
  End receiver(FrameCryptorTransformer::kReceive, provider_with(kKey));
  EXPECT_FALSE(receiver.pass(far));
  EXPECT_EQ(receiver.states.seen.back(), static_cast<int32_t>(FrameCryptionState::MissingKey));
}

TEST(FrameCryptor, ARatchetedSenderIsFollowedWithinTheWindow) {
  End sender(FrameCryptorTransformer::kSend, provider_with(kKey));
  End receiver(FrameCryptorTransformer::kReceive, provider_with(kKey));
  ASSERT_TRUE(sender.keys->ratchet_key("alice", 0));
  ASSERT_TRUE(sender.keys->ratchet_key("alice", 0));
  EXPECT_EQ(receiver.pass(*sender.pass(kOpus)), kOpus);
  EXPECT_EQ(receiver.states.seen, (std::vector<int32_t>{static_cast<int32_t>(FrameCryptionState::KeyRatcheted)}));
  EXPECT_EQ(receiver.pass(*sender.pass(kOpus, 1920)), kOpus);
  EXPECT_EQ(receiver.states.seen.back(), static_cast<int32_t>(FrameCryptionState::Ok)) << "the ratchet was kept";

  End narrow(FrameCryptorTransformer::kReceive, provider_with(kKey, {.ratchet_window_size = 1}));
  EXPECT_FALSE(narrow.pass(*sender.pass(kOpus, 2880)));
}

// Frames ending in the magic trailer: a way to slip clear media into an encrypted room, so they
// pass only where the provider was made to allow it; either way they are counted.
TEST(FrameCryptor, MagicTrailerFramesAreDroppedUnlessAllowed) {
  const Bytes trailer{'L', 'K', 'R', 'O', 'O', 'M'};
  Bytes injected = kOpus;
  injected.insert(injected.end(), trailer.begin(), trailer.end());
  End guarded(FrameCryptorTransformer::kReceive, provider_with(kKey));
  guarded.keys->set_magic_trailer(trailer);
  EXPECT_FALSE(guarded.pass(injected));
  EXPECT_EQ(guarded.keys->magic_trailer_frames(), 1U);
  End allowing(FrameCryptorTransformer::kReceive, provider_with(kKey, {.pass_magic_trailer_frames = true}));
  allowing.keys->set_magic_trailer(trailer);
  EXPECT_EQ(allowing.pass(injected), kOpus);
  EXPECT_EQ(allowing.keys->magic_trailer_frames(), 1U);
}

TEST(FrameCryptor, ChainedWithTheTrailerTheTrailerStaysReadableAndTheFrameDecrypts) {
  auto sending_keys = provider_with(kKey);
  auto cryptor = rtc::make_ref_counted<FrameCryptorTransformer>(FrameCryptorTransformer::kSend, "alice",
                                                                e2ee::MediaKind::Audio, 0, sending_keys);
  cryptor->set_enabled(true);
  auto trailer = rtc::make_ref_counted<quorin::rtc_glue::PacketTrailerTransformer>(
      quorin::rtc_glue::PacketTrailerTransformer::kSend);
  trailer->metadata().store(960, {7, 9, {}});
  trailer->expect_frame(960);
  auto chain = rtc::make_ref_counted<quorin::rtc_glue::ChainedFrameTransformer>(cryptor, trailer);
  auto wire = rtc::make_ref_counted<Delivered>();
  chain->RegisterTransformedFrameCallback(wire);
  chain->Transform(std::make_unique<CryptorAudioFrame>(kOpus, 960));
  ASSERT_EQ(wire->frames.size(), 1U);
  const Bytes sent = wire->frames[0];
  const auto carried = quorin::rtc_glue::strip_trailer(sent);
  ASSERT_TRUE(carried) << "the trailer is readable on the wire";
  EXPECT_EQ(carried->metadata.frame_id, 9U);

  auto receiving = rtc::make_ref_counted<FrameCryptorTransformer>(FrameCryptorTransformer::kReceive, "alice",
                                                                  e2ee::MediaKind::Audio, 0, provider_with(kKey));
  receiving->set_enabled(true);
  auto stripping = rtc::make_ref_counted<quorin::rtc_glue::PacketTrailerTransformer>(
      quorin::rtc_glue::PacketTrailerTransformer::kReceive);
  auto back = rtc::make_ref_counted<quorin::rtc_glue::ChainedFrameTransformer>(stripping, receiving);
  auto decoder = rtc::make_ref_counted<Delivered>();
  back->RegisterTransformedFrameCallback(decoder);
  back->Transform(std::make_unique<CryptorAudioFrame>(sent, 960));
  ASSERT_EQ(decoder->frames.size(), 1U);
  EXPECT_EQ(decoder->frames[0], kOpus);
}

}  // namespace
