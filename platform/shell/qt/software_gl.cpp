#include "platform/shell/qt/software_gl.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/shell/engine_flags.h"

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

// The engine refuses its GPU process on Mesa's software rasterizers, and Qt's software scene graph
// takes it away as well: pages would have no WebGL2, so no camera background. With OpenGL on the
// processor a changing frame is drawn in software more than once (about three times the processor
// while a call shows video); a page at rest costs the same.
Status keep_webgl_on_software_gl() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return {};
  if (!opengl_is_software()) return {};
  const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  const std::array<std::string, 1> flags = {"--ignore-gpu-blocklist"};
  if (setenv("QTWEBENGINE_CHROMIUM_FLAGS", merge_engine_flags(current ? current : "", flags).c_str(), 1) != 0) {
    return std::unexpected("cannot set the browser engine's flags");
  }
  return {};
}

}  // namespace quorin::shell::qt
