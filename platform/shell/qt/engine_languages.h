#pragma once
// The pages' languages (navigator.languages and the Accept-Language header) follow the desktop's,
// as the system's own browser engine does elsewhere; the spelling of the page's text menu asks for
// them in this order.
class QWebEngineProfile;

namespace quorin::shell::qt {

void follow_desktop_languages(QWebEngineProfile& profile);

}  // namespace quorin::shell::qt
