#include "platform/capture/x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/capture/clock.h"
#include "platform/desktop/x11_display.h"
#include "base/log.h"

namespace quorin::capture {

namespace {

using desktop::X11Display;
constexpr auto kContentInterval = std::chrono::microseconds(16'667);
constexpr std::uint32_t kPitchSlack = 64;  // scaled frames keep rows wider than their pixels, as mapped memory does
// The longest side the page and the native share take: a larger source is scaled down to it as
// it is read, band by band, so its size costs neither memory nor time beyond that.
constexpr std::uint32_t kLargestSide = 3840;
constexpr std::size_t kBandBytes = std::size_t{16} << 20;  // what one read of such a source holds at most

struct Rect {
  int x = 0, y = 0;
  Size size;
};

std::optional<Rect> monitor_rect(Display* display, std::int64_t handle) {
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), False, &count);
  std::optional<Rect> found;
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::int64_t>(monitors[i].name) != handle) continue;
    found = Rect{monitors[i].x,
                 monitors[i].y,
                 {static_cast<std::uint32_t>(std::max(0, monitors[i].width)),
                  static_cast<std::uint32_t>(std::max(0, monitors[i].height))}};
  }
  if (monitors) XRRFreeMonitors(monitors);
  return found;
}

// The size a source is captured at: its own, or scaled down to fit kLargestSide.
Size captured_size(Size source) {
  const std::uint32_t longest = std::max(source.width, source.height);
  if (longest <= kLargestSide) return source;
  auto side = [&](std::uint32_t length) {
    return std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::llround(static_cast<double>(length) * kLargestSide / longest)));
  };
  return {side(source.width), side(source.height)};
}

// Source rows of one read: a band under kBandBytes, and at least what two output rows cover.
std::uint32_t band_rows(Size source, Size captured) {
  const std::uint32_t per_row = (source.height + captured.height - 1) / captured.height;
  const auto fitting = static_cast<std::uint32_t>(kBandBytes / (static_cast<std::size_t>(source.width) * 4));
  return std::min(source.height, std::max(per_row + 1, fitting));
}

std::optional<XWindowAttributes> window_attributes(X11Display& x, std::int64_t handle) {
  XWindowAttributes attributes;
  const Status got = XGetWindowAttributes(x.get(), static_cast<Window>(handle), &attributes);
  // The call waited for its replies, so its errors are in without a sync.
  if (x.failed_already() || got == 0) return std::nullopt;
  return attributes;
}

bool unmapped(X11Display& x, std::int64_t handle) {
  auto attributes = window_attributes(x, handle);
  return attributes && attributes->map_state != IsViewable;
}

// A shared-memory image the server fills. A frame read straight from it holds it, so the pool
// reads into another while one is held; its end detaches it, under the display's lock, so it must
// never come while that lock is held.
class ShmImage {
 public:
  // Made under the display's lock.
  static std::expected<std::shared_ptr<ShmImage>, std::string> make(std::shared_ptr<X11Display> x, Visual* visual,
                                                                    int depth, Size size) {
    std::shared_ptr<ShmImage> made(new ShmImage(std::move(x)));
    if (auto done = made->attach(visual, depth, size); !done) {
      made->release();
      made->x_.reset();  // released already, under the lock the caller holds
      return std::unexpected(done.error());
    }
    return made;
  }
  ~ShmImage() {
    if (!x_) return;
    std::lock_guard lock(x_->mutex());
    release();
  }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  XImage* get() const { return image_; }

 private:
  explicit ShmImage(std::shared_ptr<X11Display> x) : x_(std::move(x)) {}

  Done attach(Visual* visual, int depth, Size size) {
    Display* display = x_->get();
    image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_, size.width,
                             size.height);
    if (image_ == nullptr) return std::unexpected("XShmCreateImage отказал");
    if (image_->bits_per_pixel != 32) return std::unexpected("глубина цвета не 32 бита на точку");
    shm_.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (shm_.shmid < 0) return std::unexpected("shmget отказал");
    void* mapped = shmat(shm_.shmid, nullptr, 0);
    if (mapped == reinterpret_cast<void*>(-1)) {
      shmctl(shm_.shmid, IPC_RMID, nullptr);
      return std::unexpected("shmat отказал");
    }
    shm_.shmaddr = image_->data = static_cast<char*>(mapped);
    shm_.readOnly = False;
    attached_ = XShmAttach(display, &shm_) && !x_->failed_since();
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // goes once both sides detach
    if (!attached_) return std::unexpected("XShmAttach отказал");
    return {};
  }

  void release() {
    Display* display = x_->get();
    if (attached_) XShmDetach(display, &shm_);
    attached_ = false;
    if (image_ != nullptr) {
      if (image_->data != nullptr) shmdt(image_->data);
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    image_ = nullptr;
    (void)x_->failed_since();
  }

  std::shared_ptr<X11Display> x_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool attached_ = false;
};
using ShmImages = std::vector<std::shared_ptr<ShmImage>>;

class X11Item final : public Item {
 public:
  X11Item(std::shared_ptr<X11Display> x, SourceRef ref) : x_(std::move(x)), ref_(ref) {}
  ~X11Item() override {
    if (ref_.is_monitor) return;
    std::lock_guard lock(x_->mutex());
    XCompositeUnredirectWindow(x_->get(), static_cast<Window>(ref_.handle), CompositeRedirectAutomatic);
    (void)x_->failed_since();
  }

  std::expected<Size, std::string> size() const override {
    std::lock_guard lock(x_->mutex());
    if (ref_.is_monitor) {
      auto rect = monitor_rect(x_->get(), ref_.handle);
      if (!rect) return std::unexpected("монитора больше нет");
      return captured_size(rect->size);
    }
    auto attributes = window_attributes(*x_, ref_.handle);
    if (!attributes) return std::unexpected("окна больше нет");
    // An unmapped (minimised) window shows nothing.
    if (attributes->map_state != IsViewable) return Size{0, 0};
    return captured_size(
        Size{static_cast<std::uint32_t>(attributes->width), static_cast<std::uint32_t>(attributes->height)});
  }

  bool closed() const override {
    std::lock_guard lock(x_->mutex());
    if (ref_.is_monitor) return !monitor_rect(x_->get(), ref_.handle);
    return !window_attributes(*x_, ref_.handle);
  }

  SourceRef ref() const { return ref_; }

 private:
  std::shared_ptr<X11Display> x_;
  SourceRef ref_;
};

class X11Pool final : public FramePool {
 public:
  X11Pool(std::shared_ptr<X11Display> x, std::shared_ptr<X11Item> item, Size size)
      : x_(std::move(x)), item_(std::move(item)), size_(size) {}
  Done start() override {
    std::lock_guard lock(x_->mutex());
    return allocate(size_);
  }

  std::expected<std::optional<Frame>, std::string> try_next_frame() override {
    const auto now = clock::now();
    if (now < next_) return std::optional<Frame>{};
    next_ = std::max(next_ + kContentInterval, now);
    ShmImages dropped;  // ends after the lock below: an image's end takes it
    std::lock_guard lock(x_->mutex());
    Display* display = x_->get();
    const SourceRef ref = item_->ref();
    Drawable from = DefaultRootWindow(display);
    int x = 0, y = 0;
    Size source;
    if (ref.is_monitor) {
      auto rect = monitor_rect(display, ref.handle);
      if (!rect) return std::unexpected("монитора больше нет");
      x = rect->x;
      y = rect->y;
      source = rect->size;
    } else {
      auto attributes = window_attributes(*x_, ref.handle);
      if (!attributes) return std::unexpected("окна больше нет");
      if (attributes->map_state != IsViewable) return std::optional<Frame>{Frame{}};
      source = {static_cast<std::uint32_t>(attributes->width), static_cast<std::uint32_t>(attributes->height)};
      // The window's place on the screen serves only the pointer's drawing.
      if (cursor_) {
        Window child;
        XTranslateCoordinates(display, static_cast<Window>(ref.handle), DefaultRootWindow(display), 0, 0, &origin_x_,
                              &origin_y_, &child);
      }
    }
    Frame frame;
    frame.system_time_us = clock::wall_us();
    frame.content = captured_size(source);
    if (frame.content != size_) return std::optional<Frame>{std::move(frame)};
    const bool scaled = source != size_;
    const Size read_size = scaled ? Size{source.width, band_rows(source, size_)} : size_;
    if (read_size != read_size_) {
      dropped.swap(images_);
      if (auto made = allocate(read_size); !made) return std::unexpected(made.error());
    }
    auto image = free_image();
    if (!image) return std::unexpected(image.error());
    if (scaled && source != told_) {
      told_ = source;
      log::to("app_lib::screen_capture")
          ->info("[показ] источник {}×{} больше {} по стороне — снимаю его уменьшенным до {}×{}", source.width,
                 source.height, kLargestSide, size_.width, size_.height);
    }
    // A window's storage is replaced at every map (and resize): its pixmap is named anew for each
    // read, or a window minimised and restored would show its last picture from before for good.
    const Pixmap pixmap = ref.is_monitor ? 0 : XCompositeNameWindowPixmap(display, static_cast<Window>(ref.handle));
    if (pixmap != 0) from = pixmap;
    const bool read = scaled ? read_scaled(display, (*image)->get(), from, x, y, source, frame)
                             : read_whole(display, *image, from, x, y, frame);
    // The read waited for its replies, so the name's and the read's errors are in. A pixmap named
    // well frees without fail; after a failure the free's own error (a name refused) is synced
    // away here, not left to fail the next read.
    const bool failed = !read || x_->failed_already();
    if (pixmap != 0) {
      XFreePixmap(display, pixmap);
      if (failed) {
        (void)x_->failed_since();
      } else {
        XFlush(display);
      }
    }
    if (failed) {
      // Unmapped between the look and the read: the window shows nothing, as when it was minimised.
      if (!ref.is_monitor && unmapped(*x_, ref.handle)) return std::optional<Frame>{Frame{}};
      return std::unexpected("XShmGetImage отказал");
    }
    if (cursor_) {
      draw_cursor(display, frame, ref.is_monitor ? x : origin_x_, ref.is_monitor ? y : origin_y_,
                  static_cast<double>(size_.width) / source.width);
    }
    return std::optional<Frame>{std::move(frame)};
  }

  Done recreate(Size size) override {
    ShmImages dropped;  // ends after the lock below: an image's end takes it
    std::lock_guard lock(x_->mutex());
    dropped.swap(images_);
    size_ = size;
    return allocate(size_);
  }

  void wait(std::chrono::milliseconds limit) override { clock::sleep_until(std::min(clock::now() + limit, next_)); }

  void show_cursor(bool shown) override { cursor_ = shown; }

 private:
  // The shared image reads fill at `read_size`: the frame's size, or a band of a larger source.
  Done allocate(Size read_size) {
    read_size_ = {};
    if (read_size.width == 0 || read_size.height == 0) return std::unexpected("пустой размер пула");
    auto made = make_image(read_size);
    if (!made) return std::unexpected(made.error());
    images_.push_back(std::move(*made));
    read_size_ = read_size;
    return {};
  }

  std::expected<std::shared_ptr<ShmImage>, std::string> make_image(Size read_size) {
    Visual* visual = DefaultVisual(x_->get(), DefaultScreen(x_->get()));
    int depth = DefaultDepth(x_->get(), DefaultScreen(x_->get()));
    if (!item_->ref().is_monitor) {
      auto attributes = window_attributes(*x_, item_->ref().handle);
      if (!attributes) return std::unexpected("окна больше нет");
      visual = attributes->visual;
      depth = attributes->depth;
    }
    return ShmImage::make(x_, visual, depth, read_size);
  }

  // An image no frame holds, a new one when every image is held.
  std::expected<std::shared_ptr<ShmImage>, std::string> free_image() {
    for (const auto& image : images_) {
      if (image.use_count() == 1) return image;
    }
    auto made = make_image(read_size_);
    if (made) images_.push_back(*made);
    return made;
  }

  // The source at the frame's size in one read.
  // The frame is the shared image itself, with no copy.
  bool read_whole(Display* display, const std::shared_ptr<ShmImage>& image, Drawable from, int x, int y, Frame& frame) {
    XImage* shared = image->get();
    if (!XShmGetImage(display, from, shared, x, y, AllPlanes)) return false;
    frame.pitch = static_cast<std::uint32_t>(shared->bytes_per_line);
    frame.pixels = {reinterpret_cast<std::uint8_t*>(shared->data),
                    static_cast<std::size_t>(frame.pitch) * size_.height};
    frame.storage = image;
    return true;
  }

  // A larger source band by band, each band scaled into the frame's rows it covers.
  bool read_scaled(Display* display, XImage* band, Drawable from, int x, int y, Size source, Frame& frame) {
    frame.pitch = size_.width * 4 + kPitchSlack;
    own_pixels(frame, static_cast<std::size_t>(frame.pitch) * size_.height);
    auto source_row = [&](std::uint32_t row) {
      return static_cast<std::uint32_t>(static_cast<std::uint64_t>(row) * source.height / size_.height);
    };
    const int rows = band->height;
    bool read = true;
    for (std::uint32_t row = 0; row < size_.height && read;) {
      const std::uint32_t first = source_row(row);
      std::uint32_t end = static_cast<std::uint32_t>(std::min<std::uint64_t>(
          size_.height, (static_cast<std::uint64_t>(first) + read_size_.height) * size_.height / source.height));
      end = std::max(end, row + 1);
      const std::uint32_t last = end == size_.height ? source.height : source_row(end);
      band->height = static_cast<int>(last - first);
      read = XShmGetImage(display, from, band, x, y + static_cast<int>(first), AllPlanes);
      band->height = rows;
      if (read) {
        libyuv::ARGBScale(reinterpret_cast<const std::uint8_t*>(band->data), band->bytes_per_line,
                          static_cast<int>(source.width), static_cast<int>(last - first),
                          frame.pixels.data() + static_cast<std::size_t>(row) * frame.pitch,
                          static_cast<int>(frame.pitch), static_cast<int>(size_.width), static_cast<int>(end - row),
                          libyuv::kFilterBox);
      }
      row = end;
    }
    return read;
  }

  // The pointer's image blended over the frame (its pixels are premultiplied ARGB in longs).
  // A scaled-down source keeps the pointer at its own size, at its scaled place.
  static void draw_cursor(Display* display, Frame& frame, int origin_x, int origin_y, double scale) {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (cursor == nullptr) return;
    const int left = static_cast<int>(std::lround((cursor->x - origin_x) * scale)) - cursor->xhot;
    const int top = static_cast<int>(std::lround((cursor->y - origin_y) * scale)) - cursor->yhot;
    for (int cy = 0; cy < cursor->height; ++cy) {
      const int row = top + cy;
      if (row < 0 || row >= static_cast<int>(frame.content.height)) continue;
      for (int cx = 0; cx < cursor->width; ++cx) {
        const int col = left + cx;
        if (col < 0 || col >= static_cast<int>(frame.content.width)) continue;
        const auto argb = static_cast<std::uint32_t>(cursor->pixels[cy * cursor->width + cx]);
        const std::uint32_t alpha = argb >> 24;
        if (alpha == 0) continue;
        auto* px = frame.pixels.data() + static_cast<std::size_t>(row) * frame.pitch + 4 * col;
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t src = (argb >> (8 * c)) & 0xFF;
          px[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, src + px[c] * (255 - alpha) / 255));
        }
      }
    }
    XFree(cursor);
  }

  std::shared_ptr<X11Display> x_;
  std::shared_ptr<X11Item> item_;
  Size size_;
  Size read_size_;    // of the shared images; none while there are none
  Size told_;         // the last larger source the log was told of
  ShmImages images_;  // one, or more while frames hold them
  bool cursor_ = true;
  int origin_x_ = 0, origin_y_ = 0;
  clock::Instant next_{};
};

class X11Device final : public Device {
 public:
  X11Device(std::shared_ptr<X11Display> x, ProcessorSupport processor) : x_(std::move(x)), processor_(processor) {}

  std::expected<std::shared_ptr<Item>, std::string> create_item(SourceRef source) override {
    std::lock_guard lock(x_->mutex());
    if (source.is_monitor) {
      if (!monitor_rect(x_->get(), source.handle)) return std::unexpected("такого монитора нет");
    } else {
      if (!window_attributes(*x_, source.handle)) return std::unexpected("такого окна нет");
      XCompositeRedirectWindow(x_->get(), static_cast<Window>(source.handle), CompositeRedirectAutomatic);
      if (x_->failed_since()) return std::unexpected("окно не перенаправилось в Composite");
    }
    return std::make_shared<X11Item>(x_, source);
  }

  std::expected<std::unique_ptr<FramePool>, std::string> create_pool(std::shared_ptr<Item> item, Size size) override {
    auto x_item = std::dynamic_pointer_cast<X11Item>(item);
    if (!x_item) return std::unexpected("чужой источник");
    return std::make_unique<X11Pool>(x_, std::move(x_item), size);
  }

  bool source_exists(SourceRef source) override {
    std::lock_guard lock(x_->mutex());
    if (source.is_monitor) return monitor_rect(x_->get(), source.handle).has_value();
    return window_attributes(*x_, source.handle).has_value();
  }

  std::optional<std::string> removed_reason() override { return std::nullopt; }
  ProcessorSupport processor_support() const override { return processor_; }

 private:
  std::shared_ptr<X11Display> x_;
  ProcessorSupport processor_;
};

class X11Backend final : public Backend {
 public:
  explicit X11Backend(ProcessorSupport processor) : processor_(processor) {}

  std::optional<std::string> unsupported() override {
    auto x = X11Display::open();
    if (!x) return "нет X-дисплея";
    return missing(*x);
  }

  std::expected<std::shared_ptr<Device>, std::string> create_device() override {
    auto x = X11Display::open();
    if (!x) return std::unexpected("нет X-дисплея");
    if (auto why = missing(*x)) return std::unexpected(*why);
    return std::make_shared<X11Device>(std::move(x), processor_);
  }

 private:
  static std::optional<std::string> missing(X11Display& x) {
    std::lock_guard lock(x.mutex());
    Display* display = x.get();
    if (!XShmQueryExtension(display)) return "нет XShm";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XCompositeQueryExtension(display, &event, &error)) return "нет Composite";
    XCompositeQueryVersion(display, &major, &minor);
    if (major == 0 && minor < 2) return "нет Composite";
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5)) {
      return "нет мониторов XRandR";
    }
    if (!XFixesQueryExtension(display, &event, &error)) return "нет XFixes";
    return std::nullopt;
  }

  ProcessorSupport processor_;
};

}  // namespace

std::unique_ptr<Backend> make_x11_backend(ProcessorSupport processor) {
  return std::make_unique<X11Backend>(processor);
}

}  // namespace quorin::capture
