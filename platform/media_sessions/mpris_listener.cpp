#include "platform/media_sessions/mpris_listener.h"

#include <QDBusArgument>
#include <QVariantMap>

#include "base/log.h"

namespace quorin::media_sessions::mpris {

bool signed_as(const QDBusMessage& message, const char* signature) {
  if (message.signature() == QLatin1String(signature)) return true;
  log::to("app_lib::music")
      ->warn("[музыка] {} от {} с типами «{}» вместо «{}» пропущен", message.member().toStdString(),
             message.service().toStdString(), message.signature().toStdString(), signature);
  return false;
}

void Listener::properties_changed(const QDBusMessage& message) {
  if (!signed_as(message, "sa{sv}as")) return;
  const auto args = message.arguments();
  const auto changed = qdbus_cast<QVariantMap>(args[1].value<QDBusArgument>());
  if (news_(args[0].toString(), QStringList(changed.keys()) + args[2].toStringList())) notify_();
}

void Listener::name_owner_changed(const QDBusMessage& message) {
  if (!signed_as(message, "sss")) return;
  if (news_(message.arguments()[0].toString(), {})) notify_();
}

void Listener::seeked(const QDBusMessage& message) {
  if (!signed_as(message, "x")) return;
  if (seek_) seek_(message.arguments()[0].toLongLong());
  notify_();
}

}  // namespace quorin::media_sessions::mpris
