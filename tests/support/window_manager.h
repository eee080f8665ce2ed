#pragma once
// A real window manager (openbox) on the test's X server while the object
// lives, for what only a window manager does: it keeps each window's states
// (_NET_WM_STATE: above, full screen) that a program asks for. Without one,
// a request to change them goes unanswered and the window's own flags are
// all a test could read. Only for tests that hold the screen to themselves
// (the "screen" resource lock).

#include <QProcess>
#include <QStringList>
#include <QWidget>

namespace testsupport {

class WindowManager {
 public:
  // Starts the window manager and waits until it manages the screen; a
  // failure to start fails the calling test.
  WindowManager();
  // Ends it, and waits until it has let go of the screen.
  ~WindowManager();

  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  QProcess process_;
};

// Resizes the window through the X server, as a window manager does when the
// user drags its edge: the program hears of it only as a size the window
// system chose. Returns once the server has taken the request.
void resizeThroughServer(const QWidget& window, QSize size);

// The window's _NET_WM_STATE as the X server holds it, as atom names
// ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", ...); empty when unset.
QStringList netWmState(const QWidget& window);

}  // namespace testsupport
