#include "platform/shell/qt/engine_languages.h"

#include <QLocale>
#include <QWebEngineProfile>

namespace quorin::shell::qt {

void follow_desktop_languages(QWebEngineProfile& profile) {
  const QStringList languages = QLocale::system().uiLanguages();
  if (!languages.isEmpty()) profile.setHttpAcceptLanguage(languages.join(','));
}

}  // namespace quorin::shell::qt
