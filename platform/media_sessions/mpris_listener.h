#pragma once
// Hears one kind of D-Bus signal on the bus thread and passes it on as a change notice.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace quorin::media_sessions::mpris {

class Listener : public QObject {
  Q_OBJECT
 public:
  // `news` decides from a signal's interface or bus name, and the properties it names, whether it
  // is a change of the kind listened for.
  using News = std::function<bool(const QString& first, const QStringList& properties)>;
  Listener(std::function<void()> notify, News news) : notify_(std::move(notify)), news_(std::move(news)) {}

 public Q_SLOTS:
  void properties_changed(const QString& interface, const QVariantMap& changed, const QStringList& invalidated) {
    if (news_(interface, QStringList(changed.keys()) + invalidated)) notify_();
  }
  void name_owner_changed(const QString& name, const QString&, const QString&) {
    if (news_(name, {})) notify_();
  }
  void seeked(qlonglong) { notify_(); }

 private:
  std::function<void()> notify_;
  News news_;
};

}  // namespace quorin::media_sessions::mpris
