#include "platform/media_sessions/mpris.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "base/log.h"
#include "platform/media_sessions/mpris_listener.h"

namespace quorin::media_sessions {

namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kReadLimitMs = 1000;
// Longer than the preview's own wait, so a call it gave up on still ends.
constexpr int kCallLimitMs = 5000;

std::int64_t wall_ticks() {
  const auto since_1970 =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  return kUnixEpochTicks + since_1970.count() * 10;
}

// Where signals and the answers of calls not waited for arrive.
class BusThread {
 public:
  BusThread() {
    thread_.setObjectName(QStringLiteral("quorin-mpris"));
    context_->moveToThread(&thread_);
    thread_.start();
  }
  ~BusThread() {
    thread_.quit();
    thread_.wait(2000);
    delete context_;
  }
  QThread* thread() { return &thread_; }
  void post(std::function<void()> task) { QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection); }
  QObject* context() { return context_; }

 private:
  QThread thread_;
  QObject* context_ = new QObject;
};

struct Bus {
  QDBusConnection connection;
  BusThread thread;
  explicit Bus(QDBusConnection c) : connection(std::move(c)) {}
};

// A value as the bus gave it, with a variant or a structure opened.
QVariant opened(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return value.value<QDBusVariant>().variant();
  return value;
}

std::optional<QString> text_of(const QVariant& raw) {
  const QVariant v = opened(raw);
  if (v.metaType() == QMetaType::fromType<QString>()) return v.toString();
  return std::nullopt;
}

std::optional<QString> path_of(const QVariant& raw) {
  const QVariant v = opened(raw);
  if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
  return text_of(v);
}

bool flag_of(const QVariant& raw) {
  const QVariant v = opened(raw);
  return v.metaType() == QMetaType::fromType<bool>() && v.toBool();
}

std::optional<std::int64_t> integer_of(const QVariant& raw) {
  const QVariant v = opened(raw);
  switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
      return v.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::UInt: {
      const auto u = v.toULongLong();
      if (u > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    default:
      return std::nullopt;
  }
}

std::optional<double> real_of(const QVariant& raw) {
  const QVariant v = opened(raw);
  if (v.metaType() == QMetaType::fromType<double>()) return v.toDouble();
  return std::nullopt;
}

// A dictionary of named values (a{sv}); anything else is empty, and said in the log.
QVariantMap map_of(const QVariant& raw, const char* what) {
  const QVariant v = opened(raw);
  if (v.metaType() == QMetaType::fromType<QVariantMap>()) return v.toMap();
  if (v.metaType() != QMetaType::fromType<QDBusArgument>()) return {};
  const auto arg = v.value<QDBusArgument>();
  // Any other map would be read as a{sv} and crash the reader.
  if (arg.currentSignature() != QStringLiteral("a{sv}")) {
    log::to("app_lib::music")
        ->warn("[музыка] {} плеера с типами «{}» вместо «a{{sv}}» пропущены", what,
               arg.currentSignature().toStdString());
    return {};
  }
  return qdbus_cast<QVariantMap>(arg);
}

std::optional<std::u16string> u16(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return text->toStdU16String();
}

MediaProperties media_of(const QVariantMap& metadata) {
  MediaProperties media;
  media.title = u16(text_of(metadata.value(QStringLiteral("xesam:title"))));
  const QVariant artist = opened(metadata.value(QStringLiteral("xesam:artist")));
  if (artist.metaType() == QMetaType::fromType<QStringList>()) {
    const auto names = artist.toStringList();
    if (!names.isEmpty()) media.artist = names.join(QStringLiteral(", ")).toStdU16String();
  } else {
    media.artist = u16(text_of(artist));
  }
  if (auto art = text_of(metadata.value(QStringLiteral("mpris:artUrl")))) media.art_address = art->toStdString();
  return media;
}

bool player_gone(const QDBusError& error) {
  return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::UnknownObject ||
         error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

QDBusMessage properties_call(const QString& service, const QString& method, const QVariantList& args) {
  auto message = QDBusMessage::createMethodCall(service, kPath, kProperties, method);
  message.setArguments(args);
  return message;
}

// The identity of a unique name ":a.b": its two numbers, which the bus never hands out twice.
Identity identity_of(const QString& unique) {
  const auto parts = unique.mid(1).split(QLatin1Char('.'));
  Identity id{0, 0, 0};
  if (parts.size() == 2) {
    id[0] = parts[0].toULongLong();
    id[1] = parts[1].toULongLong();
  }
  id[2] = qHash(unique);
  return id;
}

class Subscribed final : public Subscription {
 public:
  using Heard = std::vector<std::pair<std::array<QString, 4>, const char*>>;
  Subscribed(std::shared_ptr<Bus> bus, Heard heard, mpris::Listener* listener)
      : bus_(std::move(bus)), heard_(std::move(heard)), listener_(listener) {}
  ~Subscribed() override {
    for (const auto& [s, slot] : heard_) bus_->connection.disconnect(s[0], s[1], s[2], s[3], listener_, slot);
    listener_->deleteLater();
  }

 private:
  std::shared_ptr<Bus> bus_;
  Heard heard_;
  mpris::Listener* listener_;
};

// A listener on the bus thread for the given signals: {service, path, interface, name} and slot.
std::expected<Handle, std::string> listen(const std::shared_ptr<Bus>& bus,
                                          const std::vector<std::pair<std::array<QString, 4>, const char*>>& wanted,
                                          Notify notify, mpris::Listener::News news, mpris::Listener::Seek seek = {}) {
  auto* listener = new mpris::Listener(std::move(notify), std::move(news), std::move(seek));
  listener->moveToThread(bus->thread.thread());
  Subscribed::Heard made;
  for (const auto& [s, slot] : wanted) {
    if (!bus->connection.connect(s[0], s[1], s[2], s[3], listener, slot)) {
      Subscribed undo(bus, std::move(made), listener);
      return std::unexpected("the bus refused the subscription");
    }
    made.emplace_back(s, slot);
  }
  return std::make_unique<Subscribed>(bus, std::move(made), listener);
}

template <class T>
void finish_from(const std::shared_ptr<Bus>& bus, const QDBusMessage& message, Operation<T> op,
                 std::function<typename Operation<T>::Result(const QDBusMessage&)> read) {
  bus->thread.post([bus, message, op, read] {
    auto* watcher =
        new QDBusPendingCallWatcher(bus->connection.asyncCall(message, kCallLimitMs), bus->thread.context());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, bus->thread.context(), [op, read, watcher] {
      op.finish(read(watcher->reply()));
      watcher->deleteLater();
    });
  });
}

// The place a player announced with its last Seeked, and when it was heard: players may update
// Position lazily, so until the item, rate or state changes the place is carried on from there.
class SeekMemory {
 public:
  struct Seek {
    std::int64_t position_us;
    std::int64_t heard_ticks;
  };
  void remember(std::int64_t position_us) {
    std::lock_guard lock(mutex_);
    last_ = Seek{position_us, wall_ticks()};
  }
  void forget() {
    std::lock_guard lock(mutex_);
    last_.reset();
  }
  std::optional<Seek> last() {
    std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  std::mutex mutex_;
  std::optional<Seek> last_;
};

constexpr std::int64_t kMaxMicroseconds = std::numeric_limits<std::int64_t>::max() / 10;

// Where the player is now by its last seek at `rate`; none when the numbers make no sense.
std::optional<std::int64_t> position_since(const SeekMemory::Seek& seek, double rate) {
  if (seek.position_us < 0 || seek.position_us > kMaxMicroseconds) return std::nullopt;
  const double moved = static_cast<double>(std::max<std::int64_t>(0, wall_ticks() - seek.heard_ticks)) / 10 * rate;
  const double at = static_cast<double>(seek.position_us) + moved;
  if (!std::isfinite(at) || at < 0 || at > static_cast<double>(kMaxMicroseconds)) return std::nullopt;
  return static_cast<std::int64_t>(at);
}

class Player final : public Session {
 public:
  Player(std::shared_ptr<Bus> bus, QString service, QString unique)
      : bus_(std::move(bus)), service_(std::move(service)), unique_(std::move(unique)) {}

  std::expected<std::u16string, std::string> source_id() override {
    auto reply =
        bus_->connection.call(properties_call(unique_, QStringLiteral("Get"), {kRoot, QStringLiteral("DesktopEntry")}),
                              QDBus::Block, kReadLimitMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      auto entry = text_of(reply.arguments().first());
      if (entry && !entry->isEmpty()) return entry->toStdU16String();
    }
    return service_.mid(kPrefix.size()).toStdU16String();
  }

  Identity identity() override { return identity_of(unique_); }

  std::expected<Handle, std::string> subscribe(Change change, Notify notify) override {
    const std::array<QString, 4> props{unique_, kPath, kProperties, QStringLiteral("PropertiesChanged")};
    const char* on_props = SLOT(properties_changed(QDBusMessage));
    std::vector<std::pair<std::array<QString, 4>, const char*>> wanted{{props, on_props}};
    QStringList names;
    switch (change) {
      case Change::media:
        names = {QStringLiteral("Metadata")};
        break;
      case Change::playback:
        names = {QStringLiteral("PlaybackStatus"), QStringLiteral("Rate"),      QStringLiteral("CanPlay"),
                 QStringLiteral("CanPause"),       QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious"),
                 QStringLiteral("CanSeek"),        QStringLiteral("CanControl")};
        break;
      case Change::timeline:
        names = {QStringLiteral("Metadata"), QStringLiteral("Rate"), QStringLiteral("PlaybackStatus")};
        wanted.push_back({{unique_, kPath, kPlayer, QStringLiteral("Seeked")}, SLOT(seeked(QDBusMessage))});
        break;
    }
    mpris::Listener::Seek on_seek;
    std::shared_ptr<SeekMemory> memory;
    if (change == Change::timeline) {
      memory = seek_;
      on_seek = [memory](qlonglong position_us) { memory->remember(position_us); };
    }
    auto news = [names, memory](const QString& interface, const QStringList& changed) {
      const bool hit =
          interface == kPlayer && std::ranges::any_of(changed, [&](const QString& n) { return names.contains(n); });
      // A new item, rate or state: the player's own Position counts again.
      if (hit && memory) memory->forget();
      return hit;
    };
    return listen(bus_, wanted, std::move(notify), std::move(news), std::move(on_seek));
  }

  Operation<MediaProperties> media_properties() override {
    Operation<MediaProperties> op;
    finish_from<MediaProperties>(bus_,
                                 properties_call(unique_, QStringLiteral("Get"), {kPlayer, QStringLiteral("Metadata")}),
                                 op, [](const QDBusMessage& reply) -> Operation<MediaProperties>::Result {
                                   if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                                     return std::unexpected(reply.errorMessage().toStdString());
                                   return media_of(map_of(reply.arguments().first(), "Metadata"));
                                 });
    return op;
  }

  std::expected<PlaybackInfo, std::string> playback_info() override {
    auto props = player_properties();
    if (!props) {
      if (props.error().type() == QDBusError::NoError || player_gone(props.error()))
        return PlaybackInfo{PlaybackStatus::closed};
      return std::unexpected(props.error().message().toStdString());
    }
    PlaybackInfo info;
    const auto status = text_of(props->value(QStringLiteral("PlaybackStatus")));
    info.status = status == QStringLiteral("Playing")  ? PlaybackStatus::playing
                  : status == QStringLiteral("Paused") ? PlaybackStatus::paused
                                                       : PlaybackStatus::stopped;
    info.rate = real_of(props->value(QStringLiteral("Rate")));
    info.controls = ControlFlags{
        flag_of(props->value(QStringLiteral("CanPlay"))), flag_of(props->value(QStringLiteral("CanPause"))),
        flag_of(props->value(QStringLiteral("CanGoPrevious"))), flag_of(props->value(QStringLiteral("CanGoNext"))),
        flag_of(props->value(QStringLiteral("CanSeek")))};
    return info;
  }

  std::expected<Timeline, std::string> timeline() override {
    auto props = player_properties();
    if (!props) return std::unexpected(std::string("the player did not answer"));
    const auto length =
        integer_of(map_of(props->value(QStringLiteral("Metadata")), "Metadata").value(QStringLiteral("mpris:length")));
    auto position = integer_of(props->value(QStringLiteral("Position")));
    if (auto seek = seek_->last()) {
      const bool playing = text_of(props->value(QStringLiteral("PlaybackStatus"))) == QStringLiteral("Playing");
      const double rate = playing ? real_of(props->value(QStringLiteral("Rate"))).value_or(1.0) : 0.0;
      if (auto since = position_since(*seek, rate)) position = since;
    }
    if (!length || !position || *length <= 0 || *length > kMaxMicroseconds || *position < 0 ||
        *position > kMaxMicroseconds)
      return std::unexpected(std::string("no timeline"));
    return Timeline{0, *length * 10, *position * 10, wall_ticks()};
  }

  std::expected<Operation<bool>, std::string> control(Control control, std::int64_t target) override {
    static constexpr std::array<const char*, 5> kMethods{"Play", "Pause", "Previous", "Next", "SetPosition"};
    auto message = QDBusMessage::createMethodCall(unique_, kPath, kPlayer,
                                                  QString::fromLatin1(kMethods[static_cast<std::size_t>(control)]));
    if (control == Control::seek) {
      auto props = player_properties();
      if (!props) return std::unexpected(std::string("the player did not answer"));
      auto track =
          path_of(map_of(props->value(QStringLiteral("Metadata")), "Metadata").value(QStringLiteral("mpris:trackid")));
      if (!track || !QDBusObjectPath(*track).path().startsWith(QLatin1Char('/')))
        return std::unexpected(std::string("no track id"));
      message.setArguments({QVariant::fromValue(QDBusObjectPath(*track)), QVariant::fromValue<qlonglong>(target / 10)});
    }
    Operation<bool> op;
    finish_from<bool>(bus_, message, op, [](const QDBusMessage& reply) -> Operation<bool>::Result {
      if (reply.type() == QDBusMessage::ReplyMessage) return true;
      if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply"))
        return std::unexpected(std::string("no answer"));
      return false;
    });
    return op;
  }

 private:
  std::expected<QVariantMap, QDBusError> player_properties() {
    auto reply = bus_->connection.call(properties_call(unique_, QStringLiteral("GetAll"), {kPlayer}), QDBus::Block,
                                       kReadLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
      return std::unexpected(QDBusError(reply));
    return map_of(reply.arguments().first(), "свойства");
  }

  std::shared_ptr<Bus> bus_;
  QString service_;
  QString unique_;
  std::shared_ptr<SeekMemory> seek_ = std::make_shared<SeekMemory>();
};

class Players final : public Manager {
 public:
  explicit Players(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {}

  std::expected<std::vector<std::shared_ptr<Session>>, std::string> sessions() override {
    auto* names = bus_->connection.interface();
    if (names == nullptr) return std::unexpected(std::string("no bus"));
    auto listed = names->registeredServiceNames();
    if (!listed.isValid()) return std::unexpected(listed.error().message().toStdString());
    QStringList players;
    for (const auto& name : listed.value()) {
      if (name.startsWith(kPrefix) && name.size() > kPrefix.size()) players << name;
    }
    players.sort();
    std::vector<std::shared_ptr<Session>> out;
    for (const auto& name : players) {
      auto owner = names->serviceOwner(name);
      if (owner.isValid()) out.push_back(std::make_shared<Player>(bus_, name, owner.value()));
    }
    return out;
  }

  std::expected<Handle, std::string> subscribe_sessions(Notify notify) override {
    const std::array<QString, 4> s{QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged")};
    return listen(bus_, {{s, SLOT(name_owner_changed(QDBusMessage))}}, std::move(notify),
                  [](const QString& name, const QStringList&) { return name.startsWith(kPrefix); });
  }

 private:
  std::shared_ptr<Bus> bus_;
};

class MprisBackend final : public Backend {
 public:
  explicit MprisBackend(std::function<QDBusConnection()> connect) : connect_(std::move(connect)) {}

  Operation<std::shared_ptr<Manager>> request_manager() override {
    std::lock_guard lock(mutex_);
    // The bus thread starts with the first request, when the program's Qt is up.
    if (!bus_) bus_ = std::make_shared<Bus>(connect_());
    if (!bus_->connection.isConnected())
      return Operation<std::shared_ptr<Manager>>::done(std::unexpected(std::string("no session bus")));
    return Operation<std::shared_ptr<Manager>>::done(std::make_shared<Players>(bus_));
  }

 private:
  std::function<QDBusConnection()> connect_;
  std::mutex mutex_;
  std::shared_ptr<Bus> bus_;
};

}  // namespace

std::shared_ptr<Backend> session_bus_players() {
  return std::make_shared<MprisBackend>([] { return QDBusConnection::sessionBus(); });
}

std::shared_ptr<Backend> bus_players(const std::string& address) {
  return std::make_shared<MprisBackend>([address] {
    static std::atomic<int> n{0};
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("quorin-mpris-%1").arg(n.fetch_add(1)));
  });
}

}  // namespace quorin::media_sessions
