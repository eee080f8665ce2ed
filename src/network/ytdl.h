#pragma once
// Looks up the media address or the title of a web page with the "ytdl"
// wrapper around yt-dlp, one lookup at a time, and reports the result to its
// delegate.
//
// The child runs without a shell (the page address is one argument, after
// "--"); both of its outputs are read to their end while it runs, so neither
// a long answer nor a chatty error output can stall it. Starting a lookup
// cancels the running one; a cancelled or timed-out lookup ends its child.
//
// Threads: main thread only; results arrive from the event loop.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <memory>

class QProcess;

namespace network {

inline constexpr char kYTDLInfoContentKey[] = "YTDLInfoContent";
inline constexpr char kYTDLInfoTypeKey[] = "YTDLInfoType";
inline constexpr char kYTDLInfoIsErrorKey[] = "YTDLInfoIsError";
// The separate audio address of a media lookup, when the site has one.
inline constexpr char kYTDLInfoAudioKey[] = "YTDLInfoAudio";

inline constexpr unsigned kYTDLInfoMediaURL = 1;
inline constexpr unsigned kYTDLInfoTitle = 2;

class YTDL;

class YTDLDelegate {
 public:
  virtual ~YTDLDelegate() = default;
  // A lookup's result record (the keys above), on the main thread.
  virtual void ytdlGotInfo(YTDL& ytdl, const QVariantMap& info) = 0;
};

class YTDL : public QObject {
  Q_OBJECT
 public:
  explicit YTDL(QString binPath = {});
  ~YTDL() override;

  void setDelegate(YTDLDelegate* delegate) { delegate_ = delegate; }
  // A lookup that runs longer fails with a message (default 60 s).
  void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  const QString& binPath() const { return binPath_; }

  // Starts looking up `address` (kYTDLInfoMediaURL or kYTDLInfoTitle). A
  // missing program or an unknown type is reported at once.
  void getInfoFromURL(const QString& address, unsigned type);
  // Forgets the running lookup and ends its child; its result never arrives.
  void cancel();
  bool isLookingUp() const { return process_ != nullptr; }

  static QVariantMap makeInfoDict(const QString& text, unsigned type, bool isError);

 private:
  void readOutput();
  void finished(int exitCode, bool crashed);
  void failedToStart();
  void timedOut();
  void report(const QVariantMap& info);
  QString failureText(const QString& errorLine) const;
  // Ends and forgets the child; `insideItsSignal` when called from one of
  // the child's own signals.
  void endChild(bool insideItsSignal);

  QString binPath_;
  YTDLDelegate* delegate_ = nullptr;
  std::chrono::milliseconds timeLimit_{60000};
  std::unique_ptr<QProcess> process_;
  QTimer timer_;
  unsigned type_ = 0;
  QByteArray output_;
  QByteArray errorOutput_;
};

}  // namespace network
