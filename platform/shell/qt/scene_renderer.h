#pragma once
// How the pages' frames reach the screen: through OpenGL, with the engine's GPU process also where
// OpenGL itself is drawn by the processor (Mesa's software rasterizers), so that pages keep WebGL2.
#include "platform/shell/types.h"

namespace quorin::shell::qt {

// Call after the application object exists and before the first profile. Leaves a backend that the
// environment names (QT_QUICK_BACKEND, QSG_RHI_BACKEND) alone.
Status choose_scene_renderer();

}  // namespace quorin::shell::qt
