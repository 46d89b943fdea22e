// The yardstick of the idle and start-up benchmarks: one plain engine view on a given address,
// nothing else of the program around it, in front with the focus as the program shows its window
// (a page without focus counts as in the background and pauses what only an onlooker needs).
//   bare_page URL [--quit-on-load]
// With --quit-on-load it prints "loaded <ms>" (from the start of main) once the page has loaded, and quits.
#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QElapsedTimer since_start;
  since_start.start();
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const bool quit_on_load = argc > 2 && std::strcmp(argv[2], "--quit-on-load") == 0;
  QWebEngineView view;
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
