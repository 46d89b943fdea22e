#pragma once
// Hears one kind of D-Bus signal on the bus thread and passes it on as a change notice. The signals
// come from other programs: each is taken whole and its signature checked before it is read, and a
// wrong one is skipped and logged.
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorin::media_sessions::mpris {

class Listener : public QObject {
  Q_OBJECT
 public:
  // `news` decides from a signal's interface or bus name, and the properties it names, whether it
  // is a change of the kind listened for.
  using News = std::function<bool(const QString& first, const QStringList& properties)>;
  // Hears the position (microseconds) a player announces after a seek, before the notice.
  using Seek = std::function<void(qlonglong position_us)>;
  Listener(std::function<void()> notify, News news, Seek seek = {})
      : notify_(std::move(notify)), news_(std::move(news)), seek_(std::move(seek)) {}

 public Q_SLOTS:
  void properties_changed(const QDBusMessage& message);
  void name_owner_changed(const QDBusMessage& message);
  void seeked(const QDBusMessage& message);

 private:
  std::function<void()> notify_;
  News news_;
  Seek seek_;
};

// Whether `message` carries `signature`; when not, says so in the log.
bool signed_as(const QDBusMessage& message, const char* signature);

}  // namespace quorin::media_sessions::mpris
