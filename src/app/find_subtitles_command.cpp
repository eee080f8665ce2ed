// "solvimedia --find-subtitles MOVIE [--convert DIR]": the subtitle files
// that belong to a movie, each with the charset found and how sure the
// detector is; with --convert, the UTF-8 copies the player would hand to the
// engine are written into DIR and listed. Without it nothing is written.
// Users see why a subtitle shows as it does.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "app/native_argument.h"
#include "app/subcommands.h"
#include "platform/charset_detector.h"
#include "platform/file_problem.h"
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
  // One detection as the converter reported it; an empty name means the file was not taken for
  // text.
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
  // Filled while getCPFromMoviePath runs and read afterwards for the report; the converter is
  // detached from the recorder before it converts.
  std::vector<Detection> detections;
};

// Reports the decision for one detection. No name means the file is left out, and a confidence
// strictly above the threshold is used as detected. Otherwise manual mode asks, and else the
// fallback's IANA name is used when there is one. With a threshold of 0.60, a 0.60 detection is
// not above it and takes the manual or fallback branch.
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
  QString moviePathArg, convertDir;
  // At most three arguments fit: MOVIE, --convert and DIR.
  bool usage = args.isEmpty() || args.size() > 3;
  for (qsizetype i = 0; i < args.size() && !usage; ++i) {
    if (args[i] == QLatin1String("--convert")) {
      // A second --convert, or one with nothing after it, is a usage error.
      usage = i + 1 >= args.size() || !convertDir.isEmpty();
      if (!usage) convertDir = args[++i];
    } else if (moviePathArg.isEmpty()) {
      moviePathArg = args[i];
    } else {
      usage = true;
    }
  }
  if (usage || moviePathArg.isEmpty()) {
    err << "Usage: solvimedia --find-subtitles MOVIE [--convert DIR]\n";
    return 2;
  }
  // The movie's name as the file system's bytes (it need not be UTF-8).
  const QByteArray nativeMovie = nativeArgument(moviePathArg);
  if (const auto why = platform::unreadableFileReason(nativeMovie)) {
    err << "solvimedia: cannot read " << moviePathArg << ": " << *why << '\n';
    return 1;
  }
  const QFileInfo movie(QDir::current(), QFile::decodeName(nativeMovie));
  QByteArray nativeFolder = QFile::encodeName(movie.absolutePath());
  if (DIR* dir = opendir(nativeFolder.constData())) {
    closedir(dir);
  } else {
    err << "solvimedia: cannot list the folder of " << moviePathArg << ": "
        << platform::reasonForErrno(errno) << '\n';
    return 1;
  }
  platform::Preferences& prefs = platform::Preferences::standard();
  subtitles::registerCharsetDefaults(prefs);
  const QString ruleKey = QStringLiteral("SubFileNameRule");
  // An unset rule defaults to 1, which the report below names fuzzy.
  const int rule = prefs.object(ruleKey).isValid() ? int(prefs.integerForKey(ruleKey)) : 1;
  const auto settings = subtitles::charsetDecisionSettings(prefs);

  subtitles::SubConverter converter;
  RecordingDelegate recorder;
  converter.setDelegate(&recorder);
  std::optional<QString> index;
  const QString moviePath = movie.absoluteFilePath();
  // Finding the subtitles sends each detection through the recorder and may set index to a VobSub
  // index beside the movie.
  const subtitles::SubCharsetMap map = converter.getCPFromMoviePath(moviePath, rule, &index);

  static const char* const kRuleNames[] = {"exact", "fuzzy", "all"};
  // Rule numbers outside 0..2 are printed without a name instead of reading past kRuleNames.
  out << "Subtitles of " << moviePath << " (name rule " << rule
      << (rule >= 0 && rule <= 2 ? QStringLiteral(", ") + kRuleNames[rule] : QString()) << "):\n";
  if (recorder.detections.empty() && !index) out << "  none found\n";
  auto detectorOwner = subtitles::makeSubtitleCharsetDetector();
  platform::CharsetDetector& detector = *detectorOwner;
  for (const auto& d : recorder.detections) {
    out << "  " << d.path << '\n';
    const QByteArray native = converter.nativePath(d.path);
    // A file not taken for text is first checked for readability, so an unreadable one is reported
    // as such rather than with an empty analysis.
    if (d.name.isEmpty()) {
      if (const auto why = platform::unreadableFileReason(native)) {
        out << "    cannot be read (" << *why << "): left out\n";
        continue;
      }
    }
    // The file is analysed again only for the explanation; the charset and confidence printed come
    // from the converter's detection.
    detector.reset();
    if (const auto bytes = subtitles::readWhole(native)) detector.analyzeBytes(*bytes);
    out << "    charset " << (d.name.isEmpty() ? QStringLiteral("none") : d.name) << ", confidence "
        << QString::number(d.confidence, 'f', 2) << ": " << describeDecision(d, settings) << '\n'
        << "    why: " << detector.explanation() << '\n';
    // A charset the detector names but that maps to no encoding is not converted.
    if (!d.name.isEmpty() && subtitles::encodingForIanaName(d.name) == subtitles::kNoEncoding) {
      out << "    (no converter knows this charset: left out)\n";
    }
  }
  if (index) {
    // A VobSub index counts only with a .sub of the same base name in the same folder, e.g.
    // movie.idx needs movie.sub.
    const QString sub =
        QFileInfo(*index).path() + '/' + QFileInfo(*index).completeBaseName() + ".sub";
    out << "  VobSub index " << *index
        << (QFileInfo::exists(sub) ? QStringLiteral(" with its .sub")
                                   : QStringLiteral(" without its .sub: not used"))
        << '\n';
  }

  if (convertDir.isEmpty()) {
    out << "Not converted (--convert DIR writes the UTF-8 copies into DIR)\n";
    return 0;
  }
  const QString folder = QFileInfo(QDir::current(), convertDir).absoluteFilePath();
  const QByteArray nativeDir = QFile::encodeName(folder);
  struct stat info {};
  // A path that exists but is not a folder is refused; a missing one is created by mkpath next.
  if (::stat(nativeDir.constData(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    err << "solvimedia: cannot write the copies to " << convertDir << ": not a folder\n";
    return 1;
  }
  if (!QDir().mkpath(folder)) {
    // mkpath does not say why; one mkdir of the last component does.
    const int error = ::mkdir(nativeDir.constData(), 0777) == 0 ? 0 : errno;
    err << "solvimedia: cannot write the copies to " << convertDir << ": "
        << platform::reasonForErrno(error ? error : EACCES) << '\n';
    return 1;
  }
  // Writing files into the folder needs both write and search permission on it.
  if (::access(nativeDir.constData(), W_OK | X_OK) != 0) {
    err << "solvimedia: cannot write the copies to " << convertDir << ": "
        << platform::reasonForErrno(errno) << '\n';
    return 1;
  }
  converter.setConversionDirectory(folder);
  // Detached from the recorder so that the conversion neither adds detections nor consults it.
  converter.setDelegate(nullptr);
  const auto list = converter.convertTextSubsAndEncodings(map, moviePath, index);
  out << "Converted (" << folder << "):\n";
  // No list at all is a failure with exit 1; an empty list is a success with nothing converted.
  if (!list) {
    out << "  nothing: the folder cannot be made\n";
    return 1;
  }
  if (list->isEmpty()) out << "  none\n";
  for (const QString& path : *list) out << "  " << path << '\n';
  return 0;
}

}  // namespace app
