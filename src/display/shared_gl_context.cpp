#include "display/shared_gl_context.h"

#include <QOpenGLContext>

#include "platform/log.h"

namespace display {

QOpenGLContext* sharedGlContext() {
  if (QOpenGLContext* global = QOpenGLContext::globalShareContext()) return global;
  // Kept to the end of the process: contexts that share with it may live
  // until the application object goes, and a context must not outlive the
  // window-system connection it was made on.
  static QOpenGLContext* const context = [] {
    auto* made = new QOpenGLContext;
    made->setFormat(QSurfaceFormat::defaultFormat());
    if (made->create()) return made;
    SV_LOG_ERROR("Cannot make the shared OpenGL context");
    delete made;
    return static_cast<QOpenGLContext*>(nullptr);
  }();
  return context;
}

}  // namespace display
