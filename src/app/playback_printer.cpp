/*
 * Prints a player's playback to a text stream for the command line, from one observer of that
 * player's notifications. In events mode each notification becomes a raw line of its name and
 * userInfo. Otherwise opened, started, info updates and stopped drive a short report: "Playing
 * name (length)", a progress time rewritten in place on a terminal, then "Finished name" or
 * "Stopped name at time". The progress line gets no newline until endProgressLine() ends it, which
 * stopping and destruction do.
 */
#include "app/playback_printer.h"

#include <unistd.h>

#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "engine/movie_info.h"
#include "platform/file_names.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace app {
namespace {

// "[a, b]" of the descriptions of a list of tracks or chapters.
template <class T>
std::optional<QString> listText(const QVariant& value) {
  // Only a QVariant holding exactly QList<T> matches; anything else returns nullopt so the caller
  // tries the next type.
  if (value.metaType() != QMetaType::fromType<QList<T>>()) return std::nullopt;
  QStringList parts;
  for (const T& item : value.value<QList<T>>()) parts << item.description();
  return "[" + parts.join(", ") + "]";
}

// Track and chapter lists, string lists and URLs get their own formats; anything else goes through
// QVariant's own string conversion.
QString valueText(const QVariant& value) {
  if (auto text = listText<engine::AudioInfo>(value)) return *text;
  if (auto text = listText<engine::VideoInfo>(value)) return *text;
  if (auto text = listText<engine::ChapterItem>(value)) return *text;
  if (value.metaType().id() == QMetaType::QStringList) {
    return "[" + value.toStringList().join(", ") + "]";
  }
  if (value.metaType().id() == QMetaType::QUrl) return value.toUrl().toString(QUrl::FullyEncoded);
  // An invalid value, such as a missing "new" entry, prints as "none".
  if (!value.isValid()) return QStringLiteral("none");
  return value.toString();
}

// One line per notification: its name, then its userInfo as key=value.
QString notificationLine(const platform::Notification& n) {
  QString line = n.name;
  // Info updates print only the changed key path and its new value, e.g. "...
  // movieInfo.length=120".
  if (n.name == QLatin1String(player::kPlayInfoUpdatedNotification)) {
    const QVariantMap change = n.userInfo.value(player::kPlayInfoUpdatedChangeDictKey).toMap();
    return line + ' ' + n.userInfo.value(player::kPlayInfoUpdatedKeyPathKey).toString() + '=' +
           valueText(change.value("new"));
  }
  for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it) {
    line += ' ' + it.key() + '=' + valueText(it.value());
  }
  return line;
}

// A file by its name, anything else by its address.
QString displayName(const QUrl& url) {
  if (url.isEmpty()) return {};
  if (url.isLocalFile()) return QFileInfo(platform::localPathOf(url)).fileName();
  return url.toString(QUrl::FullyEncoded);
}

}  // namespace

QString terminalTime(double seconds) {
  // Truncates to whole seconds and turns negatives and NaN into 0 (a NaN comparison is false);
  // 3725.9 s gives 01:02:05, and hours are not wrapped, so 100 hours prints 100:00:00.
  const qint64 s = seconds > 0 ? static_cast<qint64>(seconds) : 0;
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool PlaybackPrinter::stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

PlaybackPrinter::PlaybackPrinter(player::PlayerController& player, QTextStream& out, bool events,
                                 bool tty)
    : player_(player), out_(out), events_(events), tty_(tty) {
  // One observer, with an empty name, feeds both modes.
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      {}, &player, [this](const platform::Notification& n) { onNotification(n); });
}

PlaybackPrinter::~PlaybackPrinter() {
  platform::NotificationCenter::defaultCenter().removeObserver(observer_);
  // Ends any open progress line so later output starts on a new line.
  endProgressLine();
}

void PlaybackPrinter::endProgressLine() {
  if (!progressShown_) return;
  progressShown_ = false;
  out_ << '\n';
  out_.flush();
}

void PlaybackPrinter::onNotification(const platform::Notification& n) {
  if (events_) {
    out_ << notificationLine(n) << '\n';
    out_.flush();
    return;
  }
  if (n.name == QLatin1String(player::kPlayOpenedNotification)) {
    // Resets the per-media state; lastSecond_ at -1 lets the first second of progress print.
    name_ = displayName(n.userInfo.value(player::kPlayOpenedURLKey).toUrl());
    started_ = false;
    length_ = 0;
    time_ = 0;
    lastSecond_ = -1;
  } else if (n.name == QLatin1String(player::kPlayStartedNotification)) {
    started_ = true;
    // The length known at start; a later movieInfo.length update replaces it.
    length_ = player_.mediaInfo().length();
    out_ << "Playing " << name_;
    if (length_ > 0) out_ << " (" << terminalTime(length_) << ')';
    out_ << '\n';
    out_.flush();
  } else if (n.name == QLatin1String(player::kPlayInfoUpdatedNotification)) {
    const QString keyPath = n.userInfo.value(player::kPlayInfoUpdatedKeyPathKey).toString();
    const QVariant value =
        n.userInfo.value(player::kPlayInfoUpdatedChangeDictKey).toMap().value("new");
    if (keyPath == QLatin1String("movieInfo.length")) {
      length_ = value.toDouble();
    } else if (keyPath == QLatin1String("movieInfo.playingInfo.currentTime") && started_) {
      time_ = value.toDouble();
      const auto second = static_cast<qint64>(time_);
      // Without a terminal no progress is printed; on one, only when the whole second changes:
      // 12.2 then 12.8 print once.
      if (!tty_ || second == lastSecond_) return;
      lastSecond_ = second;
      // One line, rewritten in place.
      out_ << '\r' << terminalTime(time_);
      if (length_ > 0) out_ << " / " << terminalTime(length_);
      out_.flush();
      progressShown_ = true;
    }
  } else if (n.name == QLatin1String(player::kPlayStoppedNotification)) {
    endProgressLine();
    // A stop without a start prints nothing beyond closing the progress line.
    if (!started_) return;  // a failure: its alert says why
    started_ = false;
    const double at = time_;
    // Ending at the end of the file prints "Finished"; any other stop prints the last reported
    // time.
    if (player_.stoppedAtEndOfFile()) {
      out_ << "Finished " << name_ << '\n';
    } else {
      out_ << "Stopped " << name_ << " at " << terminalTime(at) << '\n';
    }
    out_.flush();
  }
}

}  // namespace app
