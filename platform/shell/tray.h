#pragma once
// The shell's tray icons, by id. Calls must run on the main thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/types.h"

namespace quorin::shell {

using TrayHandler = std::function<void(const TrayEvent&)>;

class Tray {
 public:
  virtual ~Tray() = default;

  virtual Status create_tray(const TrayOptions& options, TrayHandler handler) = 0;
  virtual Status set_tray_menu(std::string_view id, const std::vector<TrayItem>& items) = 0;
  virtual Status set_tray_tooltip(std::string_view id, const std::string& tooltip) = 0;
  virtual Status set_tray_icon(std::string_view id, const Bytes& png) = 0;
  // Whether a tray host shows the icons now; without one an icon is drawn nowhere.
  virtual bool tray_available() const = 0;
};

}  // namespace quorin::shell
