#include "src/native_voice/platform_adapter.h"

#include <map>
#include <mutex>

#include "platform/audio_devices/backend.h"
#include "platform/audio_devices/loopback.h"
#include "platform/audio_devices/pulse.h"
#include "platform/audio_devices/pulse_loopback.h"
#include "room/local_track.h"
#include "room/platform_audio.h"
#include "room/room.h"
#include "rtc_binding/audio_path.h"
#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/peer_connection_factory.h"

namespace quorin::native_voice {

namespace {

namespace factory_ops = rtc_binding::peer_connection_factory;
using rtc_binding::PeerConnectionFactory;

audio_devices::Direction direction(Flow flow) {
  return flow == Flow::recording ? audio_devices::Direction::Recording : audio_devices::Direction::Playout;
}

// The room's facade, with the system default taken from the sound backend.
class Facade final : public AudioFacade {
 public:
  explicit Facade(std::shared_ptr<room::PlatformAudio> audio) : audio_(std::move(audio)) {}

  std::uint16_t device_count(Flow flow) override { return audio_->device_count(flow); }
  std::optional<room::AudioDevice> device(Flow flow, std::uint16_t index) override {
    return audio_->device(flow, index);
  }
  std::optional<std::string> default_device_id(Flow flow) override {
    auto backend = audio_devices::installed_backend();
    if (!backend) return std::nullopt;
    for (const auto& device : backend->devices(direction(flow))) {
      if (device.is_default) return device.id;
    }
    return std::nullopt;
  }
  std::expected<void, room::AudioFailure> select(Flow flow, std::string_view id) override {
    return audio_->select(flow, id);
  }
  std::expected<void, room::AudioFailure> select_restarting(Flow flow, std::string_view id) override {
    return audio_->select_restarting(flow, id);
  }
  bool initialized(Flow flow) override { return audio_->initialized(flow); }
  room::BuiltinProcessing builtin() override { return audio_->builtin(); }
  std::expected<void, room::AudioFailure> set_builtin(room::BuiltinProcessing wanted) override {
    return audio_->set_builtin(wanted);
  }
  std::expected<void, room::AudioFailure> start_recording() override { return audio_->start_recording(); }
  std::expected<void, room::AudioFailure> stop_recording() override { return audio_->stop_recording(); }

 private:
  std::shared_ptr<room::PlatformAudio> audio_;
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
  std::vector<LocalPublication> local_publications() const override {
    std::vector<LocalPublication> ours;
    for (auto& publication : room_->local_participant().publications) {
      auto track = microphone_of(publication.track);
      ours.push_back({std::move(publication), std::move(track)});
    }
    return ours;
  }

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
      if (auto* republished = std::get_if<room::TrackRepublished>(&*event)) {
        co_return room_event::OwnTrackRepublished{microphone_of(republished->track), republished->replaced_sid,
                                                  std::move(republished->publication)};
      }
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

  std::shared_ptr<MicTrack> create_microphone_track(const MicSource& source) override {
    std::shared_ptr<room::LocalAudioTrack> local;
    if (source.native) {
      // The device module would send what it captures into this track's stream too.
      factory_ops::set_recording_option(factory_, false);
      local = room::LocalAudioTrack::create(factory_ops::create_audio_track(factory_, "microphone", *source.native));
    } else {
      auto device = factory_ops::create_device_audio_source(factory_, "microphone");
      if (!device) return nullptr;
      local = room::LocalAudioTrack::create(*device);
    }
    return microphone_of(local);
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
  void set_dtx(const std::string& sid, bool dtx) override { room_->set_dtx(sid, dtx); }
  void set_subscribed(const std::string&, const std::string& sid, bool subscribed) override {
    room_->set_subscribed(sid, subscribed);
  }
  void set_enabled(const std::string&, const std::string& sid, bool enabled) override {
    room_->set_enabled(sid, enabled);
  }
  void set_track_volume(const std::string& sid, double volume) override {
    std::lock_guard lock(lock_);
    if (auto found = remote_tracks_.find(sid); found != remote_tracks_.end()) {
      rtc_binding::audio_track::set_volume(found->second, volume);
    }
  }
  std::optional<std::string> remote_track_id(const std::string& sid) override {
    std::lock_guard lock(lock_);
    const auto found = remote_tracks_.find(sid);
    if (found == remote_tracks_.end()) return std::nullopt;
    return rtc_binding::media_stream_track::id(found->second);
  }
  bool set_jitter_floor(const std::string& sid, double seconds) override {
    std::optional<rtc_binding::RtcAudioTrack> track;
    {
      std::lock_guard lock(lock_);
      if (auto found = remote_tracks_.find(sid); found != remote_tracks_.end()) track = found->second;
    }
    return track && room_->set_jitter_buffer_minimum_delay(*track, seconds);
  }
  boost::asio::awaitable<std::expected<room::StatsReport, std::string>> stats() override {
    co_return co_await room_->stats();
  }
  boost::asio::awaitable<std::expected<void, std::string>> close() override {
    co_await room_->close();
    co_return std::expected<void, std::string>{};
  }

 private:
  // The session's handle of a local track: the one it holds, or a new one once it holds none.
  std::shared_ptr<MicTrack> microphone_of(const std::shared_ptr<room::LocalAudioTrack>& local) const {
    if (!local) return nullptr;
    std::lock_guard lock(lock_);
    std::erase_if(microphones_, [](const auto& entry) { return entry.second.expired(); });
    if (auto held = microphones_[local.get()].lock()) return held;
    auto made = std::make_shared<Microphone>(local);
    microphones_[local.get()] = made;
    return made;
  }

  std::shared_ptr<room::Room> room_;
  PeerConnectionFactory factory_;
  mutable std::mutex lock_;
  std::map<std::string, rtc_binding::RtcAudioTrack> remote_tracks_;
  mutable std::map<const room::LocalAudioTrack*, std::weak_ptr<Microphone>> microphones_;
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
  if (audio_devices::loopback::loopback_available()) return;
  auto pulse = std::dynamic_pointer_cast<audio_devices::PulseBackend>(audio_devices::installed_backend());
  if (!pulse) return;
  audio_devices::loopback::install_loopback(
      audio_devices::loopback::pulse_loopback(pulse),
      [](std::span<const std::uint8_t> bytes) { rtc_binding::audio_track::push_loopback_reference(bytes); });
}

class ProgramPlatform final : public SessionPlatform {
 public:
  std::expected<std::shared_ptr<AudioFacade>, std::string> create_facade() override {
    install_system_loopback();
    auto factory = factory_ops::create_peer_connection_factory(false, false);
    auto audio = room::PlatformAudio::create(factory);
    if (!audio) return std::unexpected(display(audio.error()));
    factory_ops::set_playout_option(factory, true);
    factory_ops::set_recording_option(factory, true);
    audio_ = *audio;
    return std::make_shared<Facade>(std::move(*audio));
  }
  std::optional<rtc_binding::ProbeHandle> lifetime_probe() override {
    return rtc_binding::runtime::current_lifetime_probe();
  }
  boost::asio::awaitable<std::expected<std::shared_ptr<SessionRoom>, std::string>> connect(
      boost::asio::any_io_executor, std::string url, std::string token, ConnectOptions options) override {
    room::RoomOptions room_options;
    room_options.auto_subscribe = options.auto_subscribe;
    room_options.join_timeout = options.join_timeout;
    // The room client's further switch: its adaptive stream.
    room_options.adaptive_stream = options.room_flag;
    PeerConnectionFactory factory;
    if (auto audio = std::exchange(audio_, {}).lock()) factory = audio->factory();
    auto room = co_await room::Room::connect(std::move(url), std::move(token), room_options, factory);
    if (!room) co_return std::unexpected(room.error());
    co_return std::make_shared<RoomAdapter>(std::move(*room), std::move(factory));
  }
  std::unique_ptr<EndpointSource> endpoint_source() override {
    auto backend = audio_devices::installed_backend();
    if (!backend) return nullptr;
    return backend_endpoints(std::move(backend));
  }

 private:
  // The facade's device module, which the room then shares; the facade alone keeps the audio runtime
  // alive, so that dropping it releases the device.
  std::weak_ptr<room::PlatformAudio> audio_;
};

}  // namespace

std::shared_ptr<SessionPlatform> program_platform() { return std::make_shared<ProgramPlatform>(); }

std::unique_ptr<EndpointSource> backend_endpoints(std::shared_ptr<audio_devices::Backend> backend) {
  return std::make_unique<BackendEndpoints>(std::move(backend));
}

}  // namespace quorin::native_voice
