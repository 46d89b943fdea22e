#include "src/native_voice/platform_adapter.h"

#include <map>
#include <mutex>

#include "platform/audio_devices/backend.h"
#include "platform/audio_devices/loopback.h"
#include "platform/audio_devices/pulse.h"
#include "platform/audio_devices/pulse_loopback.h"
#include "platform/room/local_track.h"
#include "platform/room/room.h"
#include "rtc_binding/native/audio_device_control.h"
#include "rtc_binding/native/media_stream_track.h"
#include "rtc_binding/native/audio_path.h"
#include "rtc_binding/peer_connection_factory.h"

namespace quorin::native_voice {

namespace {

namespace factory_ops = rtc_binding::native::peer_connection_factory;
using rtc_binding::native::PeerConnectionFactory;

audio_devices::Direction direction(Flow flow) {
  return flow == Flow::recording ? audio_devices::Direction::Recording : audio_devices::Direction::Playout;
}

class Facade final : public AudioFacade {
 public:
  explicit Facade(PeerConnectionFactory factory) : factory_(std::move(factory)) {}
  ~Facade() override { factory_ops::release_platform_adm(factory_); }

  std::uint64_t device_count(Flow flow) override {
    const auto n =
        flow == Flow::recording ? factory_ops::recording_devices(factory_) : factory_ops::playout_devices(factory_);
    return n > 0 ? static_cast<std::uint64_t>(n) : 0;
  }
  std::optional<FacadeDevice> device_at(Flow flow, std::uint64_t index) override {
    if (index >= device_count(flow)) return std::nullopt;
    const auto i = static_cast<std::uint16_t>(index);
    if (flow == Flow::recording) {
      return FacadeDevice{index, factory_ops::recording_device_guid(factory_, i),
                          factory_ops::recording_device_name(factory_, i)};
    }
    return FacadeDevice{index, factory_ops::playout_device_guid(factory_, i),
                        factory_ops::playout_device_name(factory_, i)};
  }
  std::optional<std::string> default_device_id(Flow flow) override {
    auto backend = audio_devices::installed_backend();
    if (!backend) return std::nullopt;
    for (const auto& device : backend->devices(direction(flow))) {
      if (device.is_default) return device.id;
    }
    return std::nullopt;
  }
  std::expected<void, std::string> select(Flow flow, const std::string& id) override {
    const bool done = flow == Flow::recording ? factory_ops::set_recording_device(factory_, id)
                                              : factory_ops::set_playout_device(factory_, id);
    if (!done) return std::unexpected(std::string("устройство не найдено"));
    return {};
  }
  std::expected<void, std::string> select_with_restart(Flow flow, const std::string& id) override {
    const bool recording = flow == Flow::recording;
    const bool running =
        recording ? factory_ops::recording_is_initialized(factory_) : factory_ops::playout_is_initialized(factory_);
    if (!running) return select(flow, id);
    const char* stream = recording ? "записи" : "воспроизведения";
    if (!(recording ? factory_ops::stop_recording(factory_) : factory_ops::stop_playout(factory_))) {
      return std::unexpected(std::string("остановка ") + stream + " не удалась");
    }
    if (auto selected = select(flow, id); !selected) return selected;
    if (!(recording ? factory_ops::init_recording(factory_) : factory_ops::init_playout(factory_))) {
      return std::unexpected(std::string("инициализация ") + stream + " не удалась");
    }
    if (!(recording ? factory_ops::start_recording(factory_) : factory_ops::start_playout(factory_))) {
      return std::unexpected(std::string("запуск ") + stream + " не удался");
    }
    return {};
  }
  bool builtin_aec() override { return factory_ops::builtin_aec_is_available(factory_); }
  bool builtin_ns() override { return factory_ops::builtin_ns_is_available(factory_); }
  bool builtin_agc() override { return factory_ops::builtin_agc_is_available(factory_); }
  std::expected<void, std::string> configure_processing(bool aec, bool ns, bool agc) override {
    // The module's own effects exist only where the platform offers them; elsewhere there is nothing to switch.
    if (builtin_aec() && !factory_ops::enable_builtin_aec(factory_, aec)) return std::unexpected(std::string("эхо"));
    if (builtin_ns() && !factory_ops::enable_builtin_ns(factory_, ns)) return std::unexpected(std::string("шумодав"));
    if (builtin_agc() && !factory_ops::enable_builtin_agc(factory_, agc)) return std::unexpected(std::string("AGC"));
    return {};
  }
  bool recording_initialized() override { return factory_ops::recording_is_initialized(factory_); }
  bool recording() override { return factory_ops::recording_is_initialized(factory_); }
  std::expected<void, std::string> start_recording() override {
    if (!factory_ops::init_recording(factory_) || !factory_ops::start_recording(factory_)) {
      return std::unexpected(std::string("запись не запустилась"));
    }
    return {};
  }
  std::expected<void, std::string> stop_recording() override {
    if (!factory_ops::stop_recording(factory_)) return std::unexpected(std::string("запись не остановилась"));
    return {};
  }

 private:
  PeerConnectionFactory factory_;
};

class Microphone final : public MicTrack {
 public:
  explicit Microphone(std::shared_ptr<room::LocalAudioTrack> track) : track_(std::move(track)) {}
  bool muted() const override { return track_->muted(); }
  void set_muted(bool muted) override { muted ? track_->mute() : track_->unmute(); }
  bool media_enabled() const override { return track_->enabled(); }
  void set_media_enabled(bool enabled) override { track_->set_enabled(enabled); }
  const std::shared_ptr<room::LocalAudioTrack>& local() const { return track_; }

 private:
  std::shared_ptr<room::LocalAudioTrack> track_;
};

class RoomAdapter final : public SessionRoom {
 public:
  RoomAdapter(std::shared_ptr<room::Room> room, PeerConnectionFactory factory)
      : room_(std::move(room)), factory_(std::move(factory)) {}

  std::string name() const override { return room_->name(); }
  std::string local_identity() const override { return room_->local_participant().identity; }
  room::ConnectionState connection_state() const override { return room_->connection_state(); }
  std::optional<room::Permission> local_permission() const override { return room_->local_participant().permission; }
  std::vector<room::Participant> remote_participants() const override { return room_->remote_participants(); }

  boost::asio::awaitable<std::optional<SessionRoomEvent>> next_event() override {
    for (;;) {
      auto event = co_await room_->events().next();
      if (!event) co_return std::nullopt;
      if (auto* subscribed = std::get_if<room::TrackSubscribed>(&*event)) {
        std::lock_guard lock(lock_);
        remote_tracks_[subscribed->publication.sid] = subscribed->track;
      }
      if (auto* unpublished = std::get_if<room::TrackUnpublished>(&*event)) {
        if (unpublished->local) co_return room_event::OwnPublicationRemoved{unpublished->publication.sid};
        {
          std::lock_guard lock(lock_);
          remote_tracks_.erase(unpublished->publication.sid);
        }
        co_return room_event::TrackUnsubscribed{unpublished->identity, unpublished->publication.sid};
      }
      if (std::holds_alternative<room::DataReceived>(*event)) continue;
      // The republication of our track is not followed by the session yet.
      if (std::holds_alternative<room::TrackRepublished>(*event)) continue;
      co_return std::visit(
          [](auto&& e) -> SessionRoomEvent {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, room::Reconnecting>) {
              return room_event::Reconnecting{};
            } else if constexpr (std::is_same_v<E, room::Reconnected>) {
              return room_event::Reconnected{};
            } else if constexpr (std::is_same_v<E, room::DataReceived> || std::is_same_v<E, room::TrackUnpublished> ||
                                 std::is_same_v<E, room::TrackRepublished>) {
              return room::Disconnected{"UnknownReason", "unexpected event"};
            } else {
              return std::move(e);
            }
          },
          std::move(*event));
    }
  }

  std::shared_ptr<MicTrack> create_microphone_track() override {
    auto device = factory_ops::create_device_audio_source(factory_, "microphone");
    if (!device) return nullptr;
    return std::make_shared<Microphone>(room::LocalAudioTrack::create(*device));
  }
  boost::asio::awaitable<std::expected<room::Publication, std::string>> publish(std::shared_ptr<MicTrack> track,
                                                                                room::PublishOptions options) override {
    auto microphone = std::dynamic_pointer_cast<Microphone>(track);
    if (!microphone) co_return std::unexpected(std::string("дорожка микрофона не создана"));
    co_return co_await room_->publish_track(microphone->local(), options);
  }
  boost::asio::awaitable<std::expected<void, std::string>> unpublish(std::string sid) override {
    auto removed = co_await room_->unpublish_track(std::move(sid));
    if (!removed) co_return std::unexpected(removed.error());
    co_return std::expected<void, std::string>{};
  }
  void set_subscribed(const std::string&, const std::string& sid, bool subscribed) override {
    room_->set_subscribed(sid, subscribed);
  }
  void set_enabled(const std::string&, const std::string& sid, bool enabled) override {
    room_->set_enabled(sid, enabled);
  }
  void set_track_volume(const std::string& sid, double volume) override {
    std::lock_guard lock(lock_);
    if (auto found = remote_tracks_.find(sid); found != remote_tracks_.end()) {
      rtc_binding::native::audio_track::set_volume(found->second, volume);
    }
  }
  boost::asio::awaitable<std::expected<StatsReport, std::string>> stats() override {
    auto report = co_await room_->stats();
    if (!report) co_return std::unexpected(report.error());
    StatsReport out;
    for (const auto& e : report->publisher) out.publisher.push_back(e);
    for (const auto& e : report->subscriber) out.subscriber.push_back(e);
    co_return out;
  }
  boost::asio::awaitable<std::expected<void, std::string>> close() override {
    co_await room_->close();
    co_return std::expected<void, std::string>{};
  }

 private:
  std::shared_ptr<room::Room> room_;
  PeerConnectionFactory factory_;
  std::mutex lock_;
  std::map<std::string, rtc_binding::RtcAudioTrack> remote_tracks_;
};

class BackendEndpoints final : public EndpointSource {
 public:
  explicit BackendEndpoints(std::shared_ptr<audio_devices::Backend> backend) : backend_(std::move(backend)) {}
  bool subscribe(EndpointListener listener) override {
    backend_->on_device_event([listener = std::move(listener)](const audio_devices::DeviceEvent& event) {
      if (event.kind == audio_devices::DeviceEventKind::DefaultChanged) {
        listener(std::nullopt);
      } else {
        listener(event.id);
      }
    });
    return true;
  }
  bool unsubscribe() override {
    backend_->on_device_event({});
    return true;
  }

 private:
  std::shared_ptr<audio_devices::Backend> backend_;
};

// The echo reference hears what the machine plays through the sound server's monitor.
void install_system_loopback() {
  if (audio_loopback::loopback_available()) return;
  auto pulse = std::dynamic_pointer_cast<audio_devices::PulseBackend>(audio_devices::installed_backend());
  if (!pulse) return;
  audio_loopback::install_loopback(audio_loopback::pulse_loopback(pulse), [](std::span<const std::uint8_t> bytes) {
    rtc_binding::native::audio_track::push_loopback_reference(bytes);
  });
}

class ProgramPlatform final : public SessionPlatform {
 public:
  std::expected<std::shared_ptr<AudioFacade>, std::string> create_facade() override {
    install_system_loopback();
    auto factory = factory_ops::create_peer_connection_factory(false, false);
    if (!factory_ops::acquire_platform_adm(factory))
      return std::unexpected(std::string("модуль устройств не поднялся"));
    factory_ops::set_playout_option(factory, true);
    factory_ops::set_recording_option(factory, true);
    factory_ = factory;
    return std::make_shared<Facade>(std::move(factory));
  }
  std::optional<rtc_binding::native::ProbeHandle> lifetime_probe() override {
    return rtc_binding::native::runtime::current_lifetime_probe();
  }
  boost::asio::awaitable<std::expected<std::shared_ptr<SessionRoom>, std::string>> connect(
      boost::asio::any_io_executor, std::string url, std::string token, ConnectOptions options) override {
    room::RoomOptions room_options;
    room_options.auto_subscribe = options.auto_subscribe;
    room_options.join_timeout = options.join_timeout;
    // The room client's further switch: its adaptive stream.
    room_options.adaptive_stream = options.room_flag;
    auto factory = std::exchange(factory_, {});
    auto room = co_await room::Room::connect(std::move(url), std::move(token), room_options, factory);
    if (!room) co_return std::unexpected(room.error());
    co_return std::make_shared<RoomAdapter>(std::move(*room), std::move(factory));
  }
  std::unique_ptr<EndpointSource> endpoint_source() override {
    auto backend = audio_devices::installed_backend();
    if (!backend) return nullptr;
    return std::make_unique<BackendEndpoints>(std::move(backend));
  }

 private:
  PeerConnectionFactory factory_;
};

}  // namespace

std::shared_ptr<SessionPlatform> program_platform() { return std::make_shared<ProgramPlatform>(); }

}  // namespace quorin::native_voice
