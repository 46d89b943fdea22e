/*
 * Puts the public shell interface in front of Host by passing each call on to it, so that users of
 * the header need no Qt. build_shell is the way in: it creates the host, builds it and hands it
 * over only when that succeeded.
 */
#include "platform/shell/qt/qt_shell.h"

#include <atomic>

#include <QApplication>
#include <QWidget>

#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

QtShell::QtShell(std::unique_ptr<Host> host) : host_(std::move(host)) {}

// Defined here because destroying the host needs its full type, which the header only declares.
QtShell::~QtShell() = default;

App& QtShell::app() { return *host_; }

int QtShell::run(RunEventHook on_run_event) { return host_->run(std::move(on_run_event)); }

Status QtShell::start(RunEventHook on_run_event) { return host_->start(std::move(on_run_event)); }

bool QtShell::spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return host_->spin_until(done, limit);
}

bool QtShell::is_second_instance() const { return host_->second_instance(); }

std::size_t QtShell::held_channel_bytes(const std::string& label) const { return host_->held_bytes(label); }

bool QtShell::on_screen(const std::string& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // The first top-level widget with this title decides, even if a later one shares it.
    if (widget->windowTitle() == QString::fromStdString(title)) return widget->isVisible();
  }
  return false;
}

std::expected<std::unique_ptr<QtShell>, std::string> build_shell(ShellSpec spec, int argc, char** argv) {
  // The engine's schemes and the application object exist once per process.
  static std::atomic<bool> built{false};
  // The flag is set before the build, so a failed attempt uses up the one chance too.
  if (built.exchange(true)) return std::unexpected("the shell can be built once per process");
  auto host = std::make_unique<Host>(std::move(spec), argc, argv);
  if (auto ready = host->build(); !ready) return std::unexpected(ready.error());
  return std::make_unique<QtShell>(std::move(host));
}

}  // namespace quorin::shell::qt
