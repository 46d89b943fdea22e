#include "platform/shell/qt/last_frame_hide.h"

#include <QEvent>
#include <QQuickWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <chrono>

namespace quorin::shell::qt {

namespace {

using namespace std::chrono_literals;

// A hidden page sends no new frames; what was on its way has arrived when the view has drawn
// nothing for several frame times.
constexpr auto quiet_time = 100ms;
// However busy the view keeps, it leaves the screen by then.
constexpr auto longest_wait = 1000ms;
// A frame later still (a loaded machine can be that slow) would hold the engine as before; the
// hidden view draws once more by then, which takes it.
constexpr auto late_frame_wait = 1000ms;

}  // namespace

LastFrameHide::LastFrameHide(QWebEngineView& view) : QObject(&view), view_(view) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(quiet_time);
  QObject::connect(&quiet_, &QTimer::timeout, this, [this] { finish(); });
}

void LastFrameHide::start() {
  if (!view_.isVisible() || pending()) return;
  view_.page()->setVisible(false);
  // The engine draws into the view's one child, which the view hands its focus to.
  content_ = view_.focusProxy();
  if (content_) content_->installEventFilter(this);
  since_start_.start();
  quiet_.start();
}

void LastFrameHide::cancel() {
  if (!pending()) return;
  quiet_.stop();
  unwatch();
  view_.page()->setVisible(true);
}

bool LastFrameHide::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Paint && pending() &&
      std::chrono::milliseconds(since_start_.elapsed()) < longest_wait) {
    quiet_.start();
  }
  return false;
}

void LastFrameHide::finish() {
  QPointer<QQuickWidget> content = qobject_cast<QQuickWidget*>(content_.data());
  unwatch();
  view_.hide();
  QTimer::singleShot(late_frame_wait, this, [this, content] {
    if (content && !view_.isVisible()) (void)content->grabFramebuffer();
  });
}

void LastFrameHide::unwatch() {
  if (content_) content_->removeEventFilter(this);
  content_.clear();
}

}  // namespace quorin::shell::qt
