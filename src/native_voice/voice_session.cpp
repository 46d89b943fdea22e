#include "src/native_voice/voice_session.h"

#include <pthread.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "room/http_transport.h"
#include "base/log.h"
#include "src/mmcss/mmcss.h"
#include "src/native_http/transport.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/session_senders.h"
#include "src/native_voice/device_choice.h"
#include "src/native_voice/session.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

namespace {

using namespace std::chrono_literals;

void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

struct Closure {
  SessionConfig config;
  EntrySender entry;
  Instant started;
  std::shared_ptr<SessionHandle> handle;
  std::uint64_t capture_token = 0;
  std::shared_ptr<SessionPlatform> platform;
};

// The runtime's name lookups run on a thread the first lookup starts, which takes the name of the
// thread that starts it: started here, it is "voice-lookup" rather than a third "native-voice-rt".
void start_lookup_thread(boost::asio::io_context& io) {
  name_thread("voice-lookup");
  boost::asio::ip::tcp::resolver(io).async_resolve("127.0.0.1", "0", boost::asio::ip::resolver_base::numeric_host,
                                                   [](const auto&, const auto&) {});
  name_thread("native-voice");
}

// Waits until the probe reports its runtime destroyed, or the deadline.
void await_destroyed(const rtc_binding::ProbeHandle& probe, Instant deadline) {
  while (!rtc_binding::runtime::probe_destroyed(probe) && SessionClock::now() < deadline) {
    session_clock::poll_pause(10ms);
  }
}

bool voice_thread_main(Closure c) {
  mmcss::register_mmcss_thread(mmcss::MmcssTask::Audio, mmcss::MmcssPriority::Normal, "native-voice");
  std::optional<boost::asio::io_context> workers_io(std::in_place, 2);
  std::optional<boost::asio::io_context> session_io(std::in_place, 1);
  auto work = boost::asio::make_work_guard(*workers_io);
  start_lookup_thread(*workers_io);
  std::vector<std::thread> workers;
  for (int i = 0; i < 2; ++i) {
    workers.emplace_back([&workers_io] {
      name_thread("native-voice-rt");
      mmcss::register_mmcss_thread(mmcss::MmcssTask::Audio, mmcss::MmcssPriority::Normal, "native-voice-rt");
      workers_io->run();
    });
  }
  ProbeSlot slot;
  std::optional<bool> verdict;
  boost::asio::co_spawn(*session_io,
                        run_native_voice_session({std::move(c.config), std::move(c.entry), c.started, c.handle, &slot,
                                                  c.capture_token, false, c.platform, workers_io->get_executor()}),
                        [&](std::exception_ptr failure, bool result) { verdict = !failure && result; });
  while (!verdict && session_io->run_one() > 0) {
  }
  capture_output_owner::silence_if_owner(c.capture_token);
  const auto deadline = SessionClock::now() + 2s;
  work.reset();
  workers_io->stop();
  for (auto& t : workers) t.join();
  // Room work that never finished (a room that never answered, a reconnection cut short) still holds
  // the audio runtime: it is destroyed here, before the probe is read. The session's own context goes
  // first, since what it still holds may belong to the workers.
  session_io.reset();
  workers_io.reset();
  c.handle.reset();
  c.platform.reset();
  if (auto* probe = std::get_if<rtc_binding::ProbeHandle>(&slot)) await_destroyed(*probe, deadline);
  logger()->info("[натив-голос] поток завершён");

  bool physical = true;
  if (std::holds_alternative<RuntimeBegun>(slot)) {
    logger()->warn(
        "[натив-голос] аудиорантайм не подтвердил уничтожение: runtime destruction unconfirmed — physical "
        "admission retained");
    physical = false;
  } else if (auto* probe = std::get_if<rtc_binding::ProbeHandle>(&slot)) {
    if (rtc_binding::runtime::probe_capture_stop_unconfirmed(*probe)) {
      logger()->warn("[натив-голос] platform capture stop/terminate failed — physical admission retained");
      physical = false;
    } else if (!rtc_binding::runtime::probe_destroyed(*probe)) {
      logger()->warn(
          "[натив-голос] аудиорантайм не подтвердил уничтожение: runtime destruction unconfirmed — "
          "physical admission retained");
      physical = false;
    }
  }
  return verdict.value_or(false) && physical;
}

// The transport the room client had right after the engine installed its own.
std::shared_ptr<room::HttpTransport>& engine_transport() {
  static std::shared_ptr<room::HttpTransport> transport;
  return transport;
}

std::optional<std::string> check_http_transport() {
  if (auto failure = native_http::ensure_registry()) return *failure;
  auto current = room::current_http_transport();
  if (!current) return "native SDK HTTP registry unavailable";
  static std::once_flag once;
  std::call_once(once, [&] { engine_transport() = current; });
  if (current != engine_transport()) return "native SDK HTTP registry changed";
  return std::nullopt;
}

std::string closed(std::string_view reason) { return std::string(closed_prefix) + std::string(reason); }

}  // namespace

VoiceThread::~VoiceThread() {
  if (thread_.joinable()) thread_.detach();
}

bool VoiceThread::join() {
  thread_.join();
  return !state_->panicked && state_->verdict;
}

void VoiceThread::detach() {
  if (thread_.joinable()) thread_.detach();
}

std::string serialize(DetachOutcome outcome) {
  switch (outcome) {
    case DetachOutcome::Clean:
      return "\"Clean\"";
    case DetachOutcome::Detached:
      return "\"Detached\"";
    case DetachOutcome::AlreadyGone:
      break;
  }
  return "\"AlreadyGone\"";
}

bool join_with_deadline(VoiceThread& thread, Duration limit) {
  const auto deadline = SessionClock::now() + limit;
  while (!thread.finished()) {
    if (SessionClock::now() >= deadline) {
      thread.detach();
      return false;
    }
    session_clock::poll_pause(10ms);
  }
  return thread.join();
}

std::expected<std::unique_ptr<NativeSession>, std::string> start_session(SessionConfig config,
                                                                         std::shared_ptr<SessionPlatform> platform) {
  if (config.peer_volumes.size() > 256 || !std::ranges::all_of(config.peer_volumes, [](const auto& p) {
        return is_valid_peer_identity(p.identity, p.volume);
      })) {
    return std::unexpected(closed("invalid native initial peer volumes"));
  }
  if (!physical_admission::claim()) return std::unexpected(physical_unconfirmed);
  if (auto failure = check_http_transport()) {
    physical_admission::release();
    return std::unexpected(closed(*failure));
  }
  auto token = capture_output_owner::claim();
  if (!token) {
    physical_admission::release();
    return std::unexpected(closed(token.error()));
  }
  auto handle = SessionHandle::create();
  auto [entry_sender, entry] = make_reply<EntryMessage>();
  const auto entry_limit = config.connect_deadline + config.publish_deadline;
  const Duration entry_wait = entry_limit + 5s;
  auto cancel_flag = config.cancel_flag;
  const auto started = SessionClock::now();

  auto state = std::make_shared<VoiceThread::State>();
  std::optional<VoiceThread> thread;
  try {
    thread.emplace(std::thread([state, closure = Closure{std::move(config), std::move(entry_sender), started, handle,
                                                         *token, std::move(platform)}]() mutable {
                     name_thread("native-voice");
                     try {
                       state->verdict = voice_thread_main(std::move(closure));
                     } catch (...) {
                       state->panicked = true;
                     }
                     state->finished = true;
                   }),
                   state);
  } catch (const std::system_error& e) {
    capture_output_owner::release(*token);
    physical_admission::release();
    return std::unexpected(closed(std::string("поток native-voice: ") + e.what()));
  }

  auto fail = [&](std::string text, bool confirmed) -> std::expected<std::unique_ptr<NativeSession>, std::string> {
    release_shared_state(handle);
    capture_output_owner::release(*token);
    if (confirmed) physical_admission::release();
    return std::unexpected(confirmed ? std::move(text) : std::string(physical_unconfirmed));
  };
  const auto deadline = SessionClock::now() + entry_wait;
  for (;;) {
    auto polled = entry.poll();
    if (polled.value) {
      if (auto* report = std::get_if<EntryReport>(&*polled.value)) {
        auto session = std::make_unique<NativeSession>();
        session->room = report->room;
        session->identity = report->identity;
        session->recording_device = report->recording_device;
        session->playout_device = report->playout_device;
        session->aec = report->aec;
        session->started = started;
        session->commands = handle;
        session->capture_token = *token;
        session->thread = std::move(thread);
        return session;
      }
      auto text = std::get<std::string>(*polled.value);
      return fail(closed(text), join_with_deadline(*thread, 5s));
    }
    if (polled.closed) {
      return fail(closed("поток сеанса упал до входа (паника или рантайм)"), join_with_deadline(*thread, 1s));
    }
    if (SessionClock::now() >= deadline) break;
    session_clock::poll_pause(5ms);
  }
  if (cancel_flag) cancel_flag->store(true);
  capture_output_owner::silence_if_owner(*token);
  auto [stop_sender, stop_reply] = make_reply<std::monostate>();
  (void)handle->send(command::Stop{std::move(stop_sender)});
  stop_reply.wait_until(SessionClock::now() + 5s, 5ms);
  return fail(closed("вход не завершился за " + std::to_string(session_clock::whole_seconds(entry_wait)) + " с"),
              join_with_deadline(*thread, 1s));
}

DetachOutcome stop_session(NativeSession& session, Duration reply_limit) {
  capture_output_owner::silence_if_owner(session.capture_token);
  if (!session.thread) return DetachOutcome::AlreadyGone;
  auto thread = std::move(*session.thread);
  session.thread.reset();
  if (thread.finished()) {
    session.exit_confirmed = thread.join();
    return session.exit_confirmed ? DetachOutcome::Clean : DetachOutcome::Detached;
  }
  const auto warn = [&] {
    logger()->warn("[натив-голос] чистое завершение за {} мс не подтверждено — новый захват заблокирован",
                   std::chrono::duration_cast<std::chrono::milliseconds>(reply_limit).count());
  };
  auto [sender, reply] = make_reply<std::monostate>();
  if (!session.commands->send(command::Stop{std::move(sender)})) {
    session.exit_confirmed = join_with_deadline(thread, reply_limit + 3s);
    return session.exit_confirmed ? DetachOutcome::Clean : DetachOutcome::Detached;
  }
  if (reply.wait_until(SessionClock::now() + reply_limit, 5ms)) {
    session.exit_confirmed = join_with_deadline(thread, 3s);
    if (session.exit_confirmed) return DetachOutcome::Clean;
    warn();
    return DetachOutcome::Detached;
  }
  join_with_deadline(thread, Duration::zero());
  warn();
  return DetachOutcome::Detached;
}

DetachOutcome start_session_cleanup(std::unique_ptr<NativeSession> session, Duration reply_limit) {
  return stop_session(*session, reply_limit);
}

NativeSession::~NativeSession() {
  if (!commands) return;
  if (thread) stop_session(*this, 5s);
  if (exit_confirmed) physical_admission::release();
  capture_output_owner::release(capture_token);
  release_shared_state(commands);
}

void request_stop(NativeSession& session) {
  capture_output_owner::silence_if_owner(session.capture_token);
  session.commands->request_stop();
}

std::shared_ptr<SessionHandle> shared_state(NativeSession& session) { return session.commands->share(); }

void release_shared_state(const std::shared_ptr<SessionHandle>& handle) { handle->release_share(); }

std::expected<records::NativeVoiceDevices, std::string> list_devices_idle(SessionPlatform& platform) {
  if (!physical_admission::claim()) return std::unexpected(physical_unconfirmed);
  rtc_binding::audio_track::set_capture_output_zeroed(true);
  auto facade = platform.create_facade();
  if (!facade) return std::unexpected(physical_unconfirmed);
  auto probe = platform.lifetime_probe();
  if (!probe) return std::unexpected(physical_unconfirmed);
  auto devices = list_devices(**facade);
  facade->reset();
  await_destroyed(*probe, SessionClock::now() + 2s);
  if (rtc_binding::runtime::probe_destroyed(*probe) && !rtc_binding::runtime::probe_capture_stop_unconfirmed(*probe)) {
    physical_admission::release();
    return devices;
  }
  return std::unexpected(physical_unconfirmed);
}

}  // namespace quorin::native_voice
