#pragma once
// An in-process shell for tests: windows are records, pages are simulated by the test, and a task
// queue stands for the main thread (the thread that made the shell). Everything the program does
// through App is recorded for the test to read back.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/host_window.h"
#include "platform/shell/spec.h"
#include "platform/shell/window_registry.h"

namespace quorin::shell::headless {

// What reached a page along one of its channels; no message: the channel ended.
struct ChannelDelivery {
  std::uint32_t id = 0;
  std::optional<ChannelMessage> message;
};

class HeadlessShell;

// A window of the simulated desktop: its state as fields the test reads, changed as a window
// manager and an engine would change them.
struct WindowRecord final : HostWindow, WindowState {
  WindowRecord(HeadlessShell& shell, const WindowOptions& options);

  WindowOptions options;
  std::string url;  // the current page's address
  std::string title;
  double width = 0;
  double height = 0;
  int drags = 0;                     // start_dragging calls
  int attention_requests = 0;        // request_attention calls
  Bytes badge;                       // the badge on the window's icon; empty: none
  std::vector<std::string> scripts;  // eval'd into the page, in order
  std::vector<PageEvent> received;   // events delivered to the page
  // Channel messages delivered to the page, on the main thread's queue like the real shell's.
  std::vector<ChannelDelivery> channel_messages;
  // How many of the next pushes on this window's channels are refused with kChannelFull, as a
  // page that fetches nothing would have them.
  std::shared_ptr<std::atomic<int>> refused_pushes = std::make_shared<std::atomic<int>>(0);
  EngineSettings engine_settings;
  std::vector<SavedPermission> saved_permissions;  // the simulated profile; tests seed it
  bool muted = false;
  bool mute_fails = false;  // the simulated engine refuses to read or set the mute state
  // Where place_window put it, and whether it stays on top.
  int x = 0;
  int y = 0;
  bool on_top = false;

  WindowState state() const override { return *this; }
  void show() override { visible = true; }
  void hide() override { visible = focused = false; }
  // The window manager takes the focus from every other window.
  void focus() override;
  void set_minimized(bool value) override {
    minimized = value;
    if (value) focused = false;
  }
  void set_maximized(bool value) override { maximized = value; }
  void leave_fullscreen() override { fullscreen = false; }
  void set_decorated(bool value) override { decorated = value; }
  // As a window manager would, the new size is told to the window's handlers.
  void resize(double new_width, double new_height) override;
  Status request_attention() override {
    ++attention_requests;
    return {};
  }
  // The simulated image reader knows PNG and ICO by their first bytes.
  Status set_badge(const Bytes& image) override;
  Status start_dragging() override {
    ++drags;
    return {};
  }
  void set_window_title(const std::string& text) override { title = text; }
  void place(int left, int top, int new_width, int new_height, bool show) override {
    x = left;
    y = top;
    width = new_width;
    height = new_height;
    on_top = true;
    if (show) visible = true;
  }
  // A navigation the guards decide on, as the page's own would be.
  void navigate(const std::string& address) override;
  void reload() override;
  std::string address() const override { return url; }
  void eval(const std::string& script) override { scripts.push_back(script); }
  // The page answers as the test's script answers say, later in the loop.
  void run_script(const std::string& script, ScriptResult done) override;
  void receive(const PageEvent& event) override { received.push_back(event); }
  std::expected<std::vector<SavedPermission>, std::string> read_saved_permissions() const override {
    return saved_permissions;
  }
  Status forget_saved_permission(PermissionKind kind, const std::string& origin) override {
    for (auto& saved : saved_permissions) {
      if (saved.kind == kind && saved.origin == origin) saved.state = PermissionState::engine_default;
    }
    std::erase_if(saved_permissions,
                  [](const SavedPermission& saved) { return saved.state == PermissionState::engine_default; });
    return {};
  }
  Status apply_engine_settings(const EngineSettings& settings) override {
    engine_settings = settings;
    return {};
  }
  std::expected<bool, std::string> audio_muted() const override {
    if (mute_fails) return std::unexpected("the engine does not answer");
    return muted;
  }
  Status set_audio_muted(bool value) override {
    if (mute_fails) return std::unexpected("the engine does not answer");
    muted = value;
    return {};
  }

 private:
  HeadlessShell& shell_;
};

// A simulated page's value for a script run in it (JSON text or a failure); none: it never answers.
using ScriptAnswer = std::function<std::optional<std::expected<std::string, std::string>>(const std::string&)>;

struct TrayRecord {
  TrayOptions options;
  TrayHandler handler;
};

class HeadlessShell final : public Shell, public WindowRegistry {
 public:
  explicit HeadlessShell(ShellSpec spec) : WindowRegistry(record_), record_(std::move(spec)) {}
  ~HeadlessShell() override { cut_link(); }

  // Registers the managed state, runs the setup hook and fires "ready"; run() calls it itself.
  // Tests that drive the loop by run_pending() call it once first.
  Status start(RunEventHook on_run_event);

  // Shell
  App& app() override { return *this; }
  int run(RunEventHook on_run_event) override;

  // Simulated pages. A call is routed at once on the calling (main) thread; the future holds
  // the reply when it comes (tasks may answer later, from any thread).
  std::future<Reply> invoke(const std::string& label, const std::string& page_url, const std::string& command,
                            Body body, std::map<std::string, std::string> headers = {});
  // The page emits an event, as an admitted "plugin:event|emit" would.
  void emit_from_page(const std::string& label, const std::string& event, const Json& payload);
  // The page starts listening to an event, as an admitted "plugin:event|listen" would.
  void listen_in_page(const std::string& label, const std::string& event);
  // A page load: the page-load hook sees started, then finished; the old page's listeners go.
  void page_loaded(const std::string& label, const std::string& url);
  // The user closes the window: the window-event handlers may keep it open.
  void request_close(const std::string& label);
  void destroy(const std::string& label);
  // A page of the window asks the engine for a permission; engine_default without a handler.
  PermissionState request_permission(const std::string& label, const PermissionRequest& request);
  // The test's hand on a window's simulated engine (profile, mute failures, refused pushes).
  WindowRecord* engine(const std::string& label) { return find(label); }
  // The page asks for a new window (window.open); true when the window's handler took it (refused
  // it or built a window around it, whose page keeps the requested address).
  bool request_new_window(const std::string& label, const std::string& url);
  bool request_new_window(const std::string& label, const NewWindowRequest& request);
  // The page's document title changes.
  void change_title(const std::string& label, const std::string& title);
  // The window manager puts the window in or out of full screen.
  void set_fullscreen(const std::string& label, bool fullscreen);
  // A navigation of the window's page: the guard decides; an admitted one loads the page.
  bool request_navigation(const std::string& label, const std::string& url);
  void tray_event(const TrayEvent& event);
  void second_start(SecondStart start);

  // The process that runs the window's page ends.
  void fail_process(const std::string& label);
  // The main thread's queue.
  std::size_t run_pending();
  // The timers' virtual clock: moving it on fires the timers that fall due, in order, on this thread.
  std::chrono::steady_clock::time_point timer_now() const { return timer_now_; }
  void advance(std::chrono::milliseconds by);
  std::size_t timers_running() const { return timers_.size(); }

  // Records.
  const WindowRecord* window(const std::string& label) const;
  std::vector<std::string> window_labels() const;
  const TrayRecord* tray(const std::string& id) const;
  const std::vector<std::string>& opened_urls() const { return opened_; }
  const std::vector<Notification>& notifications() const { return notifications_; }
  int restarts() const { return restarts_; }
  bool exited() const { return exited_; }
  int exit_code() const { return exit_code_; }
  bool notification_service = true;  // whether the simulated system offers notifications
  bool tray_host = true;             // whether the simulated desktop shows tray icons
  // The origins whose cookies clear_site_cookies was asked to forget, in order.
  std::vector<std::string> cleared_cookie_origins;
  // How the pages of a window, by label, answer scripts run in them; a label without one answers "null".
  std::map<std::string, ScriptAnswer, std::less<>> script_answers;

  // App
  void post(std::function<void()> task) override;
  std::expected<TimerId, std::string> start_timer(std::chrono::milliseconds delay, bool repeating,
                                                  std::function<void()> callback) override;
  bool kill_timer(TimerId id) override;
  void exit(int code) override;
  void restart() override { ++restarts_; }
  Status open_external(const std::string& url) override {
    opened_.push_back(url);
    return {};
  }

  // Windows
  Status create_window(const WindowOptions& options) override;
  Status destroy_window(std::string_view label) override;
  std::string presented_url(const std::string& url) const override;
  Status clear_site_cookies(const std::string& origin) override {
    cleared_cookie_origins.push_back(origin);
    return {};
  }

  // Tray
  Status create_tray(const TrayOptions& options, TrayHandler handler) override;
  Status set_tray_menu(std::string_view id, const std::vector<TrayItem>& items) override;
  Status set_tray_tooltip(std::string_view id, const std::string& tooltip) override;
  Status set_tray_icon(std::string_view id, const Bytes& png) override;
  bool tray_available() const override { return tray_host; }

  // Notifications
  bool notifications_available() const override { return notification_service; }
  Status show_notification(const Notification& notification) override;
  Status remove_notifications(const std::vector<std::int64_t>& ids) override;
  // No session bus here: the toast road fails as it does on a desktop without one.
  std::expected<bool, std::string> service_reads_body_markup() override { return std::unexpected(no_bus); }
  std::expected<std::uint32_t, std::string> notify(const ServiceNotice&) override { return std::unexpected(no_bus); }
  Status close_notice(std::uint32_t) override { return std::unexpected(no_bus); }
  void watch_service(ServiceSignals) override {}
  Status serve_toast_activation(const std::string&, std::function<void(const std::string&)>) override {
    return std::unexpected(no_bus);
  }

 private:
  static constexpr const char* no_bus = "no session bus in the headless shell";

  friend struct WindowRecord;

  WindowRecord* find(std::string_view label) const { return find_as<WindowRecord>(label); }
  Status add_window(const WindowOptions& options);
  void fire_run_event(RunEvent event);
  void load_page(const std::string& label, const std::string& url);
  void finish_exit(int code);
  ChannelRoad channel_road(const std::string& label, const WindowRecord& window);

  RegistryRecord record_;
  RunEventHook on_run_event_;
  bool started_ = false;

  std::map<std::string, TrayRecord, std::less<>> trays_;
  std::vector<std::string> opened_;
  std::vector<Notification> notifications_;
  int restarts_ = 0;
  bool exited_ = false;
  int exit_code_ = 0;

  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::chrono::milliseconds period;
    bool repeating = false;
    std::function<void()> callback;
  };
  std::map<TimerId, Timer> timers_;
  TimerId next_timer_ = 1;
  std::chrono::steady_clock::time_point timer_now_{};

  std::mutex queue_mutex_;
  std::condition_variable queue_signal_;
  std::deque<std::function<void()>> queue_;
  // Channel roads hold it weakly: a channel that outlives the shell sends nowhere.
  std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};

}  // namespace quorin::shell::headless
