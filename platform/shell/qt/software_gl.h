#pragma once
// The engine keeps its GPU process, so pages keep WebGL2, where OpenGL itself is drawn by the
// processor (Mesa's software rasterizers), which the engine otherwise refuses.
#include "platform/shell/types.h"

namespace quorin::shell::qt {

// Call after the application object exists and before the first profile. Leaves a backend that the
// environment names (QT_QUICK_BACKEND, QSG_RHI_BACKEND) alone.
Status keep_webgl_on_software_gl();

}  // namespace quorin::shell::qt
