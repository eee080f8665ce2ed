// solvimedia --probe FILE|URL: opens the media the way the player does,
// silently and without a window, up to its first playback restart, prints
// the media model and exits.

#include <sys/stat.h>

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include "app/subcommands.h"
#include "engine/core_controller.h"
#include "parameters/preference_parameters.h"
#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/paths.h"
#include "platform/preferences.h"

namespace app {
namespace {

constexpr int kProbeTimeoutMs = 60000;

// Stops the event loop at the first start, or when the media cannot play.
class ProbeDelegate : public engine::CoreControllerDelegate {
 public:
  explicit ProbeDelegate(QEventLoop& loop) : loop_(loop) {}
  void playbackOpened(engine::CoreController*) override {}
  void playbackStarted(engine::CoreController*) override {
    started = true;
    loop_.quit();
  }
  void playbackWillStop(engine::CoreController*) override {}
  void playbackStopped(engine::CoreController*, const QVariantMap&) override { loop_.quit(); }
  void playbackError(engine::CoreController*) override { loop_.quit(); }
  void onPausedForCache() override {}
  void onEndOfFile() override { QMetaObject::invokeMethod(&loop_, "quit", Qt::QueuedConnection); }
  bool started = false;

 private:
  QEventLoop& loop_;
};

void printModel(const engine::CoreController& core, const QString& media, std::int64_t fileSize,
                QTextStream& out) {
  const engine::MovieInfo& info = const_cast<engine::CoreController&>(core).movieInfo();
  out << "Media: " << media << '\n';
  out << "Length: " << QString::number(info.length(), 'f', 3) << " s\n";
  out << "Seekable: " << (info.seekable() ? "yes" : "no") << '\n';
  out << "Demuxer: " << info.demuxer() << '\n';
  out << "Video tracks:\n";
  for (const auto& v : info.videoInfo()) out << "  " << v.description() << '\n';
  out << "Audio tracks:\n";
  for (const auto& a : info.audioInfo()) out << "  " << a.description() << '\n';
  out << "Subtitle tracks:\n";
  for (const auto& s : info.subInfo()) out << "  " << s << '\n';
  out << "Chapters:\n";
  for (const auto& c : info.chapterInfo()) out << "  " << c.description() << '\n';
  out << "Resolution: " << core.formatVideoRes() << '\n';
  out << "Size: " << engine::CoreController::formatFileSize(fileSize) << '\n';
}

}  // namespace

int probe(const QStringList& args, QTextStream& out, QTextStream& err) {
  if (args.size() != 1) {
    err << "solvimedia: --probe takes one file or URL\n";
    return 2;
  }
  QString media = args.first();
  std::int64_t fileSize = 0;
  const QUrl url(media, QUrl::StrictMode);
  bool local = false;
  if (!url.isValid() || url.scheme().size() < 2 || url.isLocalFile()) {
    local = true;
    media = platform::absolutePath(
        platform::expandTilde(url.isLocalFile() ? platform::localPathOf(url) : media));
    // Said at once, without handing the engine what it cannot read (a pipe
    // with no writer would keep it waiting for the whole time limit).
    if (const std::optional<QString> reason = platform::unreadableFileReason(media)) {
      err << "solvimedia: " << media << ": " << *reason << '\n';
      return 1;
    }
    struct stat st {};
    if (::stat(platform::encodeFileName(media).constData(), &st) == 0) fileSize = st.st_size;
  }

  platform::Preferences& prefs = platform::Preferences::standard();
  QEventLoop loop;
  ProbeDelegate delegate(loop);
  engine::CoreController core;
  core.setDelegate(&delegate);
  core.setSilent(true);
  core.setDebug(prefs.boolForKey("LogMode"));
  core.pm().setDebug(prefs.boolForKey("LogMode"));
  core.pm().setThreads(parameters::boundedThreadCount(prefs));
  parameters::fillParametersFromPreferences(core.pm(), prefs, {});
  core.pm().setPauseAtStart(true);  // a look at the file, not a playback
  core.pm().setCache(
      parameters::cacheSizeForMedia(local ? platform::fileUrl(media) : QUrl(media), prefs));

  QTimer::singleShot(kProbeTimeoutMs, &loop, &QEventLoop::quit);
  core.playMedia(media);
  if (core.state() != engine::kStateStopped) loop.exec();

  const bool started = delegate.started;
  if (started) printModel(core, media, fileSize, out);
  // Stop and wait for the engine to be gone before the session dies.
  if (core.state() != engine::kStateStopped || core.handle()) {
    core.setDelegate(nullptr);
    core.performStop();
    QEventLoop drain;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!core.handle()) drain.quit();
    });
    poll.start(10);
    drain.exec();
  }
  if (!started) {
    const std::optional<QString> engineError = core.endFileError();
    const bool unknown = !engineError ||
                         *engineError == QLatin1String("unrecognized file format") ||
                         *engineError == QLatin1String("loading failed") ||
                         *engineError == QLatin1String("no audio or video data played");
    err << "solvimedia: cannot play " << media << ": "
        << (unknown ? QStringLiteral("not a media file") : *engineError) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace app
