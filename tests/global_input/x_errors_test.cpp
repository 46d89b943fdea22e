// The process's one X error handler: the shortcut plug-in's grabs and our other connections'
// failing requests, on threads of their own, each keep their own outcome.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/x11_display.h"
#include "platform/shell/global_shortcut.h"

// Xlib's macros (None, Bool, Status…) would clash with the headers above: it comes last.
#include <X11/Xlib.h>

namespace quorin::shell {
namespace {

class XErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: tools/run-tests.sh runs these under Xvfb";
    ASSERT_TRUE(first && second);
    // A window that existed and is gone: asking about it fails with BadWindow.
    Display* display = first->get();
    gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 4, 4, 0, 0, 0);
    XDestroyWindow(display, gone);
    (void)first->failed_since();
  }

  // One request about `window` on the connection: whether that connection then reports a failure.
  static bool ask_fails(desktop::X11Display& x, Window window) {
    std::lock_guard lock(x.mutex());
    XWindowAttributes attributes;
    (void)XGetWindowAttributes(x.get(), window, &attributes);
    return x.failed_since();
  }

  std::shared_ptr<desktop::X11Display> first = desktop::X11Display::open();
  std::shared_ptr<desktop::X11Display> second = desktop::X11Display::open();
  Window gone = 0;
};

TEST_F(XErrors, AnErrorIsHeardOnlyByTheConnectionWhoseRequestFailed) {
  const Window root = DefaultRootWindow(first->get());
  EXPECT_TRUE(ask_fails(*first, gone));
  EXPECT_FALSE(ask_fails(*first, root)) << "an error is reported once";
  EXPECT_FALSE(ask_fails(*second, root)) << "another connection's error";
  EXPECT_TRUE(ask_fails(*second, gone));
}

TEST_F(XErrors, FreeShortcutsAreTakenWhileAnotherThreadsRequestsFail) {
  auto shortcuts = x11_shortcuts(nullptr);
  std::atomic<bool> done{false};
  std::atomic<int> missed{0}, false_alarms{0};
  std::thread failing([&] {
    const Window root = DefaultRootWindow(second->get());
    while (!done.load()) {
      if (!ask_fails(*second, gone)) missed.fetch_add(1);
      if (ask_fails(*second, root)) false_alarms.fetch_add(1);
    }
  });
  std::vector<std::string> refused;
  for (int i = 0; i < 300; ++i) {
    const std::string accelerator = "Super+Control+Shift+Alt+F" + std::to_string(1 + i % 12);
    if (auto taken = shortcuts->register_shortcut(accelerator, [](ShortcutState) {}); !taken) {
      refused.push_back(accelerator + ": " + taken.error());
    } else {
      EXPECT_TRUE(shortcuts->unregister_shortcut(accelerator).has_value());
    }
  }
  done.store(true);
  failing.join();
  EXPECT_TRUE(refused.empty()) << refused.size() << " refused, the first " << refused.front();
  EXPECT_EQ(missed.load(), 0) << "failed requests that looked like successes";
  EXPECT_EQ(false_alarms.load(), 0);
}

}  // namespace
}  // namespace quorin::shell
