#pragma once
// A media player of our own on a D-Bus bus, speaking MPRIS as players do: it owns
// "org.mpris.MediaPlayer2.<name>", answers the properties a test gives it, records the controls it
// is asked for and sends PropertiesChanged and Seeked when the test says. It runs on a thread of
// its own; every method may be called from the test's thread.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/bus_thread.h"

namespace test_support {

class FakeMprisPlayer {
 public:
  // Connects to the bus at `address` and takes the player's name; `ready()` tells whether it did.
  FakeMprisPlayer(const std::string& address, const std::string& name) : name_(QString::fromStdString(name)) {
    thread_.run([&] {
      bus_ = std::make_unique<QDBusConnection>(
          QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("fake-player-") + name_));
      ready_ = bus_->isConnected() && bus_->registerVirtualObject(kPath, thread_.object()) &&
               bus_->registerService(QStringLiteral("org.mpris.MediaPlayer2.") + name_);
    });
  }
  ~FakeMprisPlayer() { quit(); }

  bool ready() const { return ready_; }

  static void ensure_application() { BusThread::ensure_application(); }
  // A value of the bus's object-path type, as players send track ids.
  static QVariant object_path(const char* path) { return QVariant::fromValue(QDBusObjectPath(path)); }

  // Sets a property of org.mpris.MediaPlayer2.Player (or of the root interface when `root`), and
  // tells the bus when `announce`.
  void set(const QString& property, const QVariant& value, bool announce = true, bool root = false) {
    {
      std::lock_guard lock(mutex_);
      (root ? root_ : player_)[property] = value;
    }
    if (announce) {
      thread_.run([&] {
        auto signal = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("PropertiesChanged"));
        signal << (root ? kRoot : kPlayer) << QVariantMap{{property, value}} << QStringList();
        bus_->send(signal);
      });
    }
  }
  void set_metadata(const QVariantMap& metadata) { set(QStringLiteral("Metadata"), QVariant::fromValue(metadata)); }
  // Sends Seeked, as a player does after a seek; a lazy player moves its Position only later.
  void seeked(qlonglong position_us, bool moves_position = true) {
    if (moves_position) set(QStringLiteral("Position"), QVariant::fromValue(position_us), false);
    send(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"), {QVariant::fromValue(position_us)});
  }
  // Any signal from the player's object, with the arguments as given.
  void send(const QString& interface, const QString& member, const QVariantList& arguments) {
    thread_.run([&] {
      auto signal = QDBusMessage::createSignal(kPath, interface, member);
      signal.setArguments(arguments);
      bus_->send(signal);
    });
  }
  // The player's process ends: its name leaves the bus.
  void quit() {
    thread_.run([&] {
      if (!bus_) return;
      bus_->unregisterService(QStringLiteral("org.mpris.MediaPlayer2.") + name_);
      QDBusConnection::disconnectFromBus(QStringLiteral("fake-player-") + name_);
      bus_.reset();
    });
  }

  // The methods the player was asked for, with their arguments as text.
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  inline static const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
  inline static const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
  inline static const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

  bool handle(const QDBusMessage& message, const QDBusConnection& connection) {
    const auto args = message.arguments();
    std::lock_guard lock(mutex_);
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")) {
      const auto& table = !args.isEmpty() && args[0].toString() == kRoot ? root_ : player_;
      if (message.member() == QStringLiteral("GetAll")) {
        connection.send(message.createReply(QVariant::fromValue(table)));
        return true;
      }
      if (message.member() == QStringLiteral("Get") && args.size() == 2 && table.contains(args[1].toString())) {
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(table.value(args[1].toString())))));
        return true;
      }
      connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
      return true;
    }
    if (message.interface() == kPlayer) {
      std::string call = message.member().toStdString();
      for (const auto& a : args) {
        call += ' ';
        call += a.canConvert<QDBusObjectPath>() ? a.value<QDBusObjectPath>().path().toStdString()
                                                : a.toString().toStdString();
      }
      calls_.push_back(call);
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  QString name_;
  std::unique_ptr<QDBusConnection> bus_;
  bool ready_ = false;
  std::mutex mutex_;
  QVariantMap root_;
  QVariantMap player_;
  std::vector<std::string> calls_;
  BusThread thread_{
      [this](const QDBusMessage& message, const QDBusConnection& connection) { return handle(message, connection); }};
};

}  // namespace test_support
