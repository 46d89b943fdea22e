#pragma once
// Capture from the X display: monitors are XRandR's monitors (their name atom is the handle) read
// from the root window through XShm; windows are read from their XComposite pixmap; the pointer is
// drawn in from XFixes' cursor image. Content comes at up to 60 frames a second. A source with a
// side over 3840 (the most the page and the native share take) is captured scaled down to fit it.
#include <memory>

#include "platform/capture/capture.h"

namespace quorin::capture {

std::unique_ptr<Backend> make_x11_backend(ProcessorSupport processor = ProcessorSupport::nv12);

}  // namespace quorin::capture
