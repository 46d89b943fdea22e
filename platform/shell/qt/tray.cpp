/*
 * Keeps the program's tray icons in trays_, one entry per id with its options, handler, icon and
 * menu. Signal handlers hold ids instead of references and look the entry up again, so an event
 * for an entry that is gone does nothing. The setters change the stored options together with the
 * Qt object, and a new menu is rebuilt from those options by fill_tray_menu.
 */
#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

namespace {

std::string no_tray(std::string_view id) { return "tray " + std::string(id) + " not found"; }

std::expected<QIcon, std::string> icon_from_png(const Bytes& png) {
  // No bytes mean an empty icon, which is not an error; bytes that do not decode as PNG are.
  if (png.empty()) return QIcon();
  QPixmap pixmap;
  if (!pixmap.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG")) return std::unexpected("not a PNG image");
  return QIcon(pixmap);
}

}  // namespace

void Host::fill_tray_menu(TrayEntry& tray) {
  // Clearing also deletes the menu's old actions, and their connections go with them.
  tray.menu->clear();
  for (const auto& item : tray.options.menu) {
    QAction* action = tray.menu->addAction(QString::fromStdString(item.text));
    action->setEnabled(item.enabled);
    // The ids are copied because set_tray_menu may replace the items this loop reads.
    QObject::connect(action, &QAction::triggered, tray.menu, [this, tray_id = tray.options.id, item_id = item.id] {
      auto found = trays_.find(tray_id);
      if (found == trays_.end() || !found->second.handler) return;
      // Called through a copy, so a handler that removes or changes its own entry does not destroy
      // the function while it runs.
      auto handler = found->second.handler;
      handler(TrayEvent{TrayEventKind::menu_item, tray_id, item_id});
    });
  }
}

Status Host::create_tray(const TrayOptions& options, TrayHandler handler) {
  if (options.id.empty()) return std::unexpected("a tray icon needs an id");
  if (trays_.contains(options.id)) return std::unexpected("a tray icon " + options.id + " exists already");
  // Decoded before the Qt objects are made, so a bad image leaves nothing half built.
  auto icon = icon_from_png(options.icon_png);
  if (!icon) return std::unexpected(icon.error());
  TrayEntry tray{options, std::move(handler), new QSystemTrayIcon(*icon), new QMenu()};
  tray.icon->setToolTip(QString::fromStdString(options.tooltip));
  // With menu_on_left_click the menu is not attached to the icon; the activated handler below pops
  // it up at the cursor instead, and no click event is sent.
  if (!options.menu_on_left_click) tray.icon->setContextMenu(tray.menu);
  QObject::connect(tray.icon, &QSystemTrayIcon::activated, tray.icon,
                   [this, id = options.id](QSystemTrayIcon::ActivationReason reason) {
                     auto found = trays_.find(id);
                     if (found == trays_.end()) return;
                     TrayEntry& entry = found->second;
                     if (reason == QSystemTrayIcon::Trigger && entry.options.menu_on_left_click) {
                       entry.menu->popup(QCursor::pos());
                       return;
                     }
                     if (!entry.handler) return;
                     auto notify = entry.handler;
                     // Other reasons, such as a middle click, send nothing.
                     if (reason == QSystemTrayIcon::Trigger) notify(TrayEvent{TrayEventKind::click, id, {}});
                     if (reason == QSystemTrayIcon::DoubleClick) notify(TrayEvent{TrayEventKind::double_click, id, {}});
                   });
  // The move empties tray, so the steps below work on the stored entry.
  auto& stored = trays_.emplace(options.id, std::move(tray)).first->second;
  fill_tray_menu(stored);
  stored.icon->show();
  return {};
}

Status Host::set_tray_menu(std::string_view id, const std::vector<TrayItem>& items) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return std::unexpected(no_tray(id));
  found->second.options.menu = items;
  fill_tray_menu(found->second);
  return {};
}

Status Host::set_tray_tooltip(std::string_view id, const std::string& tooltip) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return std::unexpected(no_tray(id));
  found->second.options.tooltip = tooltip;
  found->second.icon->setToolTip(QString::fromStdString(tooltip));
  return {};
}

bool Host::tray_available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

Status Host::set_tray_icon(std::string_view id, const Bytes& png) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return std::unexpected(no_tray(id));
  // A bad image returns before anything changes: the former icon and its stored bytes stay.
  auto icon = icon_from_png(png);
  if (!icon) return std::unexpected(icon.error());
  found->second.options.icon_png = png;
  found->second.icon->setIcon(*icon);
  return {};
}

}  // namespace quorin::shell::qt
