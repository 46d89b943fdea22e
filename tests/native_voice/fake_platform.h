#pragma once
// A machine and a media room for session tests: a device module with named devices, a room whose
// connect, publish and close can answer, fail or hang, and a record of every call the session made.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "room/event_stream.h"
#include "rtc_glue/src/webrtc.h"
#include "src/native_voice/session_clock.h"
#include "src/native_voice/session_platform.h"
#include "src/native_voice/voice_session.h"

namespace voice_test {

using namespace quorin::native_voice;
using namespace std::chrono_literals;
namespace room = quorin::room;

enum class Answer { ok, fail, hang };

// Suspends for good (until its coroutine is destroyed or cancelled).
inline boost::asio::awaitable<void> hang() {
  co_await session_clock::sleep_until(SessionClock::now() + std::chrono::hours(24 * 365));
}

struct Calls {
  std::mutex lock;
  std::vector<std::string> log;
  void add(std::string line) {
    std::lock_guard guard(lock);
    log.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard guard(lock);
    return std::exchange(log, {});
  }
  bool contains(const std::string& line) {
    std::lock_guard guard(lock);
    return std::ranges::find(log, line) != log.end();
  }
};

class FakeTrack final : public MicTrack {
 public:
  explicit FakeTrack(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
  bool muted() const override {
    const bool seen = muted_;
    // The room's own mute lands on the room client's thread, just after a look of the session.
    if (room_mutes_after_look > 0 && --room_mutes_after_look == 0) muted_ = true;
    return seen;
  }
  void set_muted(bool muted) override {
    muted_ = muted;
    if (muted) enabled_ = false;
    calls_->add(muted ? "mute" : "unmute");
  }
  bool media_enabled() const override { return enabled_; }
  void set_media_enabled(bool enabled) override {
    enabled_ = enabled;
    calls_->add(enabled ? "enable" : "disable");
  }
  mutable std::atomic<bool> muted_{false};
  std::atomic<bool> enabled_{true};
  // When set to n, the room mutes the track right after the session's n-th look at it.
  mutable std::atomic<int> room_mutes_after_look{0};

 private:
  std::shared_ptr<Calls> calls_;
};

struct RoomScript {
  Answer connect = Answer::ok;
  Answer publish = Answer::ok;
  Answer close = Answer::ok;
  Answer unpublish = Answer::ok;
  // The room's publication sends some other track than the one published.
  bool publication_sends_another = false;
  std::optional<room::Permission> permission;
  std::vector<room::Participant> remotes;
};

class FakeRoom final : public SessionRoom {
 public:
  FakeRoom(boost::asio::any_io_executor executor, RoomScript script, std::shared_ptr<Calls> calls)
      : events_(executor), script_(std::move(script)), calls_(std::move(calls)) {}

  std::string name() const override { return "хор"; }
  std::string local_identity() const override { return "me"; }
  room::ConnectionState connection_state() const override { return room::ConnectionState::connected; }
  std::optional<room::Permission> local_permission() const override {
    std::lock_guard guard(lock_);
    return script_.permission;
  }
  // A publication shows subscribed from its track's arrival until the session unsubscribes it.
  std::vector<room::Participant> remote_participants() const override {
    std::lock_guard guard(lock_);
    auto remotes = script_.remotes;
    for (auto& p : remotes) {
      for (auto& publication : p.publications) {
        if (receiving_.contains(publication.sid)) publication.remote_track = quorin::rtc_binding::RtcAudioTrack{};
      }
    }
    return remotes;
  }
  std::vector<LocalPublication> local_publications() const override {
    std::lock_guard guard(lock_);
    return locals;
  }
  boost::asio::awaitable<std::optional<SessionRoomEvent>> next_event() override { co_return co_await events_.next(); }
  std::shared_ptr<MicTrack> create_microphone_track(const MicSource& source) override {
    ++(source.native ? native_tracks : device_tracks);
    auto track = std::make_shared<FakeTrack>(calls_);
    last_track = track;
    return track;
  }
  boost::asio::awaitable<std::expected<room::Publication, std::string>> publish(std::shared_ptr<MicTrack> track,
                                                                                room::PublishOptions options) override {
    calls_->add(std::string("publish dtx=") + (options.dtx ? "true" : "false"));
    Answer answer;
    {
      std::lock_guard guard(lock_);
      answer = script_.publish;
    }
    if (answer == Answer::hang) co_await hang();
    if (answer == Answer::fail) co_return std::unexpected(std::string("publish refused"));
    room::Publication made{"TR_mic" + std::to_string(++publications_), "microphone", room::TrackSource::microphone,
                           false, options.dtx};
    if (script_.publication_sends_another) track = std::make_shared<FakeTrack>(calls_);
    std::lock_guard guard(lock_);
    locals.push_back({made, std::move(track)});
    co_return made;
  }
  boost::asio::awaitable<std::expected<void, std::string>> unpublish(std::string sid) override {
    calls_->add("unpublish " + sid);
    if (script_.unpublish == Answer::hang) co_await hang();
    if (script_.unpublish == Answer::fail) co_return std::unexpected(std::string("unknown sid"));
    std::lock_guard guard(lock_);
    std::erase_if(locals, [&](const LocalPublication& p) { return p.publication.sid == sid; });
    co_return std::expected<void, std::string>{};
  }
  void set_dtx(const std::string& sid, bool dtx) override {
    calls_->add("dtx " + sid + " " + (dtx ? "true" : "false"));
  }
  void set_subscribed(const std::string& identity, const std::string& sid, bool subscribed) override {
    if (!subscribed) {
      std::lock_guard guard(lock_);
      receiving_.erase(sid);
    }
    calls_->add("subscribe " + identity + " " + sid + " " + (subscribed ? "true" : "false"));
  }
  void set_enabled(const std::string& identity, const std::string& sid, bool enabled) override {
    calls_->add("enabled " + identity + " " + sid + " " + (enabled ? "true" : "false"));
  }
  void set_track_volume(const std::string& sid, double volume) override {
    calls_->add("volume " + sid + " " + std::to_string(volume));
  }
  std::optional<std::string> remote_track_id(const std::string& sid) override {
    std::lock_guard guard(lock_);
    if (auto found = track_ids.find(sid); found != track_ids.end()) return found->second;
    return std::nullopt;
  }
  bool set_jitter_floor(const std::string& sid, double seconds) override {
    calls_->add("floor " + sid + " " + std::to_string(static_cast<int>(seconds * 1000 + 0.5)));
    std::lock_guard guard(lock_);
    return !no_receiver.contains(sid);
  }
  boost::asio::awaitable<std::expected<room::StatsReport, std::string>> stats() override {
    std::lock_guard guard(lock_);
    co_return stats_report;
  }
  boost::asio::awaitable<std::expected<void, std::string>> close() override {
    calls_->add("close");
    if (script_.close == Answer::hang) co_await hang();
    events_.end();
    if (script_.close == Answer::fail) co_return std::unexpected(std::string("close refused"));
    co_return std::expected<void, std::string>{};
  }

  void push(SessionRoomEvent event) {
    if (auto* arrived = std::get_if<room::TrackSubscribed>(&event)) {
      std::lock_guard guard(lock_);
      receiving_.insert(arrived->publication.sid);
    }
    events_.push(std::move(event));
  }
  void set_publish(Answer answer) {
    std::lock_guard guard(lock_);
    script_.publish = answer;
  }
  void set_permission(std::optional<room::Permission> permission) {
    std::lock_guard guard(lock_);
    script_.permission = std::move(permission);
  }
  void set_track_id(const std::string& sid, std::string id) {
    std::lock_guard guard(lock_);
    track_ids[sid] = std::move(id);
  }
  void set_stats(room::StatsReport report) {
    std::lock_guard guard(lock_);
    stats_report = std::move(report);
  }
  void set_locals(std::vector<LocalPublication> publications) {
    std::lock_guard guard(lock_);
    locals = std::move(publications);
  }
  void set_remotes(std::vector<room::Participant> remotes) {
    std::lock_guard guard(lock_);
    script_.remotes = std::move(remotes);
  }

  std::shared_ptr<FakeTrack> last_track;
  std::atomic<int> native_tracks{0}, device_tracks{0};
  room::StatsReport stats_report;
  // Remote publications' receive track ids, and those without a receiver.
  std::map<std::string, std::string> track_ids;
  std::set<std::string> no_receiver;
  std::vector<LocalPublication> locals;

 private:
  room::EventStream<SessionRoomEvent> events_;
  mutable std::mutex lock_;
  RoomScript script_;
  std::set<std::string> receiving_;
  std::shared_ptr<Calls> calls_;
  int publications_ = 0;
};

class FakeFacade final : public AudioFacade {
 public:
  struct Devices {
    std::vector<room::AudioDevice> recording{{0, "Микрофон", "mic-1"}};
    std::vector<room::AudioDevice> playout{{0, "Колонки", "spk-1"}};
    std::optional<std::string> default_recording{"mic-1"};
    std::optional<std::string> default_playout{"spk-1"};
    std::optional<std::string> refuse_select;  // this id is refused
  };
  FakeFacade(std::shared_ptr<Devices> devices, std::shared_ptr<Calls> calls,
             std::shared_ptr<quorin::rtc_glue::RuntimeLifetimeProbe> probe, std::mutex* shared_lock = nullptr)
      : lock(shared_lock ? *shared_lock : own_lock),
        devices_(std::move(devices)),
        calls_(std::move(calls)),
        probe_(std::move(probe)) {}
  ~FakeFacade() override {
    if (probe_) probe_->destroyed = true;
  }
  std::uint16_t device_count(Flow flow) override { return static_cast<std::uint16_t>(list(flow).size()); }
  std::optional<room::AudioDevice> device(Flow flow, std::uint16_t index) override {
    auto l = list(flow);
    if (index >= l.size()) return std::nullopt;
    return l[index];
  }
  std::optional<std::string> default_device_id(Flow flow) override {
    std::lock_guard guard(lock);
    return flow == Flow::recording ? devices_->default_recording : devices_->default_playout;
  }
  std::expected<void, room::AudioFailure> select(Flow flow, std::string_view id) override {
    return answer("select", flow, id);
  }
  std::expected<void, room::AudioFailure> select_restarting(Flow flow, std::string_view id) override {
    return answer("restart", flow, id);
  }
  bool initialized(Flow flow) override { return flow == Flow::playout || recording_; }
  room::BuiltinProcessing builtin() override { return {}; }
  std::expected<void, room::AudioFailure> set_builtin(room::BuiltinProcessing) override { return {}; }
  std::expected<void, room::AudioFailure> start_recording() override {
    recording_ = true;
    return {};
  }
  std::expected<void, room::AudioFailure> stop_recording() override {
    recording_ = false;
    return {};
  }

  std::mutex own_lock;
  std::mutex& lock;

 private:
  std::vector<room::AudioDevice> list(Flow flow) {
    std::lock_guard guard(lock);
    return flow == Flow::recording ? devices_->recording : devices_->playout;
  }
  std::expected<void, room::AudioFailure> answer(const char* what, Flow flow, std::string_view id) {
    calls_->add(std::string(what) + (flow == Flow::recording ? " recording " : " playout ") + std::string(id));
    std::lock_guard guard(lock);
    if (devices_->refuse_select == id) return std::unexpected(room::AudioFailure{room::AudioFailure::Kind::not_found});
    return {};
  }
  std::shared_ptr<Devices> devices_;
  std::shared_ptr<Calls> calls_;
  std::shared_ptr<quorin::rtc_glue::RuntimeLifetimeProbe> probe_;
  std::atomic<bool> recording_{true};
};

// Endpoint notifications the test raises by hand.
class FakeEndpoints final : public EndpointSource {
 public:
  struct Shared {
    std::mutex lock;
    EndpointListener listener;
    bool refuse_unsubscribe = false;
    void raise(std::optional<std::string> id) {
      EndpointListener l;
      {
        std::lock_guard guard(lock);
        l = listener;
      }
      if (l) l(std::move(id));
    }
  };
  explicit FakeEndpoints(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool subscribe(EndpointListener listener) override {
    std::lock_guard guard(shared_->lock);
    shared_->listener = std::move(listener);
    return true;
  }
  bool unsubscribe() override {
    std::lock_guard guard(shared_->lock);
    if (shared_->refuse_unsubscribe) return false;
    shared_->listener = nullptr;
    return true;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

class FakePlatform final : public SessionPlatform {
 public:
  std::expected<std::shared_ptr<AudioFacade>, std::string> create_facade() override {
    facade_entered = true;
    {
      std::unique_lock guard(gate_lock);
      gate.wait(guard, [&] { return !facade_blocked; });
    }
    probe = std::make_shared<quorin::rtc_glue::RuntimeLifetimeProbe>();
    if (facade_failure) {
      probe->destroyed = true;
      return std::unexpected(*facade_failure);
    }
    auto made = std::make_shared<FakeFacade>(devices, calls, keep_runtime ? nullptr : probe, &devices_lock);
    facade = made;
    return made;
  }
  std::optional<quorin::rtc_binding::ProbeHandle> lifetime_probe() override {
    if (!probe) return std::nullopt;
    return probe;
  }
  boost::asio::awaitable<std::expected<std::shared_ptr<SessionRoom>, std::string>> connect(
      boost::asio::any_io_executor executor, std::string, std::string, ConnectOptions) override {
    connect_called = true;
    if (script.connect == Answer::hang) {
      // As the program's room client does with the device module, a room that never answers holds it.
      auto held = facade.lock();
      co_await hang();
    }
    if (script.connect == Answer::fail) co_return std::unexpected(std::string("connection refused"));
    auto fake = std::make_shared<FakeRoom>(executor, script, calls);
    {
      std::lock_guard guard(room_lock);
      room = fake;
    }
    co_return fake;
  }
  std::unique_ptr<EndpointSource> endpoint_source() override {
    if (endpoints_from) return endpoints_from();
    return std::make_unique<FakeEndpoints>(endpoints);
  }

  // The room lives only as long as the session holds it.
  std::shared_ptr<FakeRoom> joined_room() {
    std::lock_guard guard(room_lock);
    return room.lock();
  }
  void release_facade() {
    {
      std::lock_guard guard(gate_lock);
      facade_blocked = false;
    }
    gate.notify_all();
  }

  RoomScript script;
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  std::shared_ptr<FakeFacade::Devices> devices = std::make_shared<FakeFacade::Devices>();
  std::mutex devices_lock;
  std::shared_ptr<FakeEndpoints::Shared> endpoints = std::make_shared<FakeEndpoints::Shared>();
  // Another source of endpoint notifications, such as a sound backend's.
  std::function<std::unique_ptr<EndpointSource>()> endpoints_from;
  std::optional<std::string> facade_failure;
  bool keep_runtime = false;  // the runtime is never reported destroyed
  std::atomic<bool> facade_entered{false}, connect_called{false};
  std::mutex gate_lock;
  std::condition_variable gate;
  bool facade_blocked = false;
  std::shared_ptr<quorin::rtc_glue::RuntimeLifetimeProbe> probe;

 private:
  std::mutex room_lock;
  std::weak_ptr<FakeRoom> room;
  std::weak_ptr<FakeFacade> facade;
};

// The events a session sent to the page.
struct Events {
  std::mutex lock;
  std::vector<quorin::records::NativeVoiceEventKind> list;
  std::shared_ptr<EventSink> sink() {
    return std::make_shared<EventSink>([this](quorin::records::NativeVoiceEventKind e) {
      std::lock_guard guard(lock);
      list.push_back(std::move(e));
    });
  }
  std::vector<quorin::records::NativeVoiceEventKind> all() {
    std::lock_guard guard(lock);
    return list;
  }
  template <class Kind>
  std::vector<Kind> of() {
    std::vector<Kind> out;
    for (const auto& e : all()) {
      if (auto* k = std::get_if<Kind>(&e)) out.push_back(*k);
    }
    return out;
  }
};

// Moves the virtual clock on in `step`s (one real millisecond apart) until `done` or `limit`.
template <class Done>
bool drive(Done done, Duration limit, Duration step = 50ms) {
  for (Duration passed{}; passed <= limit; passed += step) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
    session_clock::advance(step);
  }
  return done();
}

template <class T>
bool ready(std::future<T>& f) {
  return f.wait_for(0s) == std::future_status::ready;
}

// Starts a session on the virtual clock, driving it up to the start's 30 s: the session or the failure text.
inline std::expected<std::unique_ptr<NativeSession>, std::string> start_on_virtual_clock(
    SessionConfig config, std::shared_ptr<FakePlatform> platform, std::shared_ptr<EventSink> sink) {
  config.url = "ws://room.invalid";
  config.event_sink = std::move(sink);
  auto f = std::async(std::launch::async, [&] { return start_session(config, platform); });
  if (!drive([&] { return f.wait_for(0s) == std::future_status::ready; }, 30s, 10ms)) {
    return std::unexpected(std::string("the start did not answer"));
  }
  return f.get();
}

// Waits in real time (the virtual clock stands still) for a condition of the session's threads.
template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace voice_test
