#pragma once
// Hiding a view without leaving the engine waiting on it. The engine hands each drawn frame to the
// view and draws no other until the view has taken it; a view hidden with a frame still on its way
// never takes it, and the engine asks for frames without pause until the view is shown again. So
// the page is told first that it is hidden, and the view leaves the screen once it has drawn the
// page's last frame.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebEngineView;
class QWidget;

namespace quorin::shell::qt {

class LastFrameHide final : public QObject {
 public:
  explicit LastFrameHide(QWebEngineView& view);

  void start();   // a view off the screen already is left as it is
  void cancel();  // the view stays on the screen and its page is shown again
  bool pending() const { return quiet_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finish();
  void unwatch();

  QWebEngineView& view_;
  QTimer quiet_;
  QElapsedTimer since_start_;
  QPointer<QWidget> content_;
};

}  // namespace quorin::shell::qt
