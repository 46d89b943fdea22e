#pragma once
// An H.264 encoder as the screen encoder drives it: an adapter lists candidate encoders, a candidate
// is activated into an asynchronous transform with attributes, stream ids, codec properties, media
// types, a device manager, an event subscription, messages, input samples that are released after
// use and output pulled one picture at a time. Backends: OpenH264 (openh264.h) and scripted
// candidates tests drive (scripted.h). Every failure is the backend's text; callers add prefixes.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorin::h264 {

using Done = std::expected<void, std::string>;
using Bytes = std::vector<std::uint8_t>;

// Codec properties by identifier (upper-case hexadecimal groups, no braces).
namespace property {
inline constexpr std::string_view kRateControlMode = "1C0608E9-370C-4710-8A58-CB6181C42423";
inline constexpr std::string_view kTemporalLayerCount = "19CAEBFF-B74D-4CFD-8C27-C2F9D97D5F52";
inline constexpr std::string_view kMeanBitRate = "F7222374-2144-4815-B550-A37F8E12EE52";
inline constexpr std::string_view kBufferSize = "0DB96574-B6A4-4C8B-8106-3773DE0310CD";
inline constexpr std::string_view kAdaptiveMode = "4419B185-DA1F-4F53-BC76-097D0C1EFB1E";
inline constexpr std::string_view kGopSize = "95F31B26-95A4-41AA-9303-246A7FC6EEF1";
inline constexpr std::string_view kLowLatencyMode = "9C27891A-ED7A-40E1-88E8-B22727A024EE";
inline constexpr std::string_view kIntelLowPower = "B28A6E64-3FF9-446A-8A4B-0D7A53413236";
inline constexpr std::string_view kForceKeyFrame = "398C1B98-8353-475A-9EF2-8F265D260345";
}  // namespace property

// A property value: an unsigned 32-bit number or a boolean.
using Value = std::variant<std::uint32_t, bool>;

enum class Subtype : std::uint8_t { nv12, h264 };

// A video media type with the attributes the encoder reads.
struct MediaType {
  Subtype subtype = Subtype::nv12;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps_numerator = 0;
  std::uint32_t fps_denominator = 1;
  std::uint32_t interlace_mode = 0;
  std::uint32_t yuv_matrix = 0;
  std::uint32_t nominal_range = 0;
  std::optional<std::uint32_t> avg_bitrate;
  std::optional<std::uint32_t> profile;  // 256 constrained baseline, 66 baseline
  Bytes sequence_header;                 // SPS and PPS in Annex-B form, when the encoder has them
  bool operator==(const MediaType&) const = default;
};

// Event types of the subscription.
inline constexpr std::int32_t kNeedInput = 601;
inline constexpr std::int32_t kHaveOutput = 602;

enum class Message : std::uint8_t { flush, begin_streaming, start_of_stream, end_of_stream };

// One NV12 picture given to the encoder; `release` runs once when the encoder is done with it.
struct Sample {
  std::shared_ptr<const Bytes> nv12;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int64_t time_100ns = 0;
  std::int64_t duration_100ns = 0;
  std::function<void()> release;
};

struct StreamIds {
  std::uint32_t input = 0;
  std::uint32_t output = 0;
};

inline constexpr std::uint32_t kProvidesSamples = 0x100;
inline constexpr std::uint32_t kCanProvideSamples = 0x200;

struct OutputStreamInfo {
  std::uint32_t flags = 0;
  std::uint32_t size = 0;
};

// What one output pull gives.
struct Output {
  enum class Status : std::uint8_t { sample, no_sample, need_more_input, stream_change } status = Status::no_sample;
  Bytes bytes;
  std::optional<std::int64_t> time_100ns;
};

// The device the encoder works on: an adapter's PCI vendor id and its locally unique id.
struct DeviceInfo {
  std::uint32_t vendor_id = 0;
  std::uint64_t luid = 0;
};

// An event, or the text of a failed event call.
using EventResult = std::expected<std::int32_t, std::string>;
// Called once per subscription, on a thread of the encoder's.
using EventCallback = std::function<void(EventResult)>;

class Transform {
 public:
  virtual ~Transform() = default;
  // The asynchronous attribute; none when the transform does not state it.
  virtual std::expected<std::optional<std::uint32_t>, std::string> async_attribute() = 0;
  virtual Done unlock_async() = 0;
  virtual std::expected<StreamIds, std::string> stream_ids() = 0;

  virtual Done set_property(std::string_view id, Value value) = 0;
  virtual bool property_supported(std::string_view id) = 0;
  virtual std::expected<Value, std::string> property(std::string_view id) = 0;

  virtual Done set_output_type(std::uint32_t stream, const MediaType& type) = 0;
  virtual Done set_input_type(std::uint32_t stream, const MediaType& type) = 0;
  virtual std::expected<MediaType, std::string> output_current_type(std::uint32_t stream) = 0;
  virtual std::expected<MediaType, std::string> output_available_type(std::uint32_t stream, std::uint32_t index) = 0;
  virtual Done set_device(const DeviceInfo& device) = 0;
  virtual std::expected<OutputStreamInfo, std::string> output_stream_info(std::uint32_t stream) = 0;

  // One outstanding subscription: the callback gets the next event (or the failure).
  virtual Done begin_get_event(EventCallback callback) = 0;
  virtual Done process_message(Message message) = 0;
  virtual Done process_input(std::uint32_t stream, Sample sample) = 0;
  // `buffer` is given when the transform does not provide its own samples.
  virtual std::expected<Output, std::string> process_output(std::uint32_t stream, Bytes* buffer) = 0;
};

// A candidate encoder of an adapter.
class Activate {
 public:
  virtual ~Activate() = default;
  virtual std::optional<std::string> friendly_name() const = 0;
  virtual std::expected<std::shared_ptr<Transform>, std::string> activate() = 0;
  // Ends the transform made from this candidate (its worker included); safe to call twice.
  virtual void shutdown_object() = 0;
};

// The adapter the screen is captured on.
class Adapter {
 public:
  virtual ~Adapter() = default;
  virtual std::expected<DeviceInfo, std::string> describe() = 0;
  // The H.264 encoders of this adapter taking NV12, best first.
  virtual std::expected<std::vector<std::shared_ptr<Activate>>, std::string> encoders(std::uint64_t luid) = 0;
};

// The encoding library's process-wide start, attempted once; every later call gets that outcome.
Done ensure_started();

}  // namespace quorin::h264
