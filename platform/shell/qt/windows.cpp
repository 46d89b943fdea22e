/*
 * Builds the browser windows and carries what passes between their pages and the host. A page's
 * command arrives through Bridge, becomes an Invocation in answer_call and is routed; answers and
 * channel messages return as signals posted to the main thread, with binary ones held by the shell
 * and fetched by key. Page, View and the connected signals report to Host by window label, and
 * Host looks the entry up each time, so events of a window already gone are dropped. build_window
 * wires this together; page_loading and destroy_window end a page's life and its held messages.
 */
#include <QCloseEvent>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWebChannel>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineHistory>

#include <array>
#include <cstdio>

#include "platform/shell/media_trust.h"
#include "platform/shell/own_origin.h"
#include "platform/shell/plugin_commands.h"
#include "platform/shell/qt/host.h"
#include "platform/shell/qt/interface_script.h"
#include "platform/shell/route.h"

namespace quorin::shell::qt {

namespace {

// The script runs before the page's own scripts and shares their globals. Frames inside the page
// do not get it.
QWebEngineScript document_script(const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

}  // namespace

// Keeps the label and not the entry, so a call that comes in after the window is gone finds
// nothing and ends there.
Bridge::Bridge(Host& host, std::string label, QObject* parent)
    : QObject(parent), host_(host), label_(std::move(label)) {}

void Bridge::invoke(const QString& id, const QString& command, const QString& args) {
  host_.page_call(label_, id, command, args);
}

// The web channel carries text, so the bytes come as base64: "AQI=" is the two bytes 1 and 2. With
// the abort option a stray character fails the decoding instead of being skipped.
void Bridge::invokeBytes(const QString& id, const QString& command, const QString& bytes, const QString& headers) {
  auto decoded = QByteArray::fromBase64Encoding(bytes.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  auto fields = Json::parse(headers.toStdString(), nullptr, false);
  // A body that is not base64, or headers that are not an object, reach the command as a JSON
  // body, which a command of raw bytes refuses.
  if (!decoded || !fields.is_object()) return host_.page_call(label_, id, command, Json::object(), {});
  std::map<std::string, std::string> named;
  // Header values that are not strings are left out: {"a":"1","b":2} passes on a alone.
  for (const auto& [name, value] : fields.items())
    if (value.is_string()) named.emplace(name, value.get<std::string>());
  host_.page_call(label_, id, command, Bytes(decoded.decoded.begin(), decoded.decoded.end()), std::move(named));
}

Page::Page(Host& host, std::string label, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), host_(host), label_(std::move(label)) {}

bool Page::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
  // The navigation hook is asked about the top-level page; frames inside it load without being put
  // to it.
  if (!is_main_frame) return true;
  const bool allowed = host_.allows_navigation(label_, url);
  // An address the engine cannot load itself it would hand to a program of the system's choice;
  // the program's hook has opened what it opens, so the engine opens nothing.
  if (allowed && host_.engine_loads(url)) return true;
  // The refused address is remembered because the engine still reports a load for it, which the
  // loadingChanged handler in build_window must leave out.
  host_.navigation_refused(label_, url);
  return false;
}

void Page::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                    const QString& source) {
  QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
  // Some refusals show up nowhere but on the console, so each error line goes to
  // navigation_blocked, which picks them out by their wording.
  if (level == ErrorMessageLevel) host_.navigation_blocked(label_, message);
}

View::View(Host& host, std::string label) : host_(host), label_(std::move(label)) {}

void View::closeEvent(QCloseEvent* event) {
  // The window goes only through the shell's own destroy, after the handlers had their say.
  event->ignore();
  host_.close_requested(label_);
}

void View::resizeEvent(QResizeEvent* event) {
  QWebEngineView::resizeEvent(event);
  host_.resized(label_, event->size().width(), event->size().height());
}

RequestStamp::RequestStamp(QByteArray secret, std::set<QString> schemes, std::string label, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent),
      secret_(std::move(secret)),
      schemes_(std::move(schemes)),
      label_(std::move(label)) {}

void RequestStamp::interceptRequest(QWebEngineUrlRequestInfo& info) {
  // Other schemes get no header, so the secret does not travel with a request to an https server,
  // for instance. The scheme handlers check the secret and cut the label out again with window_of.
  if (!schemes_.contains(info.requestUrl().scheme())) return;
  info.setHttpHeader("X-Quorin-Window", secret_ + ":" + QByteArray::fromStdString(label_));
}

// The answer may come from another thread and long after the call, so the responder holds no
// reference to the entry. It keeps the life and held messages of the page that asked, and these
// stay the old ones after a reload. The bridge pointer is read inside posted tasks, on the main
// thread, where the bridge can also be deleted.
Responder Host::responder_for(WindowEntry& entry, const QString& id) {
  QPointer<Bridge> bridge = entry.bridge;
  std::weak_ptr<MainThread> main = main_;
  std::shared_ptr<PageLife> life = entry.life;
  std::shared_ptr<HeldMessages> held = entry.held;
  return Responder([main, bridge, life, held, id](Reply reply) {
    auto thread = main.lock();
    // The main thread object is gone once the shell has shut down; the answer is then dropped.
    if (!thread) return;
    // A binary answer waits on the shell's side as a channel's bytes do; the page fetches it whole.
    if (reply.value.is_binary()) {
      auto& binary = reply.value.get_binary();
      auto key = held->hold(Bytes(binary.begin(), binary.end()));
      // The bytes could not be held, so the page gets a failed answer instead of a key. The text
      // is JSON like other answers, hence the quotes inside the raw string.
      if (!key) {
        thread->post([bridge, id] {
          if (bridge)
            Q_EMIT bridge->reply(id, false,
                                 QString::fromUtf8(R"("ответ не передан: страница не забрала прежние сообщения")"));
        });
        return;
      }
      thread->post([bridge, life, id, ok = reply.ok, key = QString::number(*key)] {
        // Asked again on the main thread, because the page may have changed since the bytes were
        // held and the key belongs to the former page.
        if (bridge && life->alive()) Q_EMIT bridge->replyBytes(id, ok, key);
      });
      return;
    }
    // Invalid UTF-8 in the value is replaced; by default dump would throw on it.
    auto text = QString::fromStdString(reply.value.dump(-1, ' ', false, Json::error_handler_t::replace));
    thread->post([bridge, id, ok = reply.ok, text] {
      if (bridge) Q_EMIT bridge->reply(id, ok, text);
    });
  });
}

// The returned function may be called from any thread. It answers false when the page or the shell
// is gone, gives the holder's error when bytes cannot be held, and true once the message is
// posted.
ChannelRoad Host::channel_road(WindowEntry& entry) {
  QPointer<Bridge> bridge = entry.bridge;
  std::weak_ptr<MainThread> main = main_;
  std::shared_ptr<PageLife> life = entry.life;
  std::shared_ptr<HeldMessages> held = entry.held;
  return [main, bridge, life, held](std::uint32_t id, std::optional<ChannelMessage> message) -> RoadAnswer {
    // A reload ends this life even though the window stays, so a channel opened by the former page
    // stops here.
    if (!life->alive()) return false;
    auto thread = main.lock();
    if (!thread) return false;
    // Written on the pushing thread. Bytes wait on the shell's side and only their key crosses
    // the web channel: the page fetches them whole from the own origin, with no text encoding.
    QString kind = "end";
    // Without a message the kind stays "end" and the data empty, which tells the page that the
    // channel is finished.
    QString data;
    if (message) {
      if (const auto* record = std::get_if<Json>(&*message)) {
        kind = "json";
        data = QString::fromStdString(record->dump(-1, ' ', false, Json::error_handler_t::replace));
      } else {
        auto key = held->hold(std::move(std::get<Bytes>(*message)));
        if (!key) return key.error();
        kind = "bytes";
        data = QString::number(*key);
      }
    }
    thread->post([bridge, life, id, kind = std::move(kind), data = std::move(data)] {
      // The page may go between the push and this task, so its life is asked about twice.
      if (bridge && life->alive()) Q_EMIT bridge->channelMessage(id, kind, data);
    });
    // True means queued for the page, not received by it.
    return true;
  };
}

// The label comes from the stamped request header, so a key is looked up among the messages of the
// window that asked.
std::optional<Bytes> Host::take_held(std::string_view label, std::uint64_t key) {
  auto* entry = find(label);
  if (!entry) return std::nullopt;
  return entry->held->take(key);
}

std::size_t Host::held_bytes(std::string_view label) const {
  auto* entry = find(label);
  return entry ? entry->held->held_bytes() : 0;
}

void Host::answer_call(WindowEntry& entry, Responder responder, const QString& command, Body body,
                       std::map<std::string, std::string> headers) {
  // Read anew for each call: a window keeps its bridge when it navigates elsewhere, so the address
  // shown now decides whether the call counts as coming from the own origin.
  auto url = entry.page->url().toString(QUrl::FullyEncoded).toStdString();
  // The members are filled by position, and the window's label stands in two of them; a new field
  // in Invocation must keep this order.
  Invocation invocation{command.toStdString(), std::move(body),
                        std::move(headers),    entry.label,
                        entry.label,           url,
                        is_own_origin(url),    {},
                        std::move(responder),  this,
                        channel_road(entry)};
  PluginContext context{*this, events_, spec_, [this](const PageEvent& event) { deliver(event, std::nullopt); }};
  // The callback refers to the local context, so it must not be kept after this call returns.
  route_invocation(spec_, invocation, [&](Invocation& call) { return serve_plugin_command(context, call); });
}

void Host::page_call(const std::string& label, const QString& id, const QString& command, const QString& args) {
  auto* entry = find(label);
  if (!entry) return;
  // Made before the body is parsed, so that text which is not JSON can still be answered with a
  // rejection.
  Responder responder = responder_for(*entry, id);
  auto body = Json::parse(args.toStdString(), nullptr, false);
  if (body.is_discarded()) {
    responder.reject("invalid command body: not JSON");
    return;
  }
  answer_call(*entry, std::move(responder), command, std::move(body), {});
}

void Host::page_call(const std::string& label, const QString& id, const QString& command, Body body,
                     std::map<std::string, std::string> headers) {
  auto* entry = find(label);
  // With the window gone there is no page left to answer, so the call is dropped.
  if (!entry) return;
  answer_call(*entry, responder_for(*entry, id), command, std::move(body), std::move(headers));
}

bool Host::allows_navigation(const std::string& label, const QUrl& url) {
  // The hook is the program's code; if it throws, the navigation counts as refused and the
  // exception stays out of the engine's callback.
  try {
    return navigation_allowed(label, url.toString(QUrl::FullyEncoded).toStdString());
  } catch (...) {
    return false;
  }
}

bool Host::engine_loads(const QUrl& url) const {
  static const std::set<QString> engine_schemes{"http", "https", "ws",         "wss",        "file", "data",
                                                "blob", "about", "javascript", "filesystem", "qrc"};
  const QString scheme = url.scheme();
  // A "mailto" address is in none of the three groups, so acceptNavigationRequest refuses it to
  // the engine even when the hook allows it.
  return engine_schemes.contains(scheme) || scheme == QLatin1String(own_scheme.data(), own_scheme.size()) ||
         custom_scheme_names_.contains(scheme);
}

// The engine refuses a top-level page of the local file system or a data address before the
// hook is asked, and says so only on the page's console; the hook still hears of the attempt.
void Host::navigation_blocked(const std::string& label, const QString& console_message) {
  static const std::array<QString, 2> refusals{"Not allowed to load local resource: ",
                                               "Not allowed to navigate top frame to data URL: "};
  for (const auto& refusal : refusals) {
    if (console_message.startsWith(refusal)) {
      (void)allows_navigation(label, QUrl(console_message.mid(refusal.size()).trimmed()));
      return;
    }
  }
}

// Addresses of the "about" scheme (about:srcdoc, about:blank with a fragment) commit without the
// hook being asked; one it refuses is left again at once for the last page the window showed.
void Host::page_committed(const std::string& label, const QUrl& url) {
  auto* entry = find(label);
  if (!entry) return;
  // Other schemes are recorded without asking again, because acceptNavigationRequest has already
  // put them to the hook.
  if (url.scheme() != QLatin1String("about") || allows_navigation(label, url)) {
    entry->shown = url;
    return;
  }
  // A window that has shown nothing yet has no page to return to and stays where it is.
  if (entry->shown.isEmpty()) return;
  QPointer<Page> page = entry->page;
  // Put off to the next turn of the event loop, so that no new load starts inside the engine's own
  // urlChanged signal.
  QTimer::singleShot(0, page, [page, back = entry->shown] {
    if (page) page->setUrl(back);
  });
}

bool Host::open_links() const {
  for (const auto& plugin : spec_.plugins) {
    // Settings that are not an object are passed over, because value() throws on them.
    if (plugin.name == "opener" && plugin.settings.is_object() && plugin.settings.value("openLinks", false))
      return true;
  }
  return false;
}

void Host::new_window_requested(const std::string& label, QWebEngineNewWindowRequest& request) {
  if (!find(label)) return;
  const QUrl url = request.requestedUrl();
  NewWindowRequest asked;
  asked.url = url.toString(QUrl::FullyEncoded).toStdString();
  asked.user_initiated = request.isUserInitiated();
  // A request without a valid rectangle leaves the position and size fields at their defaults.
  if (const QRect geometry = request.requestedGeometry(); geometry.isValid()) {
    asked.x = geometry.x();
    asked.y = geometry.y();
    asked.width = geometry.width();
    asked.height = geometry.height();
  }
  const NewWindowAnswer answer = ask_new_window(label, asked);
  // The new window's page takes the opened document, which its opener goes on to fill.
  if (answer.kind == NewWindowAnswer::Kind::create) {
    // The request belongs to the engine and is passed by reference, so the window is built and
    // takes it before this call returns. If building fails, the error is printed and nothing
    // opens.
    if (auto built = build_window(answer.window, &request); !built) {
      std::fprintf(stderr, "[окно] окно %s не открылось: %s\n", answer.window.label.c_str(), built.error().c_str());
    }
    return;
  }
  if (answer.kind != NewWindowAnswer::Kind::pass) return;
  // Links the user opens in a new window go to the system's handler; nothing else opens.
  static const std::set<QString> handed_over{"http", "https", "mailto", "tel"};
  // A window opened by a script without a user gesture ends here, as does any link when the opener
  // plugin's openLinks is not set.
  if (asked.user_initiated && open_links() && handed_over.contains(url.scheme())) (void)open_external(asked.url);
}

void Host::resized(const std::string& label, int width, int height) {
  WindowEvent event{WindowEventKind::resized, label, width, height, false};
  fire_window_event(label, event);
}

// The engine here has no prompt of its own: what the program leaves to it is refused. Camera and
// microphone asked together are granted only when both are.
void Host::permission_requested(const std::string& label, const QUrl& origin, QWebEnginePage::Feature feature) {
  auto* entry = find(label);
  if (!entry) return;
  std::vector<PermissionKind> kinds;
  switch (feature) {
    case QWebEnginePage::MediaAudioCapture:
      kinds = {PermissionKind::microphone};
      break;
    case QWebEnginePage::MediaVideoCapture:
      kinds = {PermissionKind::camera};
      break;
    case QWebEnginePage::MediaAudioVideoCapture:
      kinds = {PermissionKind::microphone, PermissionKind::camera};
      break;
    default:
      kinds = {PermissionKind::other};
      break;
  }
  auto handler = permission_handler(label);
  // Without a handler the answer is a refusal from the start.
  bool granted = static_cast<bool>(handler);
  for (auto kind : kinds) {
    // The first refusal ends the questions: with microphone and camera asked together, a refused
    // microphone means the camera is not asked about.
    if (!granted) break;
    PermissionRequest request{kind, origin.toString(QUrl::FullyEncoded).toStdString(), false};
    granted = handler(request) == PermissionState::allow;
  }
  QPointer<Page> page = entry->page;
  if (page) {
    // A refusal is answered too, or the page would go on waiting for its request.
    page->setFeaturePermission(
        origin, feature, granted ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
  }
}

void Host::navigation_refused(const std::string& label, const QUrl& url) {
  // Stays set until the load report that ends this navigation clears it.
  if (auto* entry = find(label)) entry->refused = url;
}

void Host::page_loading(const std::string& label, const QUrl& url, bool finished) {
  if (!finished) {
    // A new page starts without the old one's subscriptions, channels and messages. Life and held
    // messages are ended before they are replaced, because responders and channels on other
    // threads share the old objects and learn through them that their page is gone.
    events_.forget_page(label);
    if (auto* entry = find(label)) {
      entry->life->end();
      entry->life = std::make_shared<PageLife>();
      entry->held->close();
      entry->held = std::make_shared<HeldMessages>();
    }
  }
  const PageLoadEvent event{label, url.toString(QUrl::FullyEncoded).toStdString(),
                            finished ? PageLoadPhase::finished : PageLoadPhase::started};
  // Told last, so that handlers find the entry already set up for the new page.
  page_load(event);
}

void Host::close_requested(const std::string& label) { (void)close_window(label); }

// Without an adopted request the window loads the address in its options.
Status Host::create_window(const WindowOptions& options) { return build_window(options, nullptr); }

Status Host::build_window(const WindowOptions& options, QWebEngineNewWindowRequest* adopted) {
  // The checks come before anything is made, so a refused window leaves nothing behind.
  if (options.label.empty()) return std::unexpected("a window needs a label");
  if (find(options.label)) return std::unexpected("a window labelled " + options.label + " exists already");
  if (!profile_) return std::unexpected("the shell has no browser engine");

  auto entry = std::make_unique<WindowEntry>(options.label);
  // The view is the root of ownership: the page is its child, the channel the page's and the
  // bridge the channel's. Deleting the view in destroy_window therefore takes them all, and the
  // QPointer copies turn null.
  entry->view = new View(*this, options.label);
  entry->page = new Page(*this, options.label, options.overlay ? overlay_profile_.get() : profile_.get(), entry->view);
  entry->hiding = new LastFrameHide(*entry->view);
  // Every address the engine cannot load itself reaches the navigation hook, with or without a
  // gesture; the hook decides what the system opens.
  entry->page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
  // A copy, since ordinary windows add the own scheme to it below. An overlay's requests to the
  // own scheme stay unstamped, so answer_held finds no label for them.
  auto stamped = custom_scheme_names_;
  if (options.overlay) {
    // The overlay page shows remote images: it gets no road to the program's commands.
    entry->page->setUrlRequestInterceptor(
        new RequestStamp(stamp_secret_, std::move(stamped), options.label, entry->page));
  } else {
    entry->channel = new QWebChannel(entry->page);
    entry->bridge = new Bridge(*this, options.label, entry->channel);
    entry->channel->registerObject("quorin", entry->bridge);
    entry->page->setWebChannel(entry->channel, QWebEngineScript::MainWorld);
    // The own origin too: the page fetches its channels' binary messages from it.
    stamped.insert(QString::fromUtf8(own_scheme.data(), static_cast<qsizetype>(own_scheme.size())));
    entry->page->setUrlRequestInterceptor(
        new RequestStamp(stamp_secret_, std::move(stamped), options.label, entry->page));

    auto* scripts = &entry->page->scripts();
    // The channel script and the interface script form one source, so the first has run when the
    // second needs it.
    scripts->insert(
        document_script("quorin-interface", channel_script_ + QString::fromStdString(interface_script(options.label))));
    for (std::size_t i = 0; i < spec_.global_scripts.size(); ++i) {
      scripts->insert(
          document_script("quorin-global-" + QString::number(i), QString::fromStdString(spec_.global_scripts[i])));
    }
    if (!options.initialization_script.empty()) {
      scripts->insert(document_script("quorin-window", QString::fromStdString(options.initialization_script)));
    }
  }

  // The handlers below capture this copy: options belongs to the caller, and entry is moved away
  // before most of them run.
  const std::string label = options.label;
  // Queued: the engine reports a load's start before the hook is asked about it, and a refused
  // navigation leaves the page as it was, so it is no page load.
  QObject::connect(
      entry->page, &QWebEnginePage::loadingChanged, entry->view,
      [this, label](const QWebEngineLoadingInfo& info) {
        // Whatever is not a start counts as finished, including a load that failed or was stopped.
        const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        // A refused navigation is reported twice. The start is dropped with the mark left in
        // place; the second report is dropped too and clears the mark, so a later load of the same
        // address is reported again.
        if (auto* window = find(label); window && window->refused == info.url()) {
          if (!started) window->refused.reset();
          return;
        }
        page_loading(label, info.url(), !started);
      },
      Qt::QueuedConnection);
  QObject::connect(entry->page, &QWebEnginePage::urlChanged, entry->view,
                   [this, label](const QUrl& url) { page_committed(label, url); });
  QObject::connect(entry->page, &QWebEnginePage::featurePermissionRequested, entry->view,
                   [this, label](const QUrl& origin, QWebEnginePage::Feature feature) {
                     permission_requested(label, origin, feature);
                   });
  // The page's own connections to a local media room: the engine refuses its private
  // certificate, which only the setting's own check may overturn; every other refusal stands.
  QObject::connect(entry->page, &QWebEnginePage::certificateError, entry->view,
                   [this](const QWebEngineCertificateError& error) {
                     // An address without a port gives -1. The flag is set for an unknown
                     // authority alone, so an expired certificate, for instance, reaches the check
                     // without it.
                     CertificateProblem problem{error.url().host().toLower().toStdString(),
                                                error.url().port(-1),
                                                error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid,
                                                {}};
                     for (const auto& certificate : error.certificateChain()) {
                       const auto der = certificate.toDer();
                       problem.chain.emplace_back(der.begin(), der.end());
                     }
                     // Returning without a decision leaves the engine's refusal in force.
                     if (!admit_media_room_certificate(spec_.media_rooms, problem)) return;
                     // The signal gives a const object; the copy shares its state, so accepting
                     // the copy accepts the connection.
                     auto admitted = error;
                     admitted.acceptCertificate();
                   });
  QObject::connect(entry->page, &QWebEnginePage::renderProcessTerminated, entry->view,
                   [this, label](QWebEnginePage::RenderProcessTerminationStatus, int) { process_failed(label); });
  QObject::connect(entry->page, &QWebEnginePage::newWindowRequested, entry->view,
                   [this, label](QWebEngineNewWindowRequest& request) { new_window_requested(label, request); });
  QObject::connect(entry->page, &QWebEnginePage::titleChanged, entry->view,
                   [this, label](const QString& title) { title_changed(label, title.toStdString()); });
  entry->view->setPage(entry->page);

  QWidget* view = entry->view;
  view->setWindowTitle(QString::fromStdString(options.title));
  Qt::WindowFlags flags = view->windowFlags();
  if (!options.decorations) flags |= Qt::FramelessWindowHint;
  if (options.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (options.skip_taskbar) flags |= Qt::Tool;
  view->setWindowFlags(flags);
  if (options.overlay) {
    // Set whatever the options say: an overlay has no frame or taskbar entry, stays on top, lets
    // clicks through and takes no focus.
    flags |= Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
             Qt::WindowDoesNotAcceptFocus;
    view->setWindowFlags(flags);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setFocusPolicy(Qt::NoFocus);
  }
  if (options.transparent || options.overlay) {
    view->setAttribute(Qt::WA_TranslucentBackground);
    // Both are needed: the page paints an opaque background of its own over a translucent view.
    entry->page->setBackgroundColor(Qt::transparent);
  }
  view->resize(static_cast<int>(options.width), static_cast<int>(options.height));
  // A position counts when both coordinates are given; a lone x is ignored.
  if (options.x && options.y) view->move(static_cast<int>(*options.x), static_cast<int>(*options.y));
  if (options.min_width || options.min_height) {
    // A missing side becomes 0, which sets no minimum for it.
    view->setMinimumSize(static_cast<int>(options.min_width.value_or(0)),
                         static_cast<int>(options.min_height.value_or(0)));
  }
  // Comes after the minimum size, which may have enlarged the window: 300 wide with a minimum of
  // 400 is fixed at 400.
  if (!options.resizable) view->setFixedSize(view->size());
  // Centering comes after the move above and overrides x and y. It uses the screen of the window
  // named in screen_of, or the primary screen when there is no such window. On a 1920 by 1080 area
  // at 0, 0 the middle is 959, 539, so an 800 by 600 window goes to 559, 239.
  if (options.center) {
    auto* owner = find(options.screen_of);
    if (auto* screen = owner ? owner->view->screen() : QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      view->move(area.center() - QPoint(view->width() / 2, view->height() / 2));
    }
  }
  // Known by its label before its first page starts, so that the page's first navigation finds it.
  Page* page = entry->page;
  // The move empties entry, so page and view were taken out beforehand for the steps below.
  register_window(std::move(entry));
  if (adopted) {
    // The page takes over the opened document, and the address in the options is not loaded.
    adopted->openIn(page);
  } else {
    page->setUrl(QUrl(QString::fromStdString(own_address(options.url))));
  }
  if (options.visible) {
    view->show();
    // An overlay is shown without being raised or activated, even if its options ask for focus.
    if (options.focus && !options.overlay) {
      view->raise();
      view->activateWindow();
    }
  }
  return {};
}

std::string Host::presented_url(const std::string& url) const {
  // Builds the address as build_window does and writes it as WindowEntry::address does, so that
  // the two can be compared.
  return QUrl(QString::fromStdString(own_address(url))).toString(QUrl::FullyEncoded).toStdString();
}

Status Host::destroy_window(std::string_view label) {
  // Taken out of the register first, so lookups by this label fail from here on, also inside the
  // handlers below. The local pointer keeps the entry alive until the end of this function.
  auto window = unregister_window(label);
  if (!window) return std::unexpected(no_window(label));
  auto& entry = static_cast<WindowEntry&>(*window);
  std::string name(label);
  // Ended before the handlers run, so answers and channel messages still under way on other
  // threads are dropped.
  entry.life->end();
  entry.held->close();
  events_.forget_page(name);
  WindowEvent event{WindowEventKind::destroyed, name, 0, 0, false};
  // The window is no longer registered, so its own handlers are called straight from the entry.
  for (auto& handler : entry.hooks.events) handler(event);
  entry.view->hide();
  // Deferred because this call may come from one of the view's or the page's own signals, which
  // must return before their sender is deleted.
  entry.view->deleteLater();
  fire_run_event(RunEvent{RunEventKind::window_destroyed, name, 0});
  return {};
}

}  // namespace quorin::shell::qt
