#include "display/video_output.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "platform/log.h"
#include "platform/preferences.h"

namespace display {

namespace {

// True for the names of GL renderers that run on the CPU.
bool isSoftwareGlRenderer(const QString& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software"}) {
    if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// A GPU the GL driver could use: a DRM node, or NVIDIA's own driver. Without
// one, OpenGL can only be done on the CPU.
bool hasGpuDevice() {
  for (const char* pattern : {"renderD*", "card*"}) {
    if (!QDir(QStringLiteral("/dev/dri"), QLatin1String(pattern), QDir::NoSort, QDir::System)
             .isEmpty()) {
      return true;
    }
  }
  return QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
}

QString probeGlRenderer() {
  const QByteArray forced = qgetenv("SOLVIMEDIA_GL_RENDERER");
  if (!forced.isEmpty()) return QString::fromUtf8(forced);
  // Loading the GL driver costs tens of megabytes and a good part of the
  // start; where there is no GPU its answer is known.
  if (!hasGpuDevice()) return QStringLiteral("software (no GPU device)");
  QOpenGLContext context;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) return {};
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  const QString renderer = name ? QString::fromUtf8(name) : QString();
  context.doneCurrent();
  return renderer;
}

// The GL renderer's name (GL_RENDERER of the shared context), read once;
// empty when no GL context can be made.
QString glRendererName() {
  static const QString renderer = [] {
    const QString name = probeGlRenderer();
    SV_LOG_INFO("GL renderer: %@", name.isEmpty() ? QStringLiteral("none") : name);
    return name;
  }();
  return renderer;
}

}  // namespace

VideoOutput videoOutputFor(qint64 preference, const QString& renderer) {
  if (preference == 1) return VideoOutput::Software;
  if (preference == 2) return VideoOutput::OpenGL;
  return renderer.isEmpty() || isSoftwareGlRenderer(renderer) ? VideoOutput::Software
                                                              : VideoOutput::OpenGL;
}

VideoOutput chosenVideoOutput() {
  const qint64 preference =
      platform::Preferences::standard().integerForKey(QStringLiteral("SoftwareVideoOutput"));
  // The renderer is probed only when the choice depends on it.
  const bool byRenderer = preference != 1 && preference != 2;
  return videoOutputFor(preference, byRenderer ? glRendererName() : QString());
}

}  // namespace display
