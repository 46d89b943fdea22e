#include "rtc_glue/src/e2ee_format.h"

#include <algorithm>
#include <cstring>
#include <memory>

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
  const size_t plain_size = sealed.size() - tag_length;
  Bytes out(plain_size);
  Bytes tag(sealed.end() - tag_length, sealed.end());
  int written = 0, last = 0;
  if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), iv.data()) != 1 ||
      (!aad.empty() &&
       EVP_DecryptUpdate(context.get(), nullptr, &written, aad.data(), static_cast<int>(aad.size())) != 1) ||
      EVP_DecryptUpdate(context.get(), out.data(), &written, sealed.data(), static_cast<int>(plain_size)) != 1 ||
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

// The offsets where NAL units begin; none when the frame has data before its first start code.
std::optional<std::vector<size_t>> nal_unit_offsets(ByteView data) {
  std::vector<size_t> offsets;
  if (data.size() < 3) return offsets;
  const size_t search = data.size() - 3;
  size_t start = 0, pos = 0;
  while (pos < search) {
    while (pos < search && !(pos + 1 < search && start_code_at(data, pos, 4)) && !start_code_at(data, pos, 3)) ++pos;
    if (pos >= search) pos = data.size();
    size_t end = pos;
    while (end > start && data[end - 1] == 0) --end;
    if (start == 0) {
      if (end != start) return std::nullopt;
    } else {
      offsets.push_back(start);
    }
    const size_t code = pos + 3 < data.size() && start_code_at(data, pos, 4) ? 4 : 3;
    start = pos = pos + code;
  }
  return offsets;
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
  // An access unit that is not one, or holds no slice, is treated as the scheme's fallback does.
  if (const auto offsets = nal_unit_offsets(frame)) {
    for (const size_t offset : *offsets) {
      if (offset < frame.size() && is_slice(frame[offset])) return ClearPart{offset + 2, true};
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
  if (!clear || clear->bytes > frame.size()) return std::nullopt;
  const ByteView plain_header = frame.first(clear->bytes);
  const Bytes header =
      clear->nal_units ? long_start_codes(plain_header) : Bytes(plain_header.begin(), plain_header.end());
  auto body = gcm_seal(key, iv, header, frame.subspan(clear->bytes));
  if (!body) return std::nullopt;
  body->insert(body->end(), iv.begin(), iv.end());
  body->push_back(static_cast<uint8_t>(iv_length));
  body->push_back(key_index);
  Bytes out;
  out.reserve(header.size() + body->size() + body->size() / 64 + 8);
  out.assign(header.begin(), header.end());
  if (clear->nal_units) {
    escape_rbsp_into(out, *body);
  } else {
    out.insert(out.end(), body->begin(), body->end());
  }
  return out;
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
  if (!clear || clear->bytes > frame.size()) return std::nullopt;
  FrameIv iv = next_iv();
  const auto true_id =
      clear->nal_units && clear->bytes >= 2 ? h264_idr_pps_id(frame.subspan(clear->bytes - 2)) : std::nullopt;
  if (true_id) {
    // The counter mode's first 16 bytes depend on the IV alone, so they are tried without the rest.
    const ByteView plain = frame.subspan(clear->bytes);
    const Bytes header = long_start_codes(frame.first(clear->bytes));
    for (int attempt = 1; attempt < attempts; ++attempt) {
      auto start = gcm_seal(key, iv, header, plain.first(std::min<size_t>(16, plain.size())));
      if (!start) return std::nullopt;
      start->resize(std::min<size_t>(16, plain.size()));
      Bytes sent(frame.begin() + static_cast<std::ptrdiff_t>(clear->bytes - 2),
                 frame.begin() + static_cast<std::ptrdiff_t>(clear->bytes));
      escape_rbsp_into(sent, *start);
      if (h264_idr_pps_id(sent) == true_id) break;
      iv = next_iv();
    }
  }
  return encrypt_frame(key, iv, key_index, frame, shape);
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
