#pragma once
// The Qt WebEngine host behind QtShell: one QWebEngineView per window, one web channel per page,
// the own origin served from the asset resolver, the tray, the single-instance socket and
// desktop notifications.
#include <QByteArray>
#include <QDBusMessage>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/shell/host_window.h"
#include "platform/shell/page_channel.h"
#include "platform/shell/qt/held_messages.h"
#include "platform/shell/qt/last_frame_hide.h"
#include "platform/shell/qt/notification_bus.h"
#include "platform/shell/spec.h"
#include "platform/shell/window_registry.h"

class QApplication;
class QLocalServer;
class QMenu;
class QSystemTrayIcon;
class QWebChannel;
class QTimer;
class QWebEngineProfile;

namespace quorin::shell::qt {

class Host;

// The main thread's queue: safe from any thread, and after the host has gone (posts are dropped).
class MainThread {
 public:
  explicit MainThread(QObject* context) : context_(context) {}
  void post(std::function<void()> task);
  void close();

 private:
  std::mutex mutex_;
  QObject* context_;
};

// The object a page's web channel carries: calls in, replies and events out.
class Bridge : public QObject {
  Q_OBJECT
 public:
  Bridge(Host& host, std::string label, QObject* parent);
  // The signal `event` below would hide the object's own event handler.
  using QObject::event;

 public Q_SLOTS:
  void invoke(const QString& id, const QString& command, const QString& args);
  // A call whose body is raw bytes (base64 on the channel), with its request headers as a JSON object.
  void invokeBytes(const QString& id, const QString& command, const QString& bytes, const QString& headers);

 Q_SIGNALS:
  void reply(const QString& id, bool ok, const QString& value);
  // A binary answer: the key the page fetches its bytes by from the own origin.
  void replyBytes(const QString& id, bool ok, const QString& key);
  void event(const QString& name, const QString& payload);
  // A message of the page's channel `id`: kind "json" (the record's text), "bytes" (the key the
  // page fetches the data by from the own origin) or "end" (the channel ended; no data).
  void channelMessage(uint id, const QString& kind, const QString& data);

 private:
  Host& host_;
  std::string label_;
};

// The notification service's signals: a chosen action and a closed notification, by its id.
class NotificationWatch : public QObject {
  Q_OBJECT
 public:
  explicit NotificationWatch(Host& host) : host_(host) {}

 public Q_SLOTS:
  void action_invoked(const QDBusMessage& message);
  void closed(const QDBusMessage& message);

 private:
  Host& host_;
};

class Page final : public QWebEnginePage {
 public:
  Page(Host& host, std::string label, QWebEngineProfile* profile, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  Host& host_;
  std::string label_;
};

class View final : public QWebEngineView {
 public:
  View(Host& host, std::string label);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Host& host_;
  std::string label_;
};

// Marks requests for the program's custom schemes with the window that made them; the secret
// keeps a page from naming a window of its own choosing.
class RequestStamp final : public QWebEngineUrlRequestInterceptor {
 public:
  RequestStamp(QByteArray secret, std::set<QString> schemes, std::string label, QObject* parent);
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  QByteArray secret_;
  std::set<QString> schemes_;
  std::string label_;
};

// The own origin: the program's assets, and the binary channel messages held for the requesting
// window's page.
class AssetScheme final : public QWebEngineUrlSchemeHandler {
 public:
  AssetScheme(const ShellSpec& spec, Host& host, QByteArray secret)
      : spec_(spec), host_(host), secret_(std::move(secret)) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void answer_held(QWebEngineUrlRequestJob* job);

  const ShellSpec& spec_;
  Host& host_;
  QByteArray secret_;
};

class CustomScheme final : public QWebEngineUrlSchemeHandler {
 public:
  CustomScheme(SchemeHandler handler, QByteArray secret) : handler_(std::move(handler)), secret_(std::move(secret)) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  SchemeHandler handler_;
  QByteArray secret_;
};

// A window: its widget, page and web channel, driven as Qt drives them.
class WindowEntry final : public HostWindow {
 public:
  using HostWindow::HostWindow;

  View* view = nullptr;  // owns the page, its channel and bridge
  Page* page = nullptr;
  QWebChannel* channel = nullptr;
  Bridge* bridge = nullptr;         // none on an overlay's page
  LastFrameHide* hiding = nullptr;  // a child of the view
  QUrl shown;                       // the main frame's last address that the hook let stay
  std::optional<QUrl> refused;      // the main frame's last refused address, until its load reports its end
  std::shared_ptr<HeldMessages> held = std::make_shared<HeldMessages>();  // the current page's

  WindowState state() const override;
  void show() override;
  void hide() override;
  void focus() override;
  void set_minimized(bool minimized) override;
  void set_maximized(bool maximized) override;
  void leave_fullscreen() override;
  void set_decorated(bool decorated) override;
  void resize(double width, double height) override;
  Status request_attention() override;
  Status set_badge(const Bytes& image) override;
  Status start_dragging() override;
  void set_window_title(const std::string& title) override;
  void place(int x, int y, int width, int height, bool show) override;
  void navigate(const std::string& address) override;
  void reload() override;
  std::string address() const override;
  void eval(const std::string& script) override;
  void run_script(const std::string& script, ScriptResult done) override;
  void receive(const PageEvent& event) override;
  std::expected<std::vector<SavedPermission>, std::string> read_saved_permissions() const override;
  Status forget_saved_permission(PermissionKind kind, const std::string& origin) override;
  Status apply_engine_settings(const EngineSettings& settings) override;
  std::expected<bool, std::string> audio_muted() const override;
  Status set_audio_muted(bool muted) override;
};

struct TrayEntry {
  TrayOptions options;
  TrayHandler handler;
  QSystemTrayIcon* icon = nullptr;
  QMenu* menu = nullptr;
};

// The Qt objects behind the host, which go after the registry's record: the managed state's toast
// worker calls the notification bus, and the application holds argc.
struct QtWorld {
  QtWorld(int argc, char** argv);
  ~QtWorld();

  int argc_;
  std::vector<char*> argv_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<QObject> context_;
  std::shared_ptr<MainThread> main_;
  std::unique_ptr<QWebEngineProfile> profile_;
  // Overlay windows' pages: off the record, without the own origin.
  std::unique_ptr<QWebEngineProfile> overlay_profile_;
  std::vector<QNetworkCookie> cookies_;  // the profile's, as its store reported them
  std::map<TimerId, QPointer<QTimer>> timers_;
  TimerId next_timer_ = 1;
  std::unique_ptr<AssetScheme> asset_scheme_;
  std::vector<std::unique_ptr<CustomScheme>> custom_schemes_;
  QByteArray stamp_secret_;
  std::set<QString> custom_scheme_names_;
  QString channel_script_;
  std::unique_ptr<NotificationBus> toast_bus_;
};

class Host final : private QtWorld, public WindowRegistry {
 public:
  Host(ShellSpec spec, int argc, char** argv);
  ~Host() override;

  Status build();
  Status start(RunEventHook on_run_event);
  int run(RunEventHook on_run_event);
  bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
  bool second_instance() const { return second_instance_; }

  // From the windows' Qt objects.
  void page_call(const std::string& label, const QString& id, const QString& command, const QString& args);
  void page_call(const std::string& label, const QString& id, const QString& command, Body body,
                 std::map<std::string, std::string> headers);
  Responder responder_for(WindowEntry& entry, const QString& id);
  ChannelRoad channel_road(WindowEntry& entry);
  void answer_call(WindowEntry& entry, Responder responder, const QString& command, Body body,
                   std::map<std::string, std::string> headers);
  bool allows_navigation(const std::string& label, const QUrl& url);
  bool engine_loads(const QUrl& url) const;
  void navigation_refused(const std::string& label, const QUrl& url);
  void navigation_blocked(const std::string& label, const QString& console_message);
  void close_requested(const std::string& label);
  void resized(const std::string& label, int width, int height);
  // A binary channel message held for the window's current page, taken once.
  std::optional<Bytes> take_held(std::string_view label, std::uint64_t key);
  std::size_t held_bytes(std::string_view label) const;

  // App
  void post(std::function<void()> task) override;
  std::expected<TimerId, std::string> start_timer(std::chrono::milliseconds delay, bool repeating,
                                                  std::function<void()> callback) override;
  bool kill_timer(TimerId id) override;
  void exit(int code) override;
  void restart() override;
  Status open_external(const std::string& url) override;

  // Windows
  Status create_window(const WindowOptions& options) override;
  Status destroy_window(std::string_view label) override;
  std::string presented_url(const std::string& url) const override;
  Status clear_site_cookies(const std::string& origin) override;

  // Tray
  Status create_tray(const TrayOptions& options, TrayHandler handler) override;
  Status set_tray_menu(std::string_view id, const std::vector<TrayItem>& items) override;
  Status set_tray_tooltip(std::string_view id, const std::string& tooltip) override;
  Status set_tray_icon(std::string_view id, const Bytes& png) override;
  bool tray_available() const override;

  // Notifications
  bool notifications_available() const override;
  Status show_notification(const Notification& notification) override;
  Status remove_notifications(const std::vector<std::int64_t>& ids) override;
  std::expected<bool, std::string> service_reads_body_markup() override;
  std::expected<std::uint32_t, std::string> notify(const ServiceNotice& notice) override;
  Status close_notice(std::uint32_t id) override;
  void watch_service(ServiceSignals handlers) override;
  Status serve_toast_activation(const std::string& name, std::function<void(const std::string&)> activate) override;

  void notification_activated(unsigned service_id);
  void notification_closed(unsigned service_id);

 private:
  WindowEntry* find(std::string_view label) const { return find_as<WindowEntry>(label); }
  void fire_run_event(RunEvent event);
  // Follows the profile's cookies from its start on.
  void track_cookies();
  void page_loading(const std::string& label, const QUrl& url, bool finished);
  void page_committed(const std::string& label, const QUrl& url);
  void new_window_requested(const std::string& label, QWebEngineNewWindowRequest& request);
  // A window with its page; `adopted` gives the page the document a page asked to open, else it loads the address.
  Status build_window(const WindowOptions& options, QWebEngineNewWindowRequest* adopted);
  void permission_requested(const std::string& label, const QUrl& origin, QWebEnginePage::Feature feature);
  bool take_single_instance();
  void second_start_arrived(const QByteArray& message);
  void fill_tray_menu(TrayEntry& tray);
  bool open_links() const;
  Status watch_termination();
  void unwatch_termination();

  RegistryRecord record_;
  std::map<std::string, TrayEntry, std::less<>> trays_;
  std::map<std::int64_t, unsigned> notifications_;         // page id → notification service id
  std::map<unsigned, std::function<void()>> activations_;  // by notification service id
  std::unique_ptr<NotificationWatch> notification_watch_;
  QLocalServer* server_ = nullptr;
  int signal_pipe_out_ = -1;  // read end of the termination signals' pipe
  bool second_instance_ = false;
  bool started_ = false;
  RunEventHook on_run_event_;
};

}  // namespace quorin::shell::qt
