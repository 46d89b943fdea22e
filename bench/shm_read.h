#pragma once
// A bare shared-memory read of an X drawable, the floor the capture benches measure against.
// Include after our own headers: X's macros (Status, None) would break them.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace bench_shm {

// One shared-memory image of a source's size, read again each round.
struct ShmRead {
  Display* display;
  Drawable from;
  int x, y;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;

  ShmRead(Display* d, Drawable drawable, int at_x, int at_y, unsigned width, unsigned height)
      : display(d), from(drawable), x(at_x), y(at_y) {
    image = XShmCreateImage(display, DefaultVisual(display, 0), 24, ZPixmap, nullptr, &segment, width, height);
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    shmctl(segment.shmid, IPC_RMID, nullptr);
  }
  ~ShmRead() {
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
  }
  void read() { XShmGetImage(display, from, image, x, y, AllPlanes); }
};

}  // namespace bench_shm
