// Opens a page that plays a MediaStream into a window.open document, the way the pop-out screen
// viewer does, and tells what the engine does with the new window, one line a second:
//   popout_probe MODE [SECONDS] [WAY...]
// MODE is how the new window gets its page: "adopt" (newWindowRequested, openIn a new page),
// "create" (a createWindow override), "fresh" (the request left unanswered, as a shell that would
// load the viewer's address into a page of its own: the opener then holds a closed window). The
// WAYs add what the shell's windows have: "software" (the software scene graph, as where OpenGL
// runs on the processor), "channel" (a web channel and its script on the new page), "loaded" (the
// new page told to load about:blank before it is given the request).
#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

QElapsedTimer clock_since_start;

void say(const QString& what) {
  std::printf("%6.1f s  %s\n", clock_since_start.elapsed() / 1000.0, what.toUtf8().constData());
  std::fflush(stdout);
}

// The opener: a canvas that moves, its stream in a video, and a button-free open of the viewer.
const char kOpener[] = R"html(<!doctype html><html><body>
<canvas id="c" width="320" height="180"></canvas><div id="host"><video id="v" autoplay muted playsinline></video></div>
<script>
const c = document.getElementById('c'), g = c.getContext('2d');
let n = 0;
setInterval(() => { g.fillStyle = '#333'; g.fillRect(0, 0, 320, 180); g.fillStyle = '#fc0'; g.fillRect((n++ * 4) % 320, 60, 40, 60); }, 33);
const stream = c.captureStream(30);
document.getElementById('v').srcObject = stream;
window.probe = { child: null, stream };
window.openViewer = () => {
  const child = window.open('about:blank#quorin-screen-viewer', 'quorin-screen-viewer', 'popup,width=640,height=420');
  window.probe.child = child;
  if (!child) return 'null';
  child.document.body.append(document.getElementById('host'));
  child.document.querySelector('video').play().catch((e) => console.log('play: ' + e));
  return 'opened';
};
window.viewerState = () => {
  const child = window.probe.child;
  if (!child) return 'no child';
  if (child.closed) return 'closed';
  const v = child.document.querySelector('video');
  return v ? `t=${v.currentTime.toFixed(2)} ready=${v.readyState} size=${v.videoWidth}x${v.videoHeight}` : 'no video';
};
</script></body></html>)html";

class ProbePage : public QWebEnginePage {
 public:
  ProbePage(QWebEngineProfile* profile, QString name, std::function<void(QWebEnginePage*)> dress = {})
      : QWebEnginePage(profile), name_(std::move(name)), dress_(std::move(dress)) {
    connect(this, &QWebEnginePage::renderProcessTerminated, [this](RenderProcessTerminationStatus status, int code) {
      say(QString("%1: render process ended, status %2, code %3").arg(name_).arg(int(status)).arg(code));
    });
    connect(this, &QWebEnginePage::loadFinished, [this](bool ok) {
      say(QString("%1: load finished %2 %3").arg(name_, ok ? "ok" : "failed", url().toString()));
    });
  }
  std::unique_ptr<QWebEngineView> child_view;

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                const QString&) override {
    say(QString("%1: console %2 (line %3)").arg(name_, message).arg(line));
  }
  QWebEnginePage* createWindow(WebWindowType type) override {
    if (!dress_) return nullptr;
    say(QString("createWindow type %1").arg(int(type)));
    child_view = std::make_unique<QWebEngineView>();
    auto* page = new ProbePage(profile(), "viewer");
    page->setParent(child_view.get());
    child_view->setPage(page);
    dress_(page);
    child_view->resize(640, 420);
    child_view->show();
    return page;
  }

 private:
  QString name_;
  std::function<void(QWebEnginePage*)> dress_;
};

}  // namespace

int main(int argc, char** argv) {
  std::set<std::string> ways(argv + std::min(argc, 3), argv + argc);
  const bool software = ways.contains("software");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  if (software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  clock_since_start.start();
  const QString mode = argc > 1 ? argv[1] : "adopt";
  const int seconds = argc > 2 ? std::stoi(argv[2]) : 15;
  QString named;
  for (const auto& way : ways) named += " " + QString::fromStdString(way);
  say("Qt " + QString(qVersion()) + ", mode " + mode + named);
  QFile channel_script(":/qtwebchannel/qwebchannel.js");
  channel_script.open(QIODevice::ReadOnly);
  const QString channel_source = QString::fromUtf8(channel_script.readAll());
  // What the shell does to each page of its windows before the page is shown.
  auto dress = [&](QWebEnginePage* page) {
    if (ways.contains("channel")) {
      auto* channel = new QWebChannel(page);
      page->setWebChannel(channel, QWebEngineScript::MainWorld);
      QWebEngineScript script;
      script.setName("channel");
      script.setSourceCode(channel_source + "\nnew QWebChannel(qt.webChannelTransport, () => {});");
      script.setInjectionPoint(QWebEngineScript::DocumentCreation);
      script.setWorldId(QWebEngineScript::MainWorld);
      page->scripts().insert(script);
    }
    if (ways.contains("loaded")) page->setUrl(QUrl("about:blank"));
  };

  QWebEngineProfile profile("popout-probe");
  QWebEngineView main_view;
  auto* opener =
      new ProbePage(&profile, "opener", mode == "create" ? std::function<void(QWebEnginePage*)>(dress) : nullptr);
  opener->setParent(&main_view);
  main_view.setPage(opener);
  std::unique_ptr<QWebEngineView> viewer_view;

  if (mode == "adopt" || mode == "fresh") {
    QObject::connect(opener, &QWebEnginePage::newWindowRequested, [&](QWebEngineNewWindowRequest& request) {
      say("newWindowRequested " + request.requestedUrl().toString());
      if (mode == "fresh") return;
      viewer_view = std::make_unique<QWebEngineView>();
      auto* page = new ProbePage(&profile, "viewer");
      page->setParent(viewer_view.get());
      viewer_view->setPage(page);
      dress(page);
      request.openIn(page);
      viewer_view->resize(640, 420);
      viewer_view->show();
    });
  }
  main_view.resize(400, 300);
  main_view.show();
  opener->setHtml(kOpener, QUrl("https://probe.localhost/"));

  QObject::connect(opener, &QWebEnginePage::loadFinished, [&](bool) {
    QTimer::singleShot(
        500, [&] { opener->runJavaScript("openViewer()", [](const QVariant& v) { say("open: " + v.toString()); }); });
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    opener->runJavaScript("viewerState()", [](const QVariant& v) { say("viewer: " + v.toString()); });
  });
  tick.start(1000);
  QTimer::singleShot(seconds * 1000, &app, [&] {
    say("done");
    app.quit();
  });
  return app.exec();
}
