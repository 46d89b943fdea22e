// The yardstick of the idle and start-up benchmarks: one plain engine view on a given address,
// nothing else of the program around it, in front with the focus as the program shows its window
// (a page without focus counts as in the background and pauses what only an onlooker needs).
//   bare_page URL [--quit-on-load] [--profile NAME]
// With --quit-on-load it prints "loaded <ms>" (from the start of main) once the page has loaded, and quits.
// With --profile the page keeps its cookies, storage and cache on disk under NAME, as the program
// keeps its own profile, so that a second start finds the session the first one signed in. SIGTERM
// ends it as closing a browser does, with the profile written out, as the program ends on it.
#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int termination_pipe[2] = {-1, -1};

void on_termination(int) {
  const char byte = 1;
  (void)!::write(termination_pipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer since_start;
  since_start.start();
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  if (::pipe(termination_pipe) != 0) return 3;
  QSocketNotifier termination(termination_pipe[0], QSocketNotifier::Read);
  QObject::connect(&termination, &QSocketNotifier::activated, [] { QApplication::quit(); });
  std::signal(SIGTERM, on_termination);
  bool quit_on_load = false;
  const char* profile_name = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quit-on-load") == 0) quit_on_load = true;
    if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) profile_name = argv[++i];
  }
  // Declared before the view, so that the view and its page go first, as the engine asks.
  std::unique_ptr<QWebEngineProfile> profile;
  QWebEngineView view;
  if (profile_name) {
    profile = std::make_unique<QWebEngineProfile>(QString::fromLocal8Bit(profile_name));
    view.setPage(new QWebEnginePage(profile.get(), &view));
  }
  view.resize(1000, 700);
  if (quit_on_load) {
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
      std::printf("loaded %lld %s\n", static_cast<long long>(since_start.elapsed()), ok ? "ok" : "failed");
      std::fflush(stdout);
      QApplication::exit(ok ? 0 : 1);
    });
  }
  view.load(QUrl(QString::fromLocal8Bit(argv[1])));
  view.show();
  view.raise();
  view.activateWindow();
  return QApplication::exec();
}
