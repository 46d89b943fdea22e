#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

namespace {

constexpr std::array<int, 2> termination_signals{SIGTERM, SIGINT};

// The handler may only write: the loop reads the pipe and does the work.
volatile std::sig_atomic_t signal_pipe_in = -1;

void on_termination_signal(int) {
  const int saved = errno;
  const char byte = 1;
  if (signal_pipe_in >= 0) (void)!::write(signal_pipe_in, &byte, 1);
  errno = saved;
}

void set_handlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : termination_signals) sigaction(number, &action, nullptr);
}

}  // namespace

// A desktop session that ends (SIGTERM) and Ctrl+C in a terminal (SIGINT) quit the way the
// program's own quit does, through exit(0). A second signal, while that exit runs, ends the
// process at once as it would without the program.
Status Host::watch_termination() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected("no pipe for termination signals");
  signal_pipe_out_ = ends[0];
  signal_pipe_in = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context_.get());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier] {
    char drained[16];
    while (::read(signal_pipe_out_, drained, sizeof drained) > 0) {
    }
    notifier->setEnabled(false);
    set_handlers(SIG_DFL);
    exit(0);
  });
  set_handlers(on_termination_signal);
  return {};
}

void Host::unwatch_termination() {
  if (signal_pipe_out_ < 0) return;
  set_handlers(SIG_DFL);
  const int in = signal_pipe_in;
  signal_pipe_in = -1;
  ::close(in);
  ::close(signal_pipe_out_);
  signal_pipe_out_ = -1;
}

}  // namespace quorin::shell::qt
