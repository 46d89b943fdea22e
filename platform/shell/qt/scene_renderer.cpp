#include "platform/shell/qt/scene_renderer.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <array>

namespace quorin::shell::qt {

namespace {

// Mesa's rasterizers that run on the processor.
constexpr std::array<const char*, 4> software_renderers = {"llvmpipe", "softpipe", "swrast", "SWR"};

bool opengl_is_software() {
  QOpenGLContext context;
  if (!context.create()) return true;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) return true;
  const QByteArray renderer(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
  context.doneCurrent();
  for (const char* name : software_renderers) {
    if (renderer.contains(name)) return true;
  }
  return false;
}

}  // namespace

// With OpenGL on the processor every frame is drawn three times in software (by the engine, by
// the scene graph into its texture, and by the window's composition of that texture), and a view
// hidden while its page animates keeps the engine's compositor ticking. The software scene graph
// draws a frame once and stops when nothing changes.
void choose_scene_renderer() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
  if (opengl_is_software()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace quorin::shell::qt
