#include "rtc_glue/src/e2ee_format.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

#include <openssl/evp.h>
#include <openssl/kdf.h>

namespace quorin::rtc_glue::e2ee {

namespace {

std::optional<Bytes> hkdf_sha256(ByteView material, ByteView salt, size_t length) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                      &EVP_PKEY_CTX_free);
  // The scheme derives with 128 zero bytes of info.
  const std::array<uint8_t, 128> info{};
  Bytes out(length);
  size_t out_length = length;
  if (!context || EVP_PKEY_derive_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(), static_cast<int>(salt.size())) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(context.get(), material.data(), static_cast<int>(material.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(context.get(), info.data(), static_cast<int>(info.size())) <= 0 ||
      EVP_PKEY_derive(context.get(), out.data(), &out_length) <= 0 || out_length != length) {
    return std::nullopt;
  }
  return out;
}

const EVP_CIPHER* gcm_for(size_t key_size) {
  if (key_size == 16) return EVP_aes_128_gcm();
  if (key_size == 32) return EVP_aes_256_gcm();
  return nullptr;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<Bytes> gcm_seal(ByteView key, ByteView iv, ByteView aad, ByteView plain) {
  const EVP_CIPHER* cipher = gcm_for(key.size());
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (cipher == nullptr || !context) return std::nullopt;
  Bytes out(plain.size() + tag_length);
  int written = 0, last = 0;
  if (EVP_EncryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), iv.data()) != 1 ||
      (!aad.empty() &&
       EVP_EncryptUpdate(context.get(), nullptr, &written, aad.data(), static_cast<int>(aad.size())) != 1) ||
      EVP_EncryptUpdate(context.get(), out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out.data() + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_length),
                          out.data() + plain.size()) != 1) {
    return std::nullopt;
  }
  return out;
}

std::optional<Bytes> gcm_open(ByteView key, ByteView iv, ByteView aad, ByteView sealed) {
  const EVP_CIPHER* cipher = gcm_for(key.size());
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (cipher == nullptr || !context || sealed.size() < tag_length || iv.empty()) return std::nullopt;
  // Decrypted in place over a copy of the ciphertext.
  Bytes out(sealed.begin(), sealed.end() - static_cast<std::ptrdiff_t>(tag_length));
  Bytes tag(sealed.end() - static_cast<std::ptrdiff_t>(tag_length), sealed.end());
  int written = 0, last = 0;
  if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), iv.data()) != 1 ||
      (!aad.empty() &&
       EVP_DecryptUpdate(context.get(), nullptr, &written, aad.data(), static_cast<int>(aad.size())) != 1) ||
      EVP_DecryptUpdate(context.get(), out.data(), &written, out.data(), static_cast<int>(out.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_length), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out.data() + written, &last) != 1) {
    return std::nullopt;
  }
  return out;
}

bool start_code_at(ByteView data, size_t pos, size_t length) {
  if (pos + length > data.size()) return false;
  for (size_t i = 0; i + 1 < length; ++i) {
    if (data[pos + i] != 0) return false;
  }
  return data[pos + length - 1] == 1;
}

// The next start code at or after `pos` and before `search`, as (position, length); the end
// (`data.size()`) when there is none. Zeros are found with memchr: frames are mostly not zero.
std::pair<size_t, size_t> next_start_code(ByteView data, size_t pos, size_t search) {
  while (pos < search) {
    const void* zero = std::memchr(data.data() + pos, 0, search - pos);
    if (zero == nullptr) break;
    pos = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data.data());
    if (pos + 1 < search && start_code_at(data, pos, 4)) return {pos, 4};
    if (start_code_at(data, pos, 3)) return {pos, 3};
    ++pos;
  }
  return {data.size(), 0};
}

bool is_slice(uint8_t nal_header) {
  const uint8_t type = nal_header & 0x1F;
  return type == 1 || type == 5;
}

// Every three-byte start code of the clear header written with four, as receivers rebuild them.
Bytes long_start_codes(ByteView header) {
  Bytes out;
  out.reserve(header.size() + 4);
  for (size_t i = 0; i < header.size(); ++i) {
    if (i + 2 < header.size() && header[i] == 0 && header[i + 1] == 0 && header[i + 2] == 1 &&
        (i == 0 || header[i - 1] != 0)) {
      out.push_back(0);
    }
    out.push_back(header[i]);
  }
  return out;
}

// Where a run first holds 00 00 followed by a byte of at most 3, which the NAL syntax must escape.
// No zero comes just before that place, so escaping may start there afresh.
std::optional<size_t> first_escape(ByteView data) {
  size_t i = 0;
  while (i + 2 < data.size()) {
    const void* zero = std::memchr(data.data() + i, 0, data.size() - 2 - i);
    if (zero == nullptr) return std::nullopt;
    i = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data.data());
    if (data[i + 1] == 0 && data[i + 2] <= 3) return i;
    ++i;
  }
  return std::nullopt;
}

// One AES-GCM context keyed once; each frame, or each trial of an IV, sets its own IV.
class FrameSealer {
 public:
  explicit FrameSealer(ByteView key) {
    const EVP_CIPHER* cipher = gcm_for(key.size());
    ready_ = cipher != nullptr && context_ &&
             EVP_EncryptInit_ex(context_.get(), cipher, nullptr, nullptr, nullptr) == 1 &&
             EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv_length), nullptr) == 1 &&
             EVP_EncryptInit_ex(context_.get(), nullptr, nullptr, key.data(), nullptr) == 1;
  }
  bool ready() const { return ready_; }
  // The sealed text of `plain` after `aad`, written at `out`, with the tag after it.
  bool seal(const FrameIv& iv, ByteView aad, ByteView plain, uint8_t* out) {
    int written = 0;
    return EVP_EncryptInit_ex(context_.get(), nullptr, nullptr, nullptr, iv.data()) == 1 &&
           (aad.empty() ||
            EVP_EncryptUpdate(context_.get(), nullptr, &written, aad.data(), static_cast<int>(aad.size())) == 1) &&
           EVP_EncryptUpdate(context_.get(), out, &written, plain.data(), static_cast<int>(plain.size())) == 1 &&
           EVP_EncryptFinal_ex(context_.get(), out + written, &written) == 1 &&
           EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_length),
                               out + plain.size()) == 1;
  }

 private:
  CipherContext context_{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
  bool ready_ = false;
};

// The frame: the clear header, then the ciphertext, tag, IV, its length and the key index; for
// NAL units the header with four-byte start codes and the rest escaped (rarely needed for
// ciphertext, so it is only checked for).
std::optional<Bytes> seal_frame(FrameSealer& sealer, const FrameIv& iv, uint8_t key_index, ByteView frame,
                                const ClearPart& clear) {
  const ByteView plain_header = frame.first(clear.bytes);
  Bytes out = clear.nal_units ? long_start_codes(plain_header) : Bytes(plain_header.begin(), plain_header.end());
  const size_t header_size = out.size();
  const ByteView plain = frame.subspan(clear.bytes);
  out.reserve(header_size + plain.size() + tag_length + iv_length + 2);
  out.resize(header_size + plain.size() + tag_length);
  if (!sealer.seal(iv, ByteView(out).first(header_size), plain, out.data() + header_size)) return std::nullopt;
  out.insert(out.end(), iv.begin(), iv.end());
  out.push_back(static_cast<uint8_t>(iv_length));
  out.push_back(key_index);
  if (!clear.nal_units) return out;
  // Escaped from the first place that needs it; ciphertext rarely does before the IV.
  const auto at = first_escape(ByteView(out).subspan(header_size));
  if (!at) return out;
  const Bytes rest(out.begin() + static_cast<std::ptrdiff_t>(header_size + *at), out.end());
  out.resize(header_size + *at);
  escape_rbsp_into(out, rest);
  return out;
}

}  // namespace

Bytes derive_encryption_key(ByteView material, ByteView salt) {
  return hkdf_sha256(material, salt, 16).value_or(Bytes{});
}

Bytes ratchet_material(ByteView material, ByteView salt) { return hkdf_sha256(material, salt, 32).value_or(Bytes{}); }

std::optional<ClearPart> clear_part(ByteView frame, const FrameShape& shape) {
  if (shape.kind == MediaKind::Audio) return ClearPart{1, false};
  const ClearPart vp8{shape.key_frame ? size_t{10} : size_t{3}, false};
  switch (shape.codec) {
    case VideoCodec::Av1:
      return std::nullopt;
    case VideoCodec::Vp8:
      return vp8;
    case VideoCodec::Vp9:
      return ClearPart{0, false};
    default:
      break;
  }
  // The first slice NAL unit; a frame with data before its first start code, or without a slice,
  // is treated as the scheme's fallback does. A unit that begins in the last three bytes is not
  // counted, as the browser SDK's scan does not count it.
  if (frame.size() >= 3) {
    const size_t search = frame.size() - 3;
    auto [pos, length] = next_start_code(frame, 0, search);
    const bool leading_data =
        std::any_of(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(std::min(pos, frame.size())),
                    [](uint8_t byte) { return byte != 0; });
    while (!leading_data && length > 0) {
      const size_t start = pos + length;
      if (start >= search) break;
      if (is_slice(frame[start])) return ClearPart{start + 2, true};
      std::tie(pos, length) = next_start_code(frame, start, search);
    }
  }
  return vp8;
}

FrameIv frame_iv(uint32_t ssrc, uint32_t rtp_timestamp, uint32_t send_count) {
  FrameIv iv{};
  const uint32_t words[3] = {ssrc, rtp_timestamp, rtp_timestamp - send_count % 0xFFFF};
  for (size_t w = 0; w < 3; ++w) {
    for (size_t b = 0; b < 4; ++b) iv[w * 4 + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
  }
  return iv;
}

std::optional<Bytes> encrypt_frame(ByteView key, const FrameIv& iv, uint8_t key_index, ByteView frame,
                                   const FrameShape& shape) {
  const auto clear = clear_part(frame, shape);
  FrameSealer sealer(key);
  if (!clear || clear->bytes > frame.size() || !sealer.ready()) return std::nullopt;
  return seal_frame(sealer, iv, key_index, frame, *clear);
}

std::optional<uint32_t> h264_idr_pps_id(ByteView nal_unit) {
  if (nal_unit.empty() || (nal_unit[0] & 0x1F) != 5) return std::nullopt;
  // The three first fields of the slice header fit in 16 bytes.
  const Bytes rbsp = unescape_rbsp(nal_unit.subspan(1, std::min<size_t>(16, nal_unit.size() - 1)));
  const size_t bit_length = rbsp.size() * 8;
  size_t bit = 0;
  const auto read_bit = [&]() -> uint32_t {
    const size_t at = bit++;
    return at < bit_length ? (rbsp[at >> 3] >> (7 - (at & 7))) & 1 : 0;
  };
  const auto read_ue = [&]() -> uint64_t {
    int zeros = 0;
    while (read_bit() == 0 && bit < bit_length) ++zeros;
    uint64_t value = 1;
    for (int i = 0; i < zeros && i < 40; ++i) value = value * 2 + read_bit();
    return value - 1;
  };
  read_ue();
  read_ue();
  const uint64_t id = read_ue();
  if (bit > bit_length || id > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(id);
}

std::optional<Bytes> encrypt_frame_for_receivers(ByteView key, const std::function<FrameIv()>& next_iv,
                                                 uint8_t key_index, ByteView frame, const FrameShape& shape) {
  constexpr int attempts = 16;
  const auto clear = clear_part(frame, shape);
  FrameSealer sealer(key);
  if (!clear || clear->bytes > frame.size() || !sealer.ready()) return std::nullopt;
  FrameIv iv = next_iv();
  const auto true_id =
      clear->nal_units && clear->bytes >= 2 ? h264_idr_pps_id(frame.subspan(clear->bytes - 2)) : std::nullopt;
  if (true_id) {
    // The counter mode's first 16 bytes depend on the IV alone, so they are tried without the rest.
    const ByteView plain = frame.subspan(clear->bytes);
    const Bytes header = long_start_codes(frame.first(clear->bytes));
    const size_t prefix = std::min<size_t>(16, plain.size());
    std::array<uint8_t, 16 + tag_length> start{};
    for (int attempt = 1; attempt < attempts; ++attempt) {
      if (!sealer.seal(iv, header, plain.first(prefix), start.data())) return std::nullopt;
      Bytes sent(frame.begin() + static_cast<std::ptrdiff_t>(clear->bytes - 2),
                 frame.begin() + static_cast<std::ptrdiff_t>(clear->bytes));
      escape_rbsp_into(sent, ByteView(start).first(prefix));
      if (h264_idr_pps_id(sent) == true_id) break;
      iv = next_iv();
    }
  }
  return seal_frame(sealer, iv, key_index, frame, *clear);
}

std::optional<uint8_t> frame_key_index(ByteView frame) {
  if (frame.size() < 2) return std::nullopt;
  return frame.back();
}

std::optional<Bytes> decrypt_frame(ByteView key, ByteView frame, const FrameShape& shape) {
  const auto clear = clear_part(frame, shape);
  if (!clear || clear->bytes > frame.size()) return std::nullopt;
  const ByteView header = frame.first(clear->bytes);
  Bytes unescaped;
  ByteView rest = frame.subspan(clear->bytes);
  if (clear->nal_units) {
    unescaped = unescape_rbsp(rest);
    rest = unescaped;
  }
  if (rest.size() < 2) return std::nullopt;
  const size_t iv_size = rest[rest.size() - 2];
  if (iv_size == 0 || rest.size() < 2 + iv_size + tag_length) return std::nullopt;
  const ByteView iv = rest.subspan(rest.size() - 2 - iv_size, iv_size);
  auto plain = gcm_open(key, iv, header, rest.first(rest.size() - 2 - iv_size));
  if (!plain) return std::nullopt;
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), plain->begin(), plain->end());
  return out;
}

std::optional<Bytes> encrypt_packet(ByteView key, ByteView iv, ByteView data) { return gcm_seal(key, iv, {}, data); }

std::optional<Bytes> decrypt_packet(ByteView key, ByteView iv, ByteView data) { return gcm_open(key, iv, {}, data); }

void escape_rbsp_into(Bytes& out, ByteView data) {
  // Runs without a zero byte are copied whole; only what follows two zeros is looked at byte by byte.
  int zeros = 0;
  size_t i = 0;
  while (i < data.size()) {
    if (zeros < 2) {
      const void* zero = std::memchr(data.data() + i, 0, data.size() - i);
      const size_t next = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data.data()) : data.size();
      if (next > i) {
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(next));
        zeros = 0;
        i = next;
        continue;
      }
      out.push_back(0);
      ++zeros;
      ++i;
      continue;
    }
    const uint8_t byte = data[i++];
    if (byte <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
}

Bytes escape_rbsp(ByteView data) {
  Bytes out;
  out.reserve(data.size() + data.size() / 64 + 4);
  escape_rbsp_into(out, data);
  return out;
}

Bytes unescape_rbsp(ByteView data) {
  Bytes out;
  out.reserve(data.size());
  for (size_t i = 0; i < data.size();) {
    if (data.size() - i >= 3 && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 3) {
      out.push_back(0);
      out.push_back(0);
      i += 3;
    } else {
      out.push_back(data[i++]);
    }
  }
  return out;
}

}  // namespace quorin::rtc_glue::e2ee
