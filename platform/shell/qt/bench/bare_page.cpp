// The yardstick of the idle benchmark: one plain engine view on a given address, nothing else
// of the program around it.  bare_page URL
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  QWebEngineView view;
  view.resize(1000, 700);
  view.load(QUrl(QString::fromLocal8Bit(argv[1])));
  view.show();
  return QApplication::exec();
}
