#pragma once
// How the pages' frames reach the screen: through OpenGL where a graphics card draws, through the
// scene graph's own software renderer where OpenGL itself is drawn by the processor.
namespace quorin::shell::qt {

// Call after the application object exists and before the first view. Leaves a backend that the
// environment names (QT_QUICK_BACKEND, QSG_RHI_BACKEND) alone.
void choose_scene_renderer();

}  // namespace quorin::shell::qt
