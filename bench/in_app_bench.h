#pragma once
// What the benchmarks that run the whole application in their own process
// share: a throw-away home, alerts printed instead of shown, waiting on the
// event loop, and the "typical download" files (x264 veryfast CRF 23) they
// and bench_thumbnails play, made once with the ffmpeg command line.

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "platform/alert.h"

namespace benchsupport {

class PrintedAlerts : public platform::AlertPresenter {
 public:
  void showAlertPanelModal(const QString& text) override;
};

// HOME and the XDG folders inside `home`: no user settings are read, nothing
// is left behind. False when the folder could not be made.
bool usePrivateHome(const QTemporaryDir& home);

// These benchmarks time the GL surface's buffer swaps: the player draws
// through OpenGL even where OpenGL is software (and would draw in memory).
void drawThroughOpenGL();

// Runs the event loop until `done` or `milliseconds` have passed.
bool processEventsUntil(const std::function<bool()>& done, int milliseconds);

// `name` in `folder` from the lavfi `source`, a key frame every `gop`
// frames; made only when missing. Exits when ffmpeg fails.
QString makeTypicalMedia(const std::filesystem::path& folder, const char* name, const char* source,
                         const char* gop);
// The 120-second 1080p file at 25 fps with a key frame every 10 s.
QString make1080pTypical(const std::filesystem::path& folder);

}  // namespace benchsupport
