#include "platform/h264_encoder/scripted.h"

#include <algorithm>
#include <stdexcept>

#include "platform/capture/clock.h"

namespace quorin::h264 {

namespace {

std::string value_text(const Value& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  return std::to_string(std::get<std::uint32_t>(value));
}

class ScriptedTransform final : public Transform {
 public:
  explicit ScriptedTransform(std::shared_ptr<Script> script) : script_(std::move(script)) {}

  std::expected<std::optional<std::uint32_t>, std::string> async_attribute() override {
    return std::optional<std::uint32_t>(script_->synchronous ? 0 : 1);
  }
  Done unlock_async() override { return note("unlock"); }
  std::expected<StreamIds, std::string> stream_ids() override { return StreamIds{}; }

  Done set_property(std::string_view id, Value value) override {
    std::lock_guard lock(script_->mutex);
    script_->calls.push_back("set " + std::string(id) + "=" + value_text(value));
    if (script_->refused.contains(id)) return std::unexpected("E_INVALIDARG");
    if (id == property::kForceKeyFrame) force_key_ = true;
    return {};
  }
  bool property_supported(std::string_view id) override {
    std::lock_guard lock(script_->mutex);
    script_->calls.push_back("supported " + std::string(id));
    return script_->supported.contains(id);
  }
  std::expected<Value, std::string> property(std::string_view id) override {
    if (id == property::kGopSize) return Value(std::uint32_t{0});
    return std::unexpected("E_NOTIMPL");
  }

  Done set_output_type(std::uint32_t, const MediaType& type) override {
    const std::uint32_t profile = type.profile.value_or(0);
    note("output profile " + std::to_string(profile));
    if ((profile == 256 && script_->refuses_constrained_baseline) || (profile == 66 && script_->refuses_baseline)) {
      return std::unexpected("MF_E_INVALIDMEDIATYPE");
    }
    output_ = type;
    return {};
  }
  Done set_input_type(std::uint32_t, const MediaType& type) override {
    input_ = type;
    return note("input");
  }
  std::expected<MediaType, std::string> output_current_type(std::uint32_t) override { return output_; }
  std::expected<MediaType, std::string> output_available_type(std::uint32_t, std::uint32_t) override { return output_; }
  Done set_device(const DeviceInfo&) override { return note("device"); }
  std::expected<OutputStreamInfo, std::string> output_stream_info(std::uint32_t) override {
    return OutputStreamInfo{script_->provides_samples ? kProvidesSamples : 0u, script_->stated_output_size};
  }

  Done begin_get_event(EventCallback callback) override {
    callback_ = std::move(callback);
    deliver();
    return {};
  }
  Done process_message(Message message) override {
    note("message " + std::to_string(static_cast<int>(message)));
    if (message == Message::start_of_stream) {
      for (std::uint32_t i = 0; i < script_->input_slots; ++i) events_.emplace_back(kNeedInput);
      deliver();
    }
    return {};
  }

  Done process_input(std::uint32_t, Sample sample) override {
    Bytes unit;
    bool give = false;
    {
      std::lock_guard lock(script_->mutex);
      script_->input_times.push_back(sample.time_100ns);
      if (script_->hold_samples) {
        script_->held.push_back(std::move(sample.release));
      } else if (sample.release) {
        sample.release();
      }
      if (!script_->no_output) {
        give = true;
        if (!script_->units.empty()) {
          unit = std::move(script_->units.front());
          script_->units.pop_front();
        } else if ((force_key_ || first_) && !script_->no_idr) {
          unit = scripted_key_unit();
        } else {
          unit = scripted_delta_unit();
          unit.resize(std::max(unit.size(), script_->delta_bytes), 0x9A);
        }
        force_key_ = false;
        first_ = false;
      }
    }
    if (give) {
      outputs_.push_back(Output{Output::Status::sample, std::move(unit), sample.time_100ns});
      events_.emplace_back(kHaveOutput);
    }
    if (!script_->hold_samples) events_.emplace_back(kNeedInput);
    deliver();
    return {};
  }

  std::expected<Output, std::string> process_output(std::uint32_t, Bytes* buffer) override {
    if (outputs_.empty()) return Output{Output::Status::need_more_input, {}, std::nullopt};
    if (!script_->provides_samples && buffer == nullptr) return std::unexpected("E_INVALIDARG: нет образца");
    if (script_->stream_change_header) {
      output_.sequence_header = std::move(*script_->stream_change_header);
      script_->stream_change_header.reset();
      events_.emplace_back(kHaveOutput);  // the picture is still there
      deliver();
      return Output{Output::Status::stream_change, {}, std::nullopt};
    }
    Output out = std::move(outputs_.front());
    outputs_.pop_front();
    return out;
  }

 private:
  Done note(std::string call) {
    std::lock_guard lock(script_->mutex);
    script_->calls.push_back(std::move(call));
    return {};
  }

  // Inline delivery: a callback that subscribes again is served by this same loop.
  void deliver() {
    if (delivering_) return;
    delivering_ = true;
    while (callback_ && !events_.empty()) {
      EventCallback call = std::move(callback_);
      callback_ = nullptr;
      EventResult event = events_.front();
      events_.pop_front();
      ++delivered_;
      if (script_->break_after_events && delivered_ > *script_->break_after_events) {
        event = std::unexpected("MF_E_SHUTDOWN");
      }
      call(std::move(event));
    }
    delivering_ = false;
  }

  std::shared_ptr<Script> script_;
  MediaType output_;
  MediaType input_;
  EventCallback callback_;
  std::deque<EventResult> events_;
  std::deque<Output> outputs_;
  std::uint32_t delivered_ = 0;
  bool delivering_ = false;
  bool force_key_ = false;
  bool first_ = true;
};

class ScriptedActivate final : public Activate {
 public:
  explicit ScriptedActivate(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  std::optional<std::string> friendly_name() const override { return script_->name; }
  std::expected<std::shared_ptr<Transform>, std::string> activate() override {
    if (script_->activation_stall.count() > 0) capture::clock::sleep_for(script_->activation_stall);
    if (script_->crash_on_activation) throw std::runtime_error("сбой драйвера");
    if (script_->activation_error) return std::unexpected(*script_->activation_error);
    transform_ = std::make_shared<ScriptedTransform>(script_);
    return transform_;
  }
  void shutdown_object() override {
    std::lock_guard lock(script_->mutex);
    script_->shut_down = true;
  }

 private:
  std::shared_ptr<Script> script_;
  std::shared_ptr<ScriptedTransform> transform_;
};

class ScriptedAdapter final : public Adapter {
 public:
  ScriptedAdapter(DeviceInfo device, std::vector<std::shared_ptr<Script>> scripts, std::optional<std::string> error)
      : device_(device), scripts_(std::move(scripts)), error_(std::move(error)) {}
  std::expected<DeviceInfo, std::string> describe() override { return device_; }
  std::expected<std::vector<std::shared_ptr<Activate>>, std::string> encoders(std::uint64_t) override {
    if (error_) return std::unexpected(*error_);
    std::vector<std::shared_ptr<Activate>> list;
    for (const auto& script : scripts_) list.push_back(std::make_shared<ScriptedActivate>(script));
    return list;
  }

 private:
  DeviceInfo device_;
  std::vector<std::shared_ptr<Script>> scripts_;
  std::optional<std::string> error_;
};

}  // namespace

Bytes scripted_key_unit() {
  return {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1F, 0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80, 0, 0, 0, 1, 0x65, 0x88, 0x84};
}

Bytes scripted_delta_unit() { return {0, 0, 0, 1, 0x41, 0x9A, 0x02}; }

std::shared_ptr<Adapter> scripted_adapter(DeviceInfo device, std::vector<std::shared_ptr<Script>> candidates,
                                          std::optional<std::string> enumeration_error) {
  return std::make_shared<ScriptedAdapter>(device, std::move(candidates), std::move(enumeration_error));
}

}  // namespace quorin::h264
