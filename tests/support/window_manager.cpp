#include "support/window_manager.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "support/temp_home.h"

namespace testsupport {
namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(10000)) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A window manager announces itself with a window named on the root window,
// which carries its name. The root's property outlives the manager; the
// window does not.
bool windowManagerRunning() {
  const QString root = run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  const qsizetype at = root.indexOf("# ");
  if (at < 0) return false;
  const QString id = root.mid(at + 2).trimmed();
  return run("xprop", {"-id", id, "_NET_WM_NAME"}).contains("Openbox");
}

}  // namespace

WindowManager::WindowManager() {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Its themes are in the system's data folders, which the tests' own
  // environment leaves out.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  process_.setProcessEnvironment(environment);
  process_.start("openbox", {"--sm-disable"});
  if (!process_.waitForStarted(10000)) {
    ADD_FAILURE() << "openbox could not be started: " << process_.errorString().toStdString();
    return;
  }
  EXPECT_TRUE(processEventsUntil([this] {
    return process_.state() == QProcess::Running && windowManagerRunning();
  })) << "openbox did not take the screen";
}

WindowManager::~WindowManager() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(10000)) process_.kill();
  process_.waitForFinished(10000);
}

void resizeThroughServer(const QWidget& window, QSize size) {
  // A connection of its own: the request comes from outside the program.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    ADD_FAILURE() << "no connection to the X server";
    xcb_disconnect(connection);
    return;
  }
  const std::uint32_t values[] = {static_cast<std::uint32_t>(size.width()),
                                  static_cast<std::uint32_t>(size.height())};
  xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  // A round trip: the server has handled the request when it answers.
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
}

QStringList netWmState(const QWidget& window) {
  const QString text =
      run("xprop", {"-id", QString::number(window.winId()), "-notype", "_NET_WM_STATE"});
  // "_NET_WM_STATE = _NET_WM_STATE_ABOVE, _NET_WM_STATE_FULLSCREEN"
  const qsizetype equals = text.indexOf('=');
  if (equals < 0) return {};
  QStringList atoms;
  for (const QString& atom : text.mid(equals + 1).split(',')) {
    if (!atom.trimmed().isEmpty()) atoms << atom.trimmed();
  }
  return atoms;
}

}  // namespace testsupport
