// "solvimedia --find-subtitles MOVIE": the subtitle files that belong to a
// movie, each with the charset found and how sure the detector is, then the
// UTF-8 copies the player would hand to the engine. Users see why a subtitle
// shows as it does.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "app/subcommands.h"
#include "platform/charset_detector.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "subtitles/charset_decision.h"
#include "subtitles/sub_converter.h"

namespace app {
namespace {

// Records each detection; changes nothing (the question dialog is not asked
// here: the command says what would happen instead).
class RecordingDelegate final : public subtitles::SubConverterDelegate {
 public:
  struct Detection {
    QString path;
    QString name;
    float confidence;
  };
  std::optional<QString> subConverterDetectedFile(subtitles::SubConverter&, const QString& path,
                                                  const QString& name, float confidence) override {
    detections.push_back({path, name, confidence});
    return std::nullopt;
  }
  std::vector<Detection> detections;
};

QString describeDecision(const RecordingDelegate::Detection& d,
                         const subtitles::CharsetDecisionSettings& settings) {
  if (d.name.isEmpty()) return QStringLiteral("not text: left out");
  if (d.confidence > settings.confidenceThreshold) return QStringLiteral("used as detected");
  if (settings.manual) {
    return QStringLiteral("the player asks which encoding it is (confidence not above %1)")
        .arg(settings.confidenceThreshold, 0, 'f', 2);
  }
  const QString fallback = subtitles::ianaNameForEncoding(settings.fallback);
  return fallback.isEmpty() ? QStringLiteral("unsure; no fallback set: used as detected")
                            : QStringLiteral("unsure: the fallback %1 is used").arg(fallback);
}

}  // namespace

int runFindSubtitles(const QStringList& args, QTextStream& out, QTextStream& err) {
  if (args.size() != 1) {
    err << "Usage: solvimedia --find-subtitles MOVIE\n";
    return 2;
  }
  const QFileInfo movie(QDir::current(), platform::expandTilde(args.first()));
  if (!movie.exists() || movie.isDir()) {
    err << "solvimedia: no such file: " << args.first() << '\n';
    return 1;
  }
  platform::Preferences& prefs = platform::Preferences::standard();
  subtitles::registerCharsetDefaults(prefs);
  const QString ruleKey = QStringLiteral("SubFileNameRule");
  const int rule = prefs.object(ruleKey).isValid() ? int(prefs.integerForKey(ruleKey)) : 1;
  const auto settings = subtitles::charsetDecisionSettings(prefs);

  subtitles::SubConverter converter;
  RecordingDelegate recorder;
  converter.setDelegate(&recorder);
  std::optional<QString> index;
  const QString moviePath = movie.absoluteFilePath();
  const subtitles::SubCharsetMap map = converter.getCPFromMoviePath(moviePath, rule, &index);

  static const char* const kRuleNames[] = {"exact", "fuzzy", "all"};
  out << "Subtitles of " << moviePath << " (name rule " << rule
      << (rule >= 0 && rule <= 2 ? QStringLiteral(", ") + kRuleNames[rule] : QString()) << "):\n";
  if (recorder.detections.empty() && !index) out << "  none found\n";
  auto detectorOwner = subtitles::makeSubtitleCharsetDetector();
  platform::CharsetDetector& detector = *detectorOwner;
  for (const auto& d : recorder.detections) {
    detector.analyzeContentsOfFile(d.path);
    out << "  " << d.path << '\n'
        << "    charset " << (d.name.isEmpty() ? QStringLiteral("none") : d.name) << ", confidence "
        << QString::number(d.confidence, 'f', 2) << ": " << describeDecision(d, settings) << '\n'
        << "    why: " << detector.explanation() << '\n';
    if (!d.name.isEmpty() && subtitles::encodingForIanaName(d.name) == subtitles::kNoEncoding) {
      out << "    (no converter knows this charset: left out)\n";
    }
  }
  if (index) {
    const QString sub =
        QFileInfo(*index).path() + '/' + QFileInfo(*index).completeBaseName() + ".sub";
    out << "  VobSub index " << *index
        << (QFileInfo::exists(sub) ? QStringLiteral(" with its .sub")
                                   : QStringLiteral(" without its .sub: not used"))
        << '\n';
  }

  // Converted into a folder of its own, so that a running player keeps its copies.
  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/solvimedia-find-subtitles-XXXXXX"));
  if (!work.isValid()) {
    err << "solvimedia: cannot make a temporary folder\n";
    return 1;
  }
  work.setAutoRemove(false);
  converter.setWorkDirectory(work.path());
  converter.setDelegate(nullptr);
  const auto list = converter.convertTextSubsAndEncodings(map, moviePath, index);
  out << "Converted (" << converter.conversionDirectory() << "):\n";
  if (!list) {
    out << "  nothing: the conversion folder cannot be made\n";
    return 1;
  }
  if (list->isEmpty()) out << "  none\n";
  for (const QString& path : *list) out << "  " << path << '\n';
  return 0;
}

}  // namespace app
