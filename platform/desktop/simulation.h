#pragma once
// A desktop that tests drive, for what X cannot show: a machine without monitors, a failing monitor
// enumeration, child windows, a walk that breaks off, windows that answer with a big or a small icon
// or none, class icons, a window whose thread hangs, and a process table of their choosing. A hung
// window makes no one wait here: each icon request it ignores is counted as the limit it was given.
#include <mutex>
#include <utility>

#include "platform/desktop/desktop.h"

namespace quorin::desktop {

class Simulation final : public Desktop {
 public:
  struct Icons {
    std::optional<Icon> big;
    std::optional<Icon> small;
    std::optional<Icon> of_class;
  };

  void add_monitor(Monitor monitor);
  void fail_monitors();
  // Behind the windows added before it. The title is taken as raw bytes and replaced where ill-formed.
  void add_window(TopWindow window);
  void set_icons(std::int64_t window, Icons icons);
  void hang(std::int64_t window);
  void break_walk_after(std::size_t windows);
  void add_process(std::uint32_t pid, std::string name);

  // Every icon request so far, and the time hung windows would have cost.
  std::vector<std::pair<std::int64_t, IconSize>> icon_requests() const;
  std::chrono::milliseconds hung_wait() const;

  std::expected<std::vector<Monitor>, std::string> monitors() override;
  WindowWalk windows() override;
  std::optional<Icon> ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds limit) override;
  std::optional<Icon> class_icon(std::int64_t window) override;
  std::map<std::uint32_t, std::string> process_names(const std::set<std::uint32_t>& pids) override;

 private:
  mutable std::mutex mutex_;
  std::vector<Monitor> monitors_;
  bool monitors_fail_ = false;
  std::vector<TopWindow> windows_;
  std::optional<std::size_t> walk_breaks_after_;
  std::map<std::int64_t, Icons> icons_;
  std::map<std::int64_t, bool> hung_;
  std::map<std::uint32_t, std::string> processes_;
  std::vector<std::pair<std::int64_t, IconSize>> requests_;
  std::chrono::milliseconds hung_wait_{0};
};

}  // namespace quorin::desktop
