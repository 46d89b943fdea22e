/*
 * Carries out the shell's window operations on the Qt view and web page that an entry holds.
 * Hiding goes through a helper that may still be pending, so state() counts a pending hide as
 * hidden, and show() and place() cancel it before they show the view. Scripts run in the page's
 * main world, and run_script hands their results back as JSON text. Where the engine lacks a
 * feature, such as saved permissions, the method gives a fixed answer or an error.
 */
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPainter>
#include <QPixmap>
#include <QWebEngineScript>
#include <QWindow>

#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

WindowState WindowEntry::state() const {
  // The values fill WindowState by position and are all booleans, so a changed order would still
  // compile. The last one means decorated, the opposite of the frameless flag.
  return {view->isVisible() && !hiding->pending(),
          view->isActiveWindow(),
          view->isMinimized(),
          view->isMaximized(),
          view->isFullScreen(),
          !view->windowFlags().testFlag(Qt::FramelessWindowHint)};
}

void WindowEntry::show() {
  // A hide still pending could otherwise take the window away after this show.
  hiding->cancel();
  view->show();
}

void WindowEntry::hide() { hiding->start(); }

void WindowEntry::focus() {
  view->raise();
  view->activateWindow();
}

void WindowEntry::set_minimized(bool minimized) {
  if (minimized) {
    view->showMinimized();
  } else {
    // Clears the minimized bit alone, so a window that was maximized before comes back maximized.
    view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
  }
}

void WindowEntry::set_maximized(bool maximized) {
  if (maximized) {
    view->showMaximized();
  } else if (view->isMaximized()) {
    // showNormal would also bring up a hidden window or end full screen, so a window that is not
    // maximized is left alone.
    view->showNormal();
  }
}

void WindowEntry::leave_fullscreen() { view->setWindowState(view->windowState() & ~Qt::WindowFullScreen); }

void WindowEntry::set_decorated(bool decorated) {
  // Read before the flag changes, as the view counts as hidden afterwards; a window that was
  // hidden stays hidden.
  const bool on_screen = view->isVisible();
  view->setWindowFlag(Qt::FramelessWindowHint, !decorated);
  // Changing the flags takes the window off the screen.
  if (on_screen) view->show();
}

void WindowEntry::resize(double width, double height) {
  // Fractions are cut off: 800.9 becomes 800.
  view->resize(static_cast<int>(width), static_cast<int>(height));
}

Status WindowEntry::request_attention() {
  // Zero: until the window is activated; an active window is left as it is.
  QApplication::alert(view, 0);
  return {};
}

// The window manager shows the window's icon in its taskbar, so the badge is drawn onto it, in the
// lower right quarter.
Status WindowEntry::set_badge(const Bytes& image) {
  if (image.empty()) {
    // Without an icon of its own the window falls back to the application's icon, which removes
    // the badge.
    view->setWindowIcon(QIcon());
    return {};
  }
  const QImage badge = QImage::fromData(image.data(), static_cast<int>(image.size()));
  if (badge.isNull()) {
    // A failed badge also removes the one shown before, so no outdated badge stays.
    view->setWindowIcon(QIcon());
    return std::unexpected("the badge is not an image");
  }
  constexpr int side = 64;
  // Starts from the application's icon and not the window's, so a new badge replaces the old one
  // instead of being drawn over it.
  QPixmap icon = QApplication::windowIcon().pixmap(side, side);
  if (icon.isNull()) {
    icon = QPixmap(side, side);
    icon.fill(Qt::transparent);
  }
  QPainter painter(&icon);
  // With a side of 64 the badge is scaled into the 32 by 32 square that starts at 32, 32.
  painter.drawImage(QRect(side / 2, side / 2, side / 2, side / 2), badge);
  // Painting must end before the pixmap is handed to the icon.
  painter.end();
  view->setWindowIcon(QIcon(icon));
  return {};
}

Status WindowEntry::start_dragging() {
  QWindow* handle = view->windowHandle();
  // The handle is null until the view has a native window.
  if (!handle || !handle->startSystemMove()) return std::unexpected("the window manager does not move this window");
  return {};
}

void WindowEntry::set_window_title(const std::string& title) { view->setWindowTitle(QString::fromStdString(title)); }

void WindowEntry::place(int x, int y, int width, int height, bool show) {
  // Geometry comes before show, so the window appears at its new place.
  view->setGeometry(x, y, width, height);
  if (show) {
    hiding->cancel();
    view->show();
  }
  view->raise();
}

void WindowEntry::navigate(const std::string& address) { page->setUrl(QUrl(QString::fromStdString(address))); }

void WindowEntry::reload() { page->triggerAction(QWebEnginePage::Reload); }

std::string WindowEntry::address() const { return page->url().toString(QUrl::FullyEncoded).toStdString(); }

void WindowEntry::eval(const std::string& script) {
  page->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld);
}

void WindowEntry::run_script(const std::string& script, ScriptResult done) {
  page->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld,
                      [done = std::move(done)](const QVariant& value) {
                        // A script that threw, or a value the engine cannot hand over, is null.
                        const QJsonValue json = QJsonValue::fromVariant(value);
                        if (json.isBool()) return done(json.toBool() ? "true" : "false");
                        if (json.isNull() || json.isUndefined()) return done("null");
                        // A JSON document holds an array or an object but no bare value, so the
                        // value is wrapped and the brackets are cut off again: 5 becomes [5], then
                        // 5.
                        QJsonArray wrapped{json};
                        auto text = QJsonDocument(wrapped).toJson(QJsonDocument::Compact);
                        done(text.mid(1, text.size() - 2).toStdString());
                      });
}

void WindowEntry::receive(const PageEvent& event) {
  // Overlay windows get no bridge, so events for them are dropped here.
  if (bridge) Q_EMIT bridge->event(QString::fromStdString(event.name), QString::fromStdString(event.payload));
}

// This engine keeps permission decisions for the life of a page only; its profile saves none.
std::expected<std::vector<SavedPermission>, std::string> WindowEntry::read_saved_permissions() const {
  return std::vector<SavedPermission>{};
}

Status WindowEntry::forget_saved_permission(PermissionKind, const std::string&) {
  return std::unexpected("the engine saves no permissions");
}

// The engine has no form autofill and no password saving; it can only be asked to stay without.
Status WindowEntry::apply_engine_settings(const EngineSettings& settings) {
  // Refused before the context menu is touched, so a failed call changes nothing.
  if (settings.autofill || settings.password_saving)
    return std::unexpected("the engine has no autofill or password saving");
  view->setContextMenuPolicy(settings.context_menu ? Qt::DefaultContextMenu : Qt::NoContextMenu);
  return {};
}

std::expected<bool, std::string> WindowEntry::audio_muted() const { return page->isAudioMuted(); }

Status WindowEntry::set_audio_muted(bool muted) {
  page->setAudioMuted(muted);
  return {};
}

}  // namespace quorin::shell::qt
