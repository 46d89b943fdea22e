#pragma once
// A D-Bus object of a test's own that answers on a thread of its own, as another process would:
// the handler gets every message sent to the object, and `run` does work on that thread and waits.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QThread>

#include <functional>

namespace test_support {

class BusThread {
 public:
  using Handler = std::function<bool(const QDBusMessage&, const QDBusConnection&)>;

  explicit BusThread(Handler handler) : object_(new Object(std::move(handler))) {
    object_->moveToThread(&thread_);
    thread_.start();
  }
  BusThread(const BusThread&) = delete;
  BusThread& operator=(const BusThread&) = delete;
  ~BusThread() {
    thread_.quit();
    thread_.wait();
    delete object_;
  }

  QDBusVirtualObject* object() const { return object_; }

  template <class F>
  void run(F f) {
    QMetaObject::invokeMethod(
        object_, f, QThread::currentThread() == &thread_ ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
  }

  // Qt's D-Bus wants an application object in the process; made once, never run by itself.
  static void ensure_application() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
  }

  // Maps of other types than a{sv}, as a careless program sends them, made sendable.
  static void register_odd_maps() {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qDBusRegisterMetaType<QMap<int, QString>>();
    qDBusRegisterMetaType<QMap<QString, int>>();
  }

 private:
  class Object final : public QDBusVirtualObject {
   public:
    explicit Object(Handler handler) : handler_(std::move(handler)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
      return handler_(message, connection);
    }

   private:
    Handler handler_;
  };

  QThread thread_;
  Object* object_;
};

}  // namespace test_support
