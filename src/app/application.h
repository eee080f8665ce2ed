#pragma once
// The Qt application object a command line needs.

#include <memory>

class QCoreApplication;

namespace app {

// A command that does one job gets a QCoreApplication; the contact sheet a
// QGuiApplication (its time labels are drawn with Qt's GUI layer, on the
// offscreen platform without a display); playing media gets a QApplication
// for the player window when a display is there, else a QCoreApplication
// (playback without a window).
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

// Whether the application made is one that can show the player window.
bool canShowWindows();

}  // namespace app
