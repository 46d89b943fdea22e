#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/input/evdev_keys.h"
#include "platform/input/keyboard_mouse_source.h"

namespace quorin::input {

namespace {

// X key codes are the kernel's codes moved up by 8.
constexpr unsigned x_keycode_offset = 8;

class XInput2Source final : public KeyboardMouseSource {
 public:
  ~XInput2Source() override {
    if (display_) XCloseDisplay(display_);
    if (wake_ >= 0) close(wake_);
  }

  std::expected<void, std::string> open() override {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return std::unexpected("no eventfd");
    display_ = XOpenDisplay(nullptr);
    if (!display_) return std::unexpected("no X display");
    int opcode = 0, first_event = 0, first_error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &opcode, &first_event, &first_error)) {
      return std::unexpected("the X server has no XInput extension");
    }
    opcode_ = opcode;
    // Raw events of the master devices reach every client from XInput 2.1 on.
    int major = 2, minor = 2;
    if (XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) {
      return std::unexpected("XInput 2.1 is missing");
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XISetMask(bits.data(), XI_RawKeyRelease);
    XISetMask(bits.data(), XI_RawButtonPress);
    XISetMask(bits.data(), XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    if (XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1) != Success) {
      return std::unexpected("raw events could not be selected");
    }
    XSync(display_, False);
    return {};
  }

  void run(const RecordSink& sink) override {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!stopped_.load()) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        deliver(event, sink);
      }
      if (poll(fds, 2, -1) < 0) continue;
    }
  }

  void stop() override {
    stopped_.store(true);
    std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }

 private:
  void deliver(XEvent& event, const RecordSink& sink) {
    if (event.type != GenericEvent || event.xcookie.extension != opcode_) return;
    if (!XGetEventData(display_, &event.xcookie)) return;
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    auto detail = static_cast<unsigned>(raw->detail);
    switch (event.xcookie.evtype) {
      case XI_RawKeyPress:
      case XI_RawKeyRelease:
        if (detail >= x_keycode_offset) {
          if (auto key = key_from_evdev(detail - x_keycode_offset, event.xcookie.evtype == XI_RawKeyRelease))
            sink(*key);
        }
        break;
      case XI_RawButtonPress:
      case XI_RawButtonRelease:
        if (auto mouse = mouse_from_x_button(detail, event.xcookie.evtype == XI_RawButtonRelease)) sink(*mouse);
        break;
      default:
        break;
    }
    XFreeEventData(display_, &event.xcookie);
  }

  Display* display_ = nullptr;
  int opcode_ = 0;
  int wake_ = -1;
  std::atomic<bool> stopped_{false};
};

}  // namespace

std::unique_ptr<KeyboardMouseSource> xinput2_source() { return std::make_unique<XInput2Source>(); }

}  // namespace quorin::input
