#include "platform/audio_devices/loopback.h"

#include <pthread.h>

#include <chrono>
#include <future>
#include <mutex>

namespace quorin::audio_devices::loopback {
namespace {

struct Installed {
  std::mutex lock;
  SourceFactory factory;
  ReferenceSink sink;
};
Installed& installed() {
  static Installed slot;
  return slot;
}

constexpr auto kStartWait = std::chrono::seconds(6);

}  // namespace

void install_loopback(SourceFactory factory, ReferenceSink sink) {
  auto& slot = installed();
  std::lock_guard guard(slot.lock);
  slot.factory = std::move(factory);
  slot.sink = std::move(sink);
}

bool loopback_available() {
  auto& slot = installed();
  std::lock_guard guard(slot.lock);
  return static_cast<bool>(slot.factory);
}

LoopbackHandle& LoopbackHandle::operator=(LoopbackHandle&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

LoopbackHandle::~LoopbackHandle() { stop(); }

void LoopbackHandle::stop() {
  if (!state_) return;
  state_->stop.store(true);
  if (state_->thread.joinable()) state_->thread.join();
  state_.reset();
}

std::expected<LoopbackHandle, std::string> start_loopback_capture(std::uint32_t, std::uint32_t) {
  SourceFactory factory;
  ReferenceSink sink;
  {
    auto& slot = installed();
    std::lock_guard guard(slot.lock);
    factory = slot.factory;
    sink = slot.sink;
  }
  if (!factory) return std::unexpected(std::string("системный вывод недоступен"));
  auto state = std::make_unique<LoopbackHandle::State>();
  auto report = std::make_shared<std::promise<std::string>>();
  auto reported = report->get_future();
  auto* shared = state.get();
  try {
    state->thread = std::thread([shared, report, factory = std::move(factory), sink = std::move(sink)] {
      // Linux keeps the first 15 bytes of "quoval-audio-loopback".
      pthread_setname_np(pthread_self(), "quoval-audio-lo");
      auto source = factory();
      if (auto opened = source ? source->open() : std::unexpected(std::string("нет источника")); !opened) {
        report->set_value(opened.error());
        return;
      }
      shared->running.store(true);
      report->set_value(std::string());
      std::vector<float> pairs;
      while (!shared->stop.load()) {
        pairs.clear();
        if (!source->read(pairs)) break;
        if (!pairs.empty() && sink) {
          sink({reinterpret_cast<const std::uint8_t*>(pairs.data()), pairs.size() * sizeof(float)});
        }
      }
      shared->running.store(false);
    });
  } catch (const std::system_error& failure) {
    return std::unexpected(std::string(failure.what()));
  }
  LoopbackHandle handle(std::move(state));
  if (reported.wait_for(kStartWait) != std::future_status::ready) {
    return std::unexpected(std::string("захват не доложил о запуске за отведённое время"));
  }
  if (auto failure = reported.get(); !failure.empty()) return std::unexpected(failure);
  return handle;
}

}  // namespace quorin::audio_devices::loopback
