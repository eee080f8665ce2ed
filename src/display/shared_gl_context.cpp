#include "display/shared_gl_context.h"

#include <QOpenGLContext>

#include "platform/log.h"

namespace display {

QOpenGLContext* sharedGlContext() {
  if (QOpenGLContext* global = QOpenGLContext::globalShareContext()) return global;
  // Never destroyed: contexts that share with it may live until the
  // application object goes, and a GL context must not be destroyed after
  // the window-system connection it was made on has closed. The process's
  // exit frees it.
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
