#include "platform/shell/qt/host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <exception>

#include "platform/shell/engine_flags.h"
#include "platform/shell/own_origin.h"
#include "platform/shell/qt/engine_languages.h"
#include "platform/shell/qt/software_gl.h"

namespace quorin::shell::qt {

namespace {

void register_scheme(const QByteArray& name) {
  QWebEngineUrlScheme scheme(name);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QByteArray random_secret() {
  QByteArray bytes(32, '\0');
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                       reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
  return bytes.toHex();
}

// A task that throws must not unwind through Qt's event loop.
void run_guarded(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[окно] задача главного потока упала: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "[окно] задача главного потока упала\n");
  }
}

}  // namespace

void MainThread::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!context_) return;
  QMetaObject::invokeMethod(
      context_, [task = std::move(task)] { run_guarded(task); }, Qt::QueuedConnection);
}

void MainThread::close() {
  std::lock_guard lock(mutex_);
  context_ = nullptr;
}

QtWorld::QtWorld(int argc, char** argv) : argc_(argc), argv_(argv, argv + argc) { argv_.push_back(nullptr); }

QtWorld::~QtWorld() = default;

Host::Host(ShellSpec spec, int argc, char** argv)
    : QtWorld(argc, argv), WindowRegistry(record_), record_(std::move(spec)) {}

Host::~Host() {
  cut_link();
  unwatch_termination();
  if (main_) main_->close();
  for (auto& [id, tray] : trays_) {
    delete tray.icon;
    delete tray.menu;
  }
  trays_.clear();
  while (!windows().empty()) {
    const std::string label = windows().begin()->first;
    delete static_cast<WindowEntry&>(*unregister_window(label)).view;
  }
  // Pages of destroyed windows wait for deferred deletion; they must go before their profile.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  overlay_profile_.reset();
  profile_.reset();
  context_.reset();
}

Status Host::build() {
  if (!spec_.engine_flags.empty()) {
    const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto merged = merge_engine_flags(current ? current : "", spec_.engine_flags);
    if (setenv("QTWEBENGINE_CHROMIUM_FLAGS", merged.c_str(), 1) != 0) {
      return std::unexpected("cannot set the browser engine's flags");
    }
  }
  register_scheme(QByteArray(own_scheme.data(), static_cast<qsizetype>(own_scheme.size())));
  for (const auto& [name, handler] : spec_.schemes) {
    register_scheme(QByteArray::fromStdString(name));
    custom_scheme_names_.insert(QString::fromStdString(name));
  }

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  application_ = std::make_unique<QApplication>(argc_, argv_.data());
  QApplication::setQuitOnLastWindowClosed(false);
  if (!spec_.identifier.empty()) QCoreApplication::setApplicationName(QString::fromStdString(spec_.identifier));
  context_ = std::make_unique<QObject>();
  toast_bus_ = std::make_unique<NotificationBus>(spec_.product_name);
  main_ = std::make_shared<MainThread>(context_.get());

  for (const auto& plugin : spec_.plugins) {
    if (plugin.name == "single-instance" && !take_single_instance()) {
      second_instance_ = true;
      return {};
    }
  }

  if (auto kept = keep_webgl_on_software_gl(); !kept) return kept;
  QFile channel_script(":/qtwebchannel/qwebchannel.js");
  if (!channel_script.open(QIODevice::ReadOnly))
    return std::unexpected("qwebchannel.js is missing from Qt's resources");
  channel_script_ = QString::fromUtf8(channel_script.readAll()) + "\n";

  profile_ = std::make_unique<QWebEngineProfile>(
      QString::fromStdString(spec_.identifier.empty() ? std::string("default") : spec_.identifier));
  follow_desktop_languages(*profile_);
  track_cookies();
  stamp_secret_ = random_secret();
  asset_scheme_ = std::make_unique<AssetScheme>(spec_, *this, stamp_secret_);
  profile_->installUrlSchemeHandler(QByteArray(own_scheme.data(), static_cast<qsizetype>(own_scheme.size())),
                                    asset_scheme_.get());
  // No storage name: off the record.
  overlay_profile_ = std::make_unique<QWebEngineProfile>();
  for (const auto& [name, handler] : spec_.schemes) {
    custom_schemes_.push_back(std::make_unique<CustomScheme>(handler, stamp_secret_));
    profile_->installUrlSchemeHandler(QByteArray::fromStdString(name), custom_schemes_.back().get());
    overlay_profile_->installUrlSchemeHandler(QByteArray::fromStdString(name), custom_schemes_.back().get());
  }

  for (const auto& manage : spec_.managed) manage(state_);
  return {};
}

Status Host::start(RunEventHook on_run_event) {
  if (second_instance_) return std::unexpected("another instance is running");
  if (started_) return std::unexpected("the shell was started already");
  started_ = true;
  on_run_event_ = std::move(on_run_event);
  if (auto watched = watch_termination(); !watched) return watched;
  if (spec_.setup) {
    if (auto set_up = spec_.setup(*this); !set_up) return std::unexpected(set_up.error());
  }
  fire_run_event(RunEvent{RunEventKind::ready, {}, 0});
  return {};
}

int Host::run(RunEventHook on_run_event) {
  if (second_instance_) return 0;
  if (auto started = start(std::move(on_run_event)); !started) {
    std::fprintf(stderr, "[окно] запуск оболочки не удался: %s\n", started.error().c_str());
    return 1;
  }
  int code = QApplication::exec();
  fire_run_event(RunEvent{RunEventKind::exit, {}, code});
  return code;
}

bool Host::spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

void Host::fire_run_event(RunEvent event) {
  if (on_run_event_) run_guarded([&] { on_run_event_(*this, event); });
}

void Host::post(std::function<void()> task) { main_->post(std::move(task)); }

std::expected<TimerId, std::string> Host::start_timer(std::chrono::milliseconds delay, bool repeating,
                                                      std::function<void()> callback) {
  if (!context_) return std::unexpected("the shell has no event loop");
  if (repeating && delay.count() <= 0) return std::unexpected("a repeating timer needs a period");
  const TimerId id = next_timer_++;
  auto* timer = new QTimer(context_.get());
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(!repeating);
  timer->setInterval(static_cast<int>(std::min<std::int64_t>(delay.count(), std::numeric_limits<int>::max())));
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, callback = std::move(callback)] {
    if (!repeating) {
      if (auto found = timers_.find(id); found != timers_.end()) {
        if (found->second) found->second->deleteLater();
        timers_.erase(found);
      }
    }
    callback();
  });
  timers_.emplace(id, timer);
  timer->start();
  return id;
}

bool Host::kill_timer(TimerId id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return false;
  if (found->second) {
    found->second->stop();
    found->second->deleteLater();
  }
  timers_.erase(found);
  return true;
}

void Host::exit(int code) {
  post([this, code] {
    fire_run_event(RunEvent{RunEventKind::exit_requested, {}, code});
    QCoreApplication::exit(code);
  });
}

void Host::restart() {
  // The socket goes first so that the new process does not hand itself over to this one.
  if (server_) server_->close();
  QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
  exit(0);
}

Status Host::open_external(const std::string& url) {
  QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid() || address.scheme().isEmpty()) return std::unexpected("not an address: " + url);
  if (!QDesktopServices::openUrl(address)) return std::unexpected("no program opens " + url);
  return {};
}

}  // namespace quorin::shell::qt
