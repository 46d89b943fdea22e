#pragma once
// A notification server of our own on a D-Bus bus, as desktops run one: it owns
// "org.freedesktop.Notifications", records every call with its arguments, advertises the
// capabilities a test gives it, closes on request as servers do (with reason 3), and sends
// "ActionInvoked" and "NotificationClosed" when the test says. It can stop answering, as a hung
// server does. It runs on a thread of its own; every method may be called from the test's thread.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QEventLoop>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bus_thread.h"
#include "tests/support/private_session_bus.h"

namespace test_support {

struct NotifyCall {
  std::string app_name;
  std::uint32_t replaces = 0;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::map<std::string, std::string> hints;  // each value as text; booleans "true" or "false"
  std::uint32_t id = 0;                      // the id the server answered
};

class FakeNotificationServer {
 public:
  FakeNotificationServer(const std::string& address, std::vector<std::string> capabilities,
                         std::string connection = "fake-notification-server")
      : connection_(QString::fromStdString(connection)) {
    for (const auto& capability : capabilities) capabilities_ << QString::fromStdString(capability);
    thread_.run([&] {
      bus_ = std::make_unique<QDBusConnection>(
          QDBusConnection::connectToBus(QString::fromStdString(address), connection_));
      ready_ = bus_->isConnected() && bus_->registerVirtualObject(kPath, thread_.object()) &&
               bus_->registerService(kService);
    });
  }
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;
  ~FakeNotificationServer() {
    thread_.run([&] {
      bus_->unregisterService(kService);
      QDBusConnection::disconnectFromBus(connection_);
      bus_.reset();
    });
  }

  bool ready() const { return ready_; }

  static void ensure_application() { BusThread::ensure_application(); }

  std::vector<NotifyCall> notified() {
    std::lock_guard lock(mutex_);
    return notified_;
  }
  std::size_t notified_count() {
    std::lock_guard lock(mutex_);
    return notified_.size();
  }
  // Waits until `count` notices were asked for; false after `limit`.
  bool wait_notified(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return notified_signal_.wait_for(lock, limit, [&] { return notified_.size() >= count; });
  }
  std::vector<std::uint32_t> closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  // Calls that came in, by method name, answered or not.
  int calls(const std::string& method) {
    std::lock_guard lock(mutex_);
    return calls_[method];
  }
  // A hung server: calls arrive and are never answered.
  void answer(bool answering) {
    std::lock_guard lock(mutex_);
    answering_ = answering;
  }

  void invoke_action(std::uint32_t id, const std::string& action) {
    thread_.run([&] { bus_->send(signal("ActionInvoked") << uint{id} << QString::fromStdString(action)); });
  }
  void close_with(std::uint32_t id, std::uint32_t reason) {
    thread_.run([&] { bus_->send(signal("NotificationClosed") << uint{id} << uint{reason}); });
  }
  // Any signal of the service, with the arguments as given.
  void send(const char* member, const QVariantList& arguments) {
    thread_.run([&] {
      auto message = signal(member);
      message.setArguments(arguments);
      bus_->send(message);
    });
  }

  // Hands the events the bus brought the test's thread to their receivers.
  static void pump() { QCoreApplication::processEvents(); }
  // Pumps until `done` holds; false when it still does not after `limit`.
  static bool pump_until(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  // "ActionInvoked" as the server sends it, from another process on the bus.
  static void invoke_action_as_stranger(const std::string& address, std::uint32_t id, const std::string& action) {
    send_as_stranger(address, signal("ActionInvoked") << uint{id} << QString::fromStdString(action));
  }

  // "ActivateToast(s)" of the activator that owns `name`, called by another process; true when answered.
  static bool activate_as_stranger(const std::string& address, const std::string& name, const std::string& launch) {
    const QString connection = "fake-notification-activating";
    bool answered = false;
    {
      auto bus = QDBusConnection::connectToBus(QString::fromStdString(address), connection);
      auto path = "/" + QString::fromStdString(name).replace('.', '/');
      auto call = QDBusMessage::createMethodCall(QString::fromStdString(name), path, QString::fromStdString(name),
                                                 "ActivateToast");
      call << QString::fromStdString(launch);
      // The activator answers on this thread's loop, so the call must not block it.
      auto pending = bus.asyncCall(call, 10000);
      while (!pending.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      answered = pending.reply().type() == QDBusMessage::ReplyMessage;
    }
    QDBusConnection::disconnectFromBus(connection);
    return answered;
  }

 private:
  static void send_as_stranger(const std::string& address, const QDBusMessage& message) {
    const QString name = "fake-notification-stranger";
    {
      auto bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
      bus.send(message);
      bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "GetId"));
    }
    QDBusConnection::disconnectFromBus(name);
  }
  static QDBusMessage signal(const char* member) {
    return QDBusMessage::createSignal(kPath, kService, QString::fromLatin1(member));
  }

  inline static const QString kService = QStringLiteral("org.freedesktop.Notifications");
  inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

  bool handle(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != kService) return false;
    const auto args = message.arguments();
    std::unique_lock lock(mutex_);
    ++calls_[message.member().toStdString()];
    if (!answering_) return true;
    if (message.member() == "GetCapabilities") {
      connection.send(message.createReply(capabilities_));
    } else if (message.member() == "Notify" && message.signature() == "susssasa{sv}i") {
      NotifyCall call{args[0].toString().toStdString(), args[1].toUInt(), args[3].toString().toStdString(),
                      args[4].toString().toStdString()};
      for (const auto& action : args[5].toStringList()) call.actions.push_back(action.toStdString());
      const auto hints = qdbus_cast<QVariantMap>(args[6]);
      for (auto it = hints.begin(); it != hints.end(); ++it) {
        call.hints[it.key().toStdString()] = it.value().metaType() == QMetaType::fromType<bool>()
                                                 ? (it.value().toBool() ? "true" : "false")
                                                 : it.value().toString().toStdString();
      }
      call.id = call.replaces != 0 ? call.replaces : ++last_id_;
      notified_.push_back(call);
      notified_signal_.notify_all();
      connection.send(message.createReply(QVariant::fromValue(uint{call.id})));
    } else if (message.member() == "CloseNotification" && message.signature() == "u") {
      closed_.push_back(args[0].toUInt());
      lock.unlock();
      connection.send(message.createReply());
      connection.send(signal("NotificationClosed") << args[0].toUInt() << uint{3});
    } else {
      connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no such method"));
    }
    return true;
  }

  QString connection_;
  QStringList capabilities_;
  std::unique_ptr<QDBusConnection> bus_;
  bool ready_ = false;
  std::mutex mutex_;
  std::condition_variable notified_signal_;
  bool answering_ = true;
  std::vector<NotifyCall> notified_;
  std::vector<std::uint32_t> closed_;
  std::map<std::string, int> calls_;
  std::uint32_t last_id_ = 0;
  BusThread thread_{
      [this](const QDBusMessage& message, const QDBusConnection& connection) { return handle(message, connection); }};
};

// A suite whose private bus is the process's session bus, where the code under test looks for it.
class SessionBusSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus = new PrivateSessionBus();
    ASSERT_TRUE(bus->failure.empty()) << bus->failure;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address.c_str(), 1);
    FakeNotificationServer::ensure_application();
  }
  static void TearDownTestSuite() { delete bus; }

  static inline PrivateSessionBus* bus = nullptr;
};

// A bare Notify call on a connection of its own, as a program without a toast worker makes it.
class BareNotifier {
 public:
  explicit BareNotifier(const std::string& address)
      : bus_(QDBusConnection::connectToBus(QString::fromStdString(address), "bare-notifier")) {}
  ~BareNotifier() { QDBusConnection::disconnectFromBus("bare-notifier"); }
  bool notify(const std::string& summary, const std::string& body) {
    auto call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                               "org.freedesktop.Notifications", "Notify");
    call << QString("QUORIN") << uint{0} << QString() << QString::fromStdString(summary) << QString::fromStdString(body)
         << QStringList{"default", "Открыть"} << QVariantMap{} << -1;
    return bus_.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
  }

 private:
  QDBusConnection bus_;
};

}  // namespace test_support
