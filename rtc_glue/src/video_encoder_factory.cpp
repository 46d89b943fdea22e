/*
 * Picks a video encoder for an SDP format that may name a wanted backend in one of its parameters.
 * The outer factory checks the format and wraps a simulcast adapter, which calls back into
 * InternalFactory for the actual encoders. InternalFactory tries the named backend first and then
 * falls back to another encoder, except for the pass-through backend, which takes frames that are
 * already encoded. Adapters for other backends get a guard around them that drops such frames.
 */
#include "rtc_glue/src/video_encoder_factory.h"

#include <atomic>
#include <cstdlib>

#include "absl/strings/match.h"
#include "api/video_codecs/video_encoder_factory_template.h"
#include "api/video_codecs/video_encoder_factory_template_libvpx_vp8_adapter.h"
#include "api/video_codecs/video_encoder_factory_template_libvpx_vp9_adapter.h"
#include "api/video_codecs/video_encoder_factory_template_open_h264_adapter.h"
#include "media/engine/simulcast_encoder_adapter.h"
#include "rtc_base/logging.h"
#include "rtc_glue/src/encoded_video_frame_buffer.h"
#include "rtc_glue/src/passthrough_video_encoder.h"

namespace quorin::rtc_glue {
namespace {

// Indexed by the numeric value of EncoderBackend, so the order must follow the enum. The literal 6
// in the number and text conversions is the last index here and has to change with it.
constexpr const char* kBackendTexts[] = {"auto",  "software",     "hardware",  "nvenc",
                                         "vaapi", "videotoolbox", "preencoded"};

// Shared by all guards in the process, so the warning appears once and not for each encoder.
std::atomic<bool> guard_warned{false};

bool is_hardware_family(EncoderBackend backend) {
  return backend == EncoderBackend::Hardware || backend == EncoderBackend::Nvenc || backend == EncoderBackend::Vaapi ||
         backend == EncoderBackend::VideoToolbox;
}

// libwebrtc's fuzzy match: a format of the same name, the one of the same codec first.
std::optional<webrtc::SdpVideoFormat> fuzzy_match(const webrtc::SdpVideoFormat& format,
                                                  const std::vector<webrtc::SdpVideoFormat>& formats) {
  std::optional<webrtc::SdpVideoFormat> named;
  for (const auto& candidate : formats) {
    if (!absl::EqualsIgnoreCase(candidate.name, format.name)) continue;
    if (format.IsSameCodec(candidate)) return candidate;
    if (!named) named = candidate;
  }
  return named;
}

// Only logs: the variable has no influence on which encoder is chosen. It is read once for each
// InternalFactory, at construction.
void warn_preferred_hardware_encoder() {
  const char* value = std::getenv("LIVEKIT_PREFERRED_HW_ENCODER");
  if (!value) return;
  const std::string text(value);
  if (text == "nvenc") {
    RTC_LOG(LS_WARNING) << "LIVEKIT_PREFERRED_HW_ENCODER=nvenc requested, but NVENC support is not compiled in; "
                           "falling back to other encoders.";
  } else if (text == "vaapi") {
    RTC_LOG(LS_WARNING) << "LIVEKIT_PREFERRED_HW_ENCODER=vaapi requested, but VAAPI support is not compiled in; "
                           "falling back to other encoders.";
  } else {
    RTC_LOG(LS_WARNING) << "Ignoring invalid LIVEKIT_PREFERRED_HW_ENCODER=\"" << text
                        << "\"; expected \"nvenc\" or \"vaapi\".";
  }
}

}  // namespace

std::optional<EncoderBackend> encoder_backend_from_number(int32_t number) {
  if (number < 0 || number > 6) return std::nullopt;
  return static_cast<EncoderBackend>(number);
}

// Does no range check, so a value that came from a number must have passed
// encoder_backend_from_number.
const char* encoder_backend_text(EncoderBackend backend) { return kBackendTexts[static_cast<int32_t>(backend)]; }

std::optional<EncoderBackend> encoder_backend_from_text(const std::string& text) {
  // Starts at 1 so that "auto" yields none, just like unknown text. Callers then treat the format
  // as having no wanted backend.
  for (int32_t i = 1; i <= 6; ++i) {
    if (text == kBackendTexts[i]) return static_cast<EncoderBackend>(i);
  }
  return std::nullopt;
}

std::optional<EncoderBackend> parse_encoder_backend(const webrtc::SdpVideoFormat& format) {
  const auto found = format.parameters.find(kEncoderBackendParameter);
  if (found == format.parameters.end()) return std::nullopt;
  return encoder_backend_from_text(found->second);
}

// Works on a copy, and a format without the parameter comes back unchanged. The underlying
// factories are thus handed formats without this program's own parameter.
webrtc::SdpVideoFormat strip_encoder_backend(const webrtc::SdpVideoFormat& format) {
  webrtc::SdpVideoFormat stripped = format;
  stripped.parameters.erase(kEncoderBackendParameter);
  return stripped;
}

webrtc::SdpVideoFormat with_encoder_backend(const webrtc::SdpVideoFormat& format, EncoderBackend backend) {
  webrtc::SdpVideoFormat with = format;
  with.parameters[kEncoderBackendParameter] = encoder_backend_text(backend);
  return with;
}

// H265 and HEVC name the same codec, so "h265" matches "HEVC" although the texts differ.
bool codec_names_match(const std::string& a, const std::string& b) {
  if (absl::EqualsIgnoreCase(a, b)) return true;
  const auto hevc = [](const std::string& name) {
    return name.size() == 4 && (absl::EqualsIgnoreCase(name, "H265") || absl::EqualsIgnoreCase(name, "HEVC"));
  };
  return hevc(a) && hevc(b);
}

std::unique_ptr<webrtc::VideoEncoderFactory> software_encoder_factory() {
  return std::make_unique<webrtc::VideoEncoderFactoryTemplate<webrtc::LibvpxVp8EncoderTemplateAdapter,
                                                              webrtc::OpenH264EncoderTemplateAdapter,
                                                              webrtc::LibvpxVp9EncoderTemplateAdapter>>();
}

VideoEncoderFactory::InternalFactory::InternalFactory() : software_(software_encoder_factory()) {
  // The constructor registers just the pass-through entry; software encoders are kept apart in
  // software_ because they are matched differently.
  entries_.push_back({EncoderBackend::Preencoded, std::make_unique<PassthroughVideoEncoderFactory>()});
  warn_preferred_hardware_encoder();
}

// Hardware is a wildcard that accepts any entry of the hardware family, while Nvenc, for example,
// accepts only an Nvenc entry.
bool VideoEncoderFactory::InternalFactory::takes(const Entry& entry, EncoderBackend wanted) const {
  return entry.backend == wanted || (wanted == EncoderBackend::Hardware && is_hardware_family(entry.backend));
}

// Pass-through compares names only, so a differing profile does not rule it out. A real encoder
// must also agree on what IsSameCodec compares.
bool VideoEncoderFactory::InternalFactory::offers(const Entry& entry, const webrtc::SdpVideoFormat& supported,
                                                  const webrtc::SdpVideoFormat& format) {
  return entry.backend == EncoderBackend::Preencoded ? codec_names_match(supported.name, format.name)
                                                     : supported.IsSameCodec(format);
}

// Works in two stages. A named backend is tried first, and a null encoder there just moves the
// search on. The second stage ignores the wish and takes a matching entry other than pass-through,
// or else software. Software thus comes last when no backend is named.
std::unique_ptr<webrtc::VideoEncoder> VideoEncoderFactory::InternalFactory::CreateVideoEncoder(
    const webrtc::SdpVideoFormat& format) {
  const auto backend = parse_encoder_backend(format);
  const webrtc::SdpVideoFormat stripped = strip_encoder_backend(format);
  if (backend == EncoderBackend::Software) {
    if (auto match = fuzzy_match(stripped, software_->GetSupportedFormats())) {
      if (auto encoder = software_->CreateVideoEncoder(*match)) return encoder;
    }
  } else if (backend) {
    for (const auto& entry : entries_) {
      if (!takes(entry, *backend)) continue;
      for (const auto& supported : entry.factory->GetSupportedFormats()) {
        if (!offers(entry, supported, stripped)) continue;
        if (auto encoder = entry.factory->CreateVideoEncoder(stripped)) return encoder;
      }
    }
    // Falling back would put a real encoder behind an adapter that CreateVideoEncoder leaves
    // without a guard, and it would then be handed frames that are already encoded.
    if (backend == EncoderBackend::Preencoded) {
      RTC_LOG(LS_ERROR) << "Pre-encoded pass-through encoder is unavailable for " << format.name
                        << "; refusing to fall back to a real encoder.";
      return nullptr;
    }
  }
  if (backend) {
    RTC_LOG(LS_WARNING) << "Requested video encoder backend " << encoder_backend_text(*backend)
                        << " is unavailable for " << format.name << "; falling back to another compatible encoder.";
  }
  for (const auto& entry : entries_) {
    if (entry.backend == EncoderBackend::Preencoded) continue;
    for (const auto& supported : entry.factory->GetSupportedFormats()) {
      if (supported.IsSameCodec(stripped)) return entry.factory->CreateVideoEncoder(stripped);
    }
  }
  if (auto match = fuzzy_match(stripped, software_->GetSupportedFormats())) {
    return software_->CreateVideoEncoder(*match);
  }
  RTC_LOG(LS_ERROR) << "No VideoEncoder found for " << format.name;
  return nullptr;
}

std::vector<webrtc::SdpVideoFormat> VideoEncoderFactory::InternalFactory::GetSupportedFormats() const {
  std::vector<webrtc::SdpVideoFormat> formats = software_->GetSupportedFormats();
  for (const auto& entry : entries_) {
    if (entry.backend == EncoderBackend::Preencoded) continue;
    for (const auto& format : entry.factory->GetSupportedFormats()) formats.push_back(format);
  }
  // Marks the end of the real encoders' formats. Pass-through formats are offered only for codec
  // names found before this mark, so they cannot vouch for one another: a pass-through H265 format
  // is left out unless a real encoder lists H265 or HEVC.
  const size_t before = formats.size();
  for (const auto& entry : entries_) {
    if (entry.backend != EncoderBackend::Preencoded) continue;
    for (const auto& format : entry.factory->GetSupportedFormats()) {
      bool named = false;
      for (size_t i = 0; i < before; ++i) named = named || codec_names_match(formats[i].name, format.name);
      bool listed = false;
      // Looks only at the pass-through formats added so far; one that equals a real encoder's
      // format is still appended.
      for (size_t i = before; i < formats.size(); ++i) listed = listed || formats[i] == format;
      if (named && !listed) formats.push_back(format);
    }
  }
  return formats;
}

// Lists each format tagged with the backend that provides it, software last. A format of a
// specific hardware backend appears twice, under its own name and under the general "hardware",
// since a request for either would reach it. Pass-through is left out.
std::vector<webrtc::SdpVideoFormat> VideoEncoderFactory::InternalFactory::GetImplementations() const {
  std::vector<webrtc::SdpVideoFormat> formats;
  for (const auto& entry : entries_) {
    if (entry.backend == EncoderBackend::Preencoded) continue;
    for (const auto& format : entry.factory->GetSupportedFormats()) {
      formats.push_back(with_encoder_backend(format, entry.backend));
      if (is_hardware_family(entry.backend) && entry.backend != EncoderBackend::Hardware) {
        formats.push_back(with_encoder_backend(format, EncoderBackend::Hardware));
      }
    }
  }
  for (const auto& format : software_->GetSupportedFormats()) {
    formats.push_back(with_encoder_backend(format, EncoderBackend::Software));
  }
  return formats;
}

// Resolves the backend with the same helpers as CreateVideoEncoder but creates nothing. The
// scalability mode is put to the software factory only; a matching entry answers supported and
// power efficient whatever the mode.
webrtc::VideoEncoderFactory::CodecSupport VideoEncoderFactory::InternalFactory::QueryCodecSupport(
    const webrtc::SdpVideoFormat& format, absl::optional<std::string> scalability_mode) const {
  const auto backend = parse_encoder_backend(format);
  const webrtc::SdpVideoFormat stripped = strip_encoder_backend(format);
  const auto software_match = fuzzy_match(stripped, software_->GetSupportedFormats());
  if (backend == EncoderBackend::Software) {
    if (software_match) {
      const auto answer = software_->QueryCodecSupport(*software_match, scalability_mode);
      if (answer.is_supported) return answer;
    }
  } else if (backend) {
    for (const auto& entry : entries_) {
      if (!takes(entry, *backend)) continue;
      for (const auto& supported : entry.factory->GetSupportedFormats()) {
        if (offers(entry, supported, stripped)) return {true, true};
      }
    }
  }
  const CodecSupport software_answer =
      software_match ? software_->QueryCodecSupport(*software_match, scalability_mode) : CodecSupport{};
  // Software is asked before the other entries here, so its answer stands when both support the
  // format.
  if (software_answer.is_supported) return software_answer;
  for (const auto& entry : entries_) {
    if (entry.backend == EncoderBackend::Preencoded) continue;
    for (const auto& supported : entry.factory->GetSupportedFormats()) {
      if (supported.IsSameCodec(stripped)) return {true, true};
    }
  }
  return software_answer;
}

std::unique_ptr<webrtc::VideoEncoder> VideoEncoderFactory::CreateVideoEncoder(const webrtc::SdpVideoFormat& format) {
  // The format still carries the backend parameter, which does not disturb this check because
  // IsCodecInList compares the codec and its profile, not every parameter.
  if (!format.IsCodecInList(internal_->GetSupportedFormats())) return nullptr;
  // The adapter borrows the internal factory and asks it for encoders later, so this factory must
  // outlive the encoders it returns. The format goes in unstripped because InternalFactory reads
  // the backend from it.
  auto adapter = std::make_unique<webrtc::SimulcastEncoderAdapter>(internal_.get(), nullptr, format);
  if (parse_encoder_backend(format) == EncoderBackend::Preencoded) return adapter;
  return std::make_unique<EncodedFrameGuardEncoder>(std::move(adapter));
}

// A frame whose buffer converts to EncodedVideoFrameBuffer holds encoded data and no picture that
// the inner encoder could use, so it is dropped; other frames go straight through.
int32_t EncodedFrameGuardEncoder::Encode(const webrtc::VideoFrame& frame,
                                         const std::vector<webrtc::VideoFrameType>* frame_types) {
  if (EncodedVideoFrameBuffer::from_frame_buffer(frame.video_frame_buffer().get())) {
    // The exchange returns the old value in one atomic step, so only one caller logs even when
    // several encoders drop frames at once.
    if (!guard_warned.exchange(true)) {
      RTC_LOG(LS_WARNING) << "Dropping pre-encoded access unit sent to a non pass-through encoder; waiting for "
                             "the sender to switch onto the pass-through backend";
    }
    // Zero reports success, so the dropped frame is not taken for an encoder failure.
    return 0;
  }
  return inner_->Encode(frame, frame_types);
}

}  // namespace quorin::rtc_glue
