// Encrypting a 1080p H.264 key frame in the media room's end-to-end format against a bare AES-GCM
// over the same bytes, in the same run: the frame format must cost at most 1.2 times the cipher.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <memory>

#include "rtc_glue/src/e2ee_format.h"
#include "tests/rtc_glue/h264_publisher.h"

namespace {

namespace e2ee = quorin::rtc_glue::e2ee;

// Encodes on the first call only and hands the same bytes to both benchmarks, so their times
// compare. Both call it before their timed loop, which keeps the encoding out of the figures.
// Gives up after 100 tries without a key unit and returns an empty frame.
const e2ee::Bytes& key_frame() {
  static const e2ee::Bytes frame = [] {
    rtc_glue_test::H264Publisher publisher(1920, 1080, 6'000'000);
    for (int i = 0; i < 100; ++i) {
      if (auto unit = publisher.next(true); unit && unit->key)
        return e2ee::Bytes(unit->bytes.begin(), unit->bytes.end());
    }
    return e2ee::Bytes();
  }();
  return frame;
}

// AES-128 reads exactly 16 bytes from this pointer, so the length must stay 16.
const e2ee::Bytes kKey(16, 0x24);

void EncryptH264KeyFrame1080p(benchmark::State& state) {
  const auto& frame = key_frame();
  if (frame.empty()) return state.SkipWithError("no key frame from the encoder");
  const e2ee::FrameShape shape{e2ee::MediaKind::Video, e2ee::VideoCodec::H264, true};
  uint32_t count = 0;
  for (auto _ : state) {
    // The counter moves on with each call for an IV, since GCM must not repeat one under the same
    // key.
    benchmark::DoNotOptimize(e2ee::encrypt_frame_for_receivers(
        kKey, [&] { return e2ee::frame_iv(1, 90000, count++); }, 0, frame, shape));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
  state.counters["bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(EncryptH264KeyFrame1080p)->Unit(benchmark::kMicrosecond);

void BareAesGcmOverTheSameBytes(benchmark::State& state) {
  const auto& frame = key_frame();
  const e2ee::FrameIv iv = e2ee::frame_iv(1, 90000, 0);
  // GCM ciphertext is as long as its plaintext, so the tag goes right behind it, at frame.size().
  e2ee::Bytes out(frame.size() + e2ee::tag_length);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  for (auto _ : state) {
    int written = 0, last = 0;
    // Passing the key on each pass counts the key setup in the baseline too.
    EVP_EncryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, kKey.data(), iv.data());
    EVP_EncryptUpdate(context.get(), out.data(), &written, frame.data(), static_cast<int>(frame.size()));
    // Adds no bytes in GCM but completes the tag, so it must come before the tag is fetched.
    EVP_EncryptFinal_ex(context.get(), out.data() + written, &last);
    EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + frame.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BareAesGcmOverTheSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
