/*
 * Runs the wrapper as a child process for one media-address or title lookup and turns its outcome
 * into an info record for the delegate. getInfoFromURL checks the request and starts both the
 * child and the single-shot timer. finished, failedToStart and timedOut each hand the child to
 * endChild before calling report, so process_ is already null and a delegate may start the next
 * lookup from inside ytdlGotInfo.
 */
#include "network/ytdl.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "network/ytdl_output.h"
#include "platform/log.h"

namespace network {
namespace {

// More than any address or title; a child that prints more is cut off here
// (and keeps being read, so it never blocks on a full pipe).
constexpr qsizetype kMaxOutput = 1 << 20;

// Keeps at most kMaxOutput bytes: with 1048570 already held and 100 arriving, only 6 are appended
// and the rest are dropped.
void appendBounded(QByteArray& to, const QByteArray& bytes) {
  if (to.size() < kMaxOutput) to.append(bytes.left(kMaxOutput - to.size()));
}

}  // namespace

YTDL::YTDL(QString binPath) : binPath_(std::move(binPath)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &YTDL::timedOut);
}

YTDL::~YTDL() {
  delegate_ = nullptr;
  cancel();
}

QVariantMap YTDL::makeInfoDict(const QString& text, unsigned type, bool isError) {
  return {{QString::fromLatin1(kYTDLInfoContentKey), text},
          {QString::fromLatin1(kYTDLInfoTypeKey), type},
          {QString::fromLatin1(kYTDLInfoIsErrorKey), isError}};
}

void YTDL::getInfoFromURL(const QString& address, unsigned type) {
  if (!delegate_) return;
  if (binPath_.isEmpty()) {
    report(makeInfoDict(QStringLiteral("Internal Error: No binary path."), type, true));
    return;
  }
  const QFileInfo bin(binPath_);
  if (!bin.isFile()) {
    report(makeInfoDict(QStringLiteral("Internal Error: Binary does not exist."), type, true));
    return;
  }
  if (type != kYTDLInfoMediaURL && type != kYTDLInfoTitle) {
    report(makeInfoDict(QStringLiteral("Internal Error: Unacceptable Info Type"), type, true));
    return;
  }
  // The checks above run before this line, so a request that fails them is reported without
  // disturbing a running lookup.
  cancel();
  type_ = type;
  output_.clear();
  errorOutput_.clear();
  process_ = std::make_unique<QProcess>();
  QProcess* process = process_.get();
  connect(process, &QProcess::readyReadStandardOutput, this, &YTDL::readOutput);
  connect(process, &QProcess::readyReadStandardError, this, &YTDL::readOutput);
  connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    finished(code, status == QProcess::CrashExit);
  });
  connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) failedToStart();
  });
  timer_.start(timeLimit_);
  SV_LOG_INFO("looking up %s with %s",
              type == kYTDLInfoMediaURL ? "the media address" : "the title",
              qUtf8Printable(binPath_));
  // "-g" asks for the media address and "-e" for the title; "--" keeps an address that begins with
  // "-" from being read as an option.
  process->start(binPath_, {type == kYTDLInfoMediaURL ? QStringLiteral("-g") : QStringLiteral("-e"),
                            QStringLiteral("--"), address});
}

void YTDL::cancel() {
  if (!process_) return;
  SV_LOG_INFO("this operation is cancelled");
  endChild(false);
}

void YTDL::endChild(bool insideItsSignal) {
  timer_.stop();
  if (!process_) return;
  // Released before the kill, so process_ is already null: isLookingUp turns false, and any late
  // call of readOutput, failedToStart or timedOut does nothing.
  QProcess* process = process_.release();
  process->disconnect(this);
  if (process->state() != QProcess::NotRunning) {
    // The wrapper execs yt-dlp, so this ends the lookup itself.
    process->kill();
    process->waitForFinished(5000);
  }
  // Within one of the process's own signals it may only go once they return.
  if (insideItsSignal) {
    process->deleteLater();
  } else {
    delete process;
  }
}

void YTDL::readOutput() {
  if (!process_) return;
  appendBounded(output_, process_->readAllStandardOutput());
  appendBounded(errorOutput_, process_->readAllStandardError());
}

void YTDL::finished(int exitCode, bool crashed) {
  readOutput();
  endChild(true);
  if (crashed || exitCode != 0) {
    // yt-dlp's own error line is preferred; the generic texts are only for a child that printed
    // nothing usable.
    QString line = meaningfulErrorLine(errorOutput_);
    if (line.isEmpty()) {
      line = crashed ? QStringLiteral("yt-dlp stopped unexpectedly")
                     : QStringLiteral("yt-dlp ended with status %1").arg(exitCode);
    }
    report(makeInfoDict(failureText(line), type_, true));
    return;
  }
  if (type_ == kYTDLInfoTitle) {
    const QString title = parseTitle(output_);
    if (title.isEmpty()) {
      report(makeInfoDict(QStringLiteral("yt-dlp found no title on the page"), type_, true));
    } else {
      report(makeInfoDict(title, type_, false));
    }
    return;
  }
  // An exit status of 0 whose first output line is no network address still counts as a failure,
  // with the error output's line if there is one.
  const std::optional<MediaAddresses> found = parseMediaAddresses(output_);
  if (!found) {
    const QString line = meaningfulErrorLine(errorOutput_);
    report(makeInfoDict(line.isEmpty() ? QStringLiteral("yt-dlp found no media on the page") : line,
                        type_, true));
    return;
  }
  QVariantMap info = makeInfoDict(found->media, type_, false);
  // The audio key is added only when a second line is an address, so its absence means the media
  // carries its own sound.
  if (!found->audio.isEmpty()) info.insert(QString::fromLatin1(kYTDLInfoAudioKey), found->audio);
  report(info);
}

void YTDL::failedToStart() {
  if (!process_) return;
  const QString reason = process_->errorString();
  endChild(true);
  report(makeInfoDict(QStringLiteral("Internal Error: %1 cannot run (%2)").arg(binPath_, reason),
                      type_, true));
}

void YTDL::timedOut() {
  if (!process_) return;
  SV_LOG_INFO("the lookup took longer than %lld ms; ending it",
              static_cast<long long>(timeLimit_.count()));
  // Called from the timer, not from a process signal, so the child can be deleted at once.
  endChild(false);
  report(makeInfoDict(QStringLiteral("yt-dlp gave no answer within %1 seconds")
                          .arg(std::chrono::duration<double>(timeLimit_).count()),
                      type_, true));
}

QString YTDL::failureText(const QString& errorLine) const {
  // The version check runs only when the error output shows one of the outdated signs; any other
  // failure keeps its line unchanged.
  if (!looksOutdated(errorOutput_)) return errorLine;
  // Ask the wrapper which yt-dlp ran; only after a failure, so a lookup that
  // works never pays for a second Python start.
  QProcess which;
  // Runs synchronously and waits up to 10 s; a wrapper that hangs, cannot start or exits non-zero
  // gets the generic hint instead.
  which.start(binPath_, {QStringLiteral("--which")});
  if (!which.waitForFinished(10000) || which.exitCode() != 0) {
    which.kill();
    which.waitForFinished(1000);
    return errorLine + QStringLiteral(" (yt-dlp may be out of date: updating it may help)");
  }
  // The wrapper is expected to print the path on its first non-empty line and the version on its
  // second; a missing line leaves an empty text in the message.
  const QStringList answer =
      QString::fromUtf8(which.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  const QString path = answer.value(0);
  const QString version = answer.value(1).trimmed();
  return errorLine + QStringLiteral(
                         " (this was yt-dlp %1 at %2; sites change often, and "
                         "updating yt-dlp may help)")
                         .arg(version, path);
}

void YTDL::report(const QVariantMap& info) {
  if (delegate_) delegate_->ytdlGotInfo(*this, info);
}

}  // namespace network
