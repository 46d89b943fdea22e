// The profile's cookies as the engine reports them, so that one site's can be forgotten: the
// engine deletes a cookie only when named, and offers no query.
#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

namespace {

// Whether a request to `host` carries the cookie: its domain is the host or one of its parents.
bool sent_to(const QNetworkCookie& cookie, const QString& host) {
  QString domain = cookie.domain().toLower();
  if (domain.startsWith('.')) domain.remove(0, 1);
  return !domain.isEmpty() && (host == domain || host.endsWith('.' + domain));
}

}  // namespace

void Host::track_cookies() {
  auto* store = profile_->cookieStore();
  QObject::connect(store, &QWebEngineCookieStore::cookieAdded, context_.get(), [this](const QNetworkCookie& cookie) {
    std::erase_if(cookies_, [&](const QNetworkCookie& known) { return known.hasSameIdentifier(cookie); });
    cookies_.push_back(cookie);
  });
  QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, context_.get(), [this](const QNetworkCookie& cookie) {
    std::erase_if(cookies_, [&](const QNetworkCookie& known) { return known.hasSameIdentifier(cookie); });
  });
  store->loadAllCookies();
}

Status Host::clear_site_cookies(const std::string& origin) {
  if (!profile_) return std::unexpected("the shell has no browser engine");
  const QString host = QUrl(QString::fromStdString(origin)).host().toLower();
  if (host.isEmpty()) return std::unexpected("not an origin: " + origin);
  auto* store = profile_->cookieStore();
  for (const auto& cookie : cookies_) {
    if (sent_to(cookie, host)) store->deleteCookie(cookie);
  }
  std::erase_if(cookies_, [&](const QNetworkCookie& cookie) { return sent_to(cookie, host); });
  return {};
}

}  // namespace quorin::shell::qt
