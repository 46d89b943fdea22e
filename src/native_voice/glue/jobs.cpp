#include "src/native_voice/glue/jobs.h"

#include "base/log.h"
#include "src/native_voice/session_senders.h"
#include "src/native_voice/glue/checks.h"
#include "src/native_voice/glue/delivery.h"
#include "src/native_voice/glue/event_stream.h"
#include "src/native_voice/glue/glue_log.h"

namespace quorin::native_voice_glue {

namespace {

using namespace std::chrono_literals;
using native_voice::DetachOutcome;
using голос_натив::Empty;
using голос_натив::Running;
using голос_натив::Starting;

constexpr auto stop_limit = 5s;

const char* outcome_name(DetachOutcome outcome) {
  switch (outcome) {
    case DetachOutcome::Clean:
      return "Clean";
    case DetachOutcome::Detached:
      return "Detached";
    case DetachOutcome::AlreadyGone:
      break;
  }
  return "AlreadyGone";
}

records::AecMode aec_mode(bool echo_cancellation, const std::string& reported) {
  if (!echo_cancellation) return records::AecMode::none;
  return reported == "true" ? records::AecMode::software : records::AecMode::hardware;
}

bool holds_own_start(const голос_натив::SlotState& state, std::uint64_t session) {
  const auto* starting = std::get_if<Starting>(&state);
  return starting && starting->session == session;
}

}  // namespace

std::expected<records::NativeVoiceStartResult, std::string> start_session(StartRequest request) {
  auto& voice = *request.voice;
  std::lock_guard serial(*voice.slot_lock);
  // The page was checked on the main thread when the start was asked for; a page that went away
  // since has moved `start_generation`, which refuses below.
  if (request.window != "main") return std::unexpected(not_this_window);
  const std::uint64_t z = request.session;
  auto cancel = std::make_shared<std::atomic<bool>>(false);

  голос_натив::SlotState old;
  {
    std::lock_guard guard(voice.slot->lock);
    if (voice.start_generation->load() != request.generation) return std::unexpected(raise_cancelled);
    if (z < voice.raise_mark->load()) return std::unexpected(raise_overtaken);
    voice.raise_mark->store(z);
    old = std::exchange(voice.slot->state, Starting{z, cancel});
  }
  if (auto* starting = std::get_if<Starting>(&old)) {
    starting->cancel->store(true);
  } else if (auto* running = std::get_if<Running>(&old)) {
    const auto outcome = native_voice::start_session_cleanup(std::move(running->handle), stop_limit);
    if (outcome != DetachOutcome::AlreadyGone) {
      logger()->info("[натив-голос] прежний сеанс остановлен: {}", outcome_name(outcome));
    }
  }

  auto stream = std::make_shared<EventStream>(z, cancel);
  {
    std::lock_guard guard(voice.event_stream->lock);
    voice.event_stream->stream = stream;
  }
  native_voice::SessionConfig config{request.args};
  config.event_sink = event_sink(*request.app, stream);
  config.still_wanted = page_alive_probe(stream);
  config.cancel_flag = cancel;
  const bool echo_cancellation = config.echo_cancellation;
  auto started = native_voice::start_session(std::move(config), request.platform);

  if (!started) {
    std::lock_guard guard(voice.slot->lock);
    if (holds_own_start(voice.slot->state, z)) voice.slot->state = Empty{};
    return std::unexpected(started.error());
  }
  auto& session = **started;
  records::NativeVoiceStartResult result{z,
                                         true,
                                         session.room,
                                         session.identity,
                                         session.recording_device,
                                         session.playout_device,
                                         aec_mode(echo_cancellation, session.aec)};
  {
    std::lock_guard guard(voice.slot->lock);
    if (holds_own_start(voice.slot->state, z)) {
      if (!cancel->load()) {
        voice.slot->state = Running{z, std::move(*started), cancel};
        return result;
      }
      voice.slot->state = Empty{};
    }
  }
  const auto outcome = native_voice::start_session_cleanup(std::move(*started), stop_limit);
  logger()->warn("[натив-голос] подъём отменён выходом — сеанс {} погашен: {}", z, outcome_name(outcome));
  return std::unexpected(entry_cancelled);
}

DetachOutcome end_entry(голос_натив::ГолосНатив& voice, const std::function<bool(std::uint64_t)>& wanted) {
  std::lock_guard serial(*voice.stop_lock);
  голос_натив::SlotState taken;
  {
    std::lock_guard guard(voice.slot->lock);
    auto& state = voice.slot->state;
    const auto* starting = std::get_if<Starting>(&state);
    const auto* running = std::get_if<Running>(&state);
    if ((starting && wanted(starting->session)) || (running && wanted(running->session))) {
      taken = std::exchange(state, Empty{});
    }
  }
  if (auto* starting = std::get_if<Starting>(&taken)) {
    starting->cancel->store(true);
    return DetachOutcome::AlreadyGone;
  }
  auto* running = std::get_if<Running>(&taken);
  if (!running) return DetachOutcome::AlreadyGone;
  std::lock_guard raising(*voice.slot_lock);
  const auto outcome = native_voice::stop_session(*running->handle, stop_limit);
  running->handle.reset();
  return outcome;
}

DetachOutcome stop_session(const StopRequest& request) {
  return end_entry(*request.voice, [&](std::uint64_t number) {
    return number <= request.limit && (!request.session || *request.session == number);
  });
}

std::expected<records::VoiceStats, std::string> query_stats(std::shared_ptr<native_voice::SessionHandle> session) {
  auto stats = native_voice::query_stats(*session, 2s);
  native_voice::release_shared_state(session);
  return stats;
}

std::expected<records::NativeVoiceDevices, std::string> query_devices(
    std::shared_ptr<native_voice::SessionHandle> session, native_voice::SessionPlatform& platform) {
  if (!session) return native_voice::list_devices_idle(platform);
  auto devices = native_voice::query_devices(*session, 3s);
  native_voice::release_shared_state(session);
  return devices;
}

std::expected<native_voice::DeviceNames, std::string> set_devices(std::shared_ptr<native_voice::SessionHandle> session,
                                                                  std::optional<std::string> recording,
                                                                  std::optional<std::string> playout) {
  auto names = native_voice::set_devices(*session, std::move(recording), std::move(playout), 8s);
  native_voice::release_shared_state(session);
  return names;
}

}  // namespace quorin::native_voice_glue
