#include "subtitles/sub_converter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/charset_detector.h"
#include "platform/file_problem.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace subtitles {
namespace {

// "name.ext" → "name"; "name" → "name"; ".hidden" → "" (as the platform's
// path-extension rules: the last dot starts the extension).
QString withoutExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? fileName : fileName.left(dot);
}

QString extensionOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString lastComponent(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

QString parentOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QStringLiteral(".");
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The path without its extension, but only within the last component.
QString pathWithoutExtension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? path.left(dot) : path;
}

enum class Kind { None, File, Folder, Other };

Kind kindAtNative(const QByteArray& path) {
  struct stat st {};
  if (lstat(path.constData(), &st) != 0) return Kind::None;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return Kind::Other;
}

Kind kindAt(const QString& path) {
  struct stat st {};
  if (lstat(QFile::encodeName(path).constData(), &st) != 0) return Kind::None;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return Kind::Other;
}

// Whether something stands at `path`, following links (as the platform's
// file-exists check does).
bool existsAt(const QString& path) {
  struct stat st {};
  return stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Control characters that no subtitle holds (a NUL at the end of the file, a
// stray 0x01): the detector let them pass as stray bytes; the copy for the
// engine leaves them out.
QString withoutStrayControls(QString text) {
  text.removeIf([](QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 && u != '\n' && u != '\r' && u != '\t' && u != '\f';
  });
  return text;
}

// Writes the text as UTF-8; 0, or the errno of the failure (a partial file
// is removed).
int writeUtf8(const QString& path, const QString& text) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  const QByteArray bytes = text.toUtf8();
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  int error = 0;
  while (left > 0 && !error) {
    const ssize_t written = ::write(fd, data, size_t(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : ENOSPC;
    } else {
      data += written;
      left -= written;
    }
  }
  if (::close(fd) != 0 && !error) error = errno;
  if (error) ::unlink(native.constData());
  return error;
}

// Failures of the folder rather than of one name in it.
bool isFolderProblem(int error) {
  return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC ||
         error == EDQUOT || error == EFBIG || error == EIO || error == ENOENT;
}

// Makes `folder` a folder (a plain file in its place is removed); 0 or errno.
int makeFolder(const QString& folder) {
  const Kind kind = kindAt(folder);
  if (kind == Kind::Folder) return 0;
  if (kind == Kind::File || kind == Kind::Other) QFile::remove(folder);
  if (QDir().mkpath(folder)) return 0;
  // mkpath does not tell why; one mkdir of the last component does.
  const QByteArray native = QFile::encodeName(folder);
  return ::mkdir(native.constData(), 0777) == 0 ? 0 : errno;
}

}  // namespace

std::optional<QByteArray> readWhole(const QByteArray& nativePath) {
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  ::close(fd);
  return bytes;
}

QByteArray SubConverter::nativePath(const QString& path) const {
  return nativeNames_.value(path, QFile::encodeName(path));
}

std::unique_ptr<platform::CharsetDetector> makeSubtitleCharsetDetector() {
  auto detector = std::make_unique<platform::CharsetDetector>();
  detector->setExtraEncodings({QStringLiteral("x-mac-thai")},
                              [](const QByteArray& bytes, const QString& name) {
                                return decodeText(bytes, encodingForIanaName(name));
                              });
  return detector;
}

SubConverter::SubConverter()
    : textSubFileExts_({QStringLiteral("utf"), QStringLiteral("utf8"), QStringLiteral("srt"),
                        QStringLiteral("ass"), QStringLiteral("smi"), QStringLiteral("txt"),
                        QStringLiteral("ssa"), QStringLiteral("smil"), QStringLiteral("jss"),
                        QStringLiteral("rt")}),
      detector_(makeSubtitleCharsetDetector()) {
  detector_->reset();
}

SubConverter::~SubConverter() {
  removeFallbackDirectory();
  std::lock_guard lock(detectorMutex_);
  detector_.reset();
}

QString SubConverter::fallbackDirectory() {
  if (!fallbackDirectory_.isEmpty() && kindAt(fallbackDirectory_) == Kind::Folder) {
    return fallbackDirectory_;
  }
  // Private to this user (mkdtemp makes it 0700), removed with the copies.
  // (The temporary path is empty when $TMPDIR names nothing.)
  const QString temp = QDir::tempPath();
  QByteArray pattern = QFile::encodeName(temp) + "/solvimedia-subs-XXXXXX";
  if (temp.isEmpty() || !::mkdtemp(pattern.data())) {
    SV_LOG_ERROR("No subtitle copy can be written: %@ cannot hold a private folder (%@)", temp,
                 platform::reasonForErrno(temp.isEmpty() ? ENOENT : errno));
    fallbackDirectory_.clear();
    return {};
  }
  fallbackDirectory_ = QFile::decodeName(pattern);
  return fallbackDirectory_;
}

void SubConverter::removeFallbackDirectory() {
  if (fallbackDirectory_.isEmpty()) return;
  QDir(fallbackDirectory_).removeRecursively();
  fallbackDirectory_.clear();
}

void SubConverter::setWorkDirectory(const QString& path) {
  clearWorkDirectory();
  workDirectory_ = path;
}

QString SubConverter::conversionDirectory() const {
  if (workDirectory_.isEmpty()) return {};
  return workDirectory_ + QStringLiteral("/Subs");
}

void SubConverter::clearWorkDirectory() {
  removeFallbackDirectory();
  const QString folder = conversionDirectory();
  if (folder.isEmpty()) return;
  if (kindAt(folder) == Kind::Folder) {
    QDir(folder).removeRecursively();
  } else if (kindAt(folder) != Kind::None) {
    QFile::remove(folder);
  }
}

std::optional<QString> SubConverter::detect(const QString& path) {
  std::lock_guard lock(detectorMutex_);
  detector_->reset();
  if (const auto bytes = readWhole(nativePath(path))) detector_->analyzeBytes(*bytes);
  std::optional<QString> name;
  if (const QString detected = detector_->MIMECharset(); !detected.isEmpty()) name = detected;
  if (delegate_) {
    const float confidence = detector_->confidence();
    const auto answer =
        delegate_->subConverterDetectedFile(*this, path, name.value_or(QString()), confidence);
    if (answer && !answer->isEmpty()) name = answer;
  }
  detector_->reset();
  return name;
}

std::optional<QString> SubConverter::getCPOfTextSubtitle(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  if (!existsAt(path)) return std::nullopt;
  if (QFileInfo(path).isDir()) return std::nullopt;
  if (!textSubFileExts_.contains(extensionOf(lastComponent(path)).toLower())) return std::nullopt;
  return detect(path);
}

SubCharsetMap SubConverter::getCPFromMoviePath(const QString& moviePath, int nameRule,
                                               std::optional<QString>* vobSubIndex) {
  SubCharsetMap result;
  if (vobSubIndex) vobSubIndex->reset();
  const QString folder = parentOf(moviePath);
  const QString movieKey = withoutExtension(lastComponent(moviePath)).toLower();

  // One pass over the folder's entries, top level only; the entry's own type
  // from the listing, so nothing is looked up per entry that is not kept.
  DIR* dir = opendir(QFile::encodeName(folder).constData());
  if (!dir) return result;
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  const QByteArray nativePrefix = QFile::encodeName(prefix);
  while (const dirent* entry = readdir(dir)) {
    const char* raw = entry->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    unsigned char type = entry->d_type;
    const QString name = QFile::decodeName(raw);
    // Names that are not UTF-8 do not survive decoding: the file system's
    // bytes are kept for every path handed out.
    const QByteArray nativeEntry = nativePrefix + raw;
    if (type == DT_UNKNOWN) {
      switch (kindAtNative(nativeEntry)) {
        case Kind::File:
          type = DT_REG;
          break;
        case Kind::Folder:
          type = DT_DIR;
          break;
        default:
          type = DT_LNK;
          break;
      }
    }
    if (type != DT_REG) continue;
    const QString entryKey = withoutExtension(name).toLower();
    bool keep = false;
    switch (nameRule) {
      case kSubNameRuleExact:
        keep = entryKey == movieKey;
        break;
      // Every name contains the empty one: a movie without a name (".mp4")
      // takes only the subtitles without one.
      case kSubNameRuleFuzzy:
        keep = movieKey.isEmpty() ? entryKey.isEmpty() : entryKey.contains(movieKey);
        break;
      case kSubNameRuleAll:
        keep = true;
        break;
      default:
        keep = false;
        break;
    }
    if (!keep) continue;
    const QString fullPath = prefix + name;
    if (QFile::encodeName(fullPath) != nativeEntry) nativeNames_.insert(fullPath, nativeEntry);
    const QString ext = extensionOf(name).toLower();
    if (textSubFileExts_.contains(ext)) {
      if (auto charset = detect(fullPath)) result.insert(fullPath, *charset);
    } else if (vobSubIndex && ext == QLatin1String("idx")) {
      *vobSubIndex = fullPath;
    }
  }
  closedir(dir);
  return result;
}

std::optional<QString> SubConverter::readContentsFromSubFile(const QString& path,
                                                             const std::optional<QString>&,
                                                             EncodingId encoding) {
  const auto bytes = readWhole(nativePath(path));
  if (!bytes) return std::nullopt;
  return decodeText(*bytes, encoding);
}

// The copy of `path` in `folder`: its name with commas made underscores,
// numbered when a file of that name is there already.
static QString copyPathIn(const QString& folder, const QString& path) {
  QString target =
      folder + QLatin1Char('/') + lastComponent(path).replace(QLatin1Char(','), QLatin1Char('_'));
  if (kindAt(target) != Kind::File) return target;
  const QString base = pathWithoutExtension(target);
  const QString ext = extensionOf(lastComponent(target));
  for (long i = 0;; ++i) {
    const QString candidate = base + QLatin1Char('.') + QString::number(i) + QLatin1Char('.') + ext;
    const Kind k = kindAt(candidate);
    if (k == Kind::None || k == Kind::Folder) return candidate;
  }
}

std::optional<QStringList> SubConverter::convertTextSubsAndEncodings(
    const SubCharsetMap& subs, const std::optional<QString>& movieFile,
    const std::optional<QString>& vobFile) {
  const bool chosen = !chosenConversionDirectory_.isEmpty();
  if (!chosen && workDirectory_.isEmpty()) return std::nullopt;
  QString folder = chosen ? chosenConversionDirectory_ : conversionDirectory();
  if (const int error = makeFolder(folder)) {
    // A folder the user named is not replaced by another one.
    if (chosen) return std::nullopt;
    const QString fallback = fallbackDirectory();
    if (!fallback.isEmpty()) {
      SV_LOG_INFO("Subtitle copies go to %@: %@ cannot be made (%@)", fallback, folder,
                  platform::reasonForErrno(error));
    }
    folder = fallback;
  }

  QStringList list;
  for (auto it = subs.cbegin(); it != subs.cend(); ++it) {
    const QString& path = it.key();
    const QString& charset = it.value();
    if (charset.isEmpty()) continue;
    EncodingId encoding = encodingForIanaName(charset);
    if (encoding == kNoEncoding) continue;

    // EUC-KR and Mac OS Korean are read as code page 949, their superset.
    if (encoding == 2368 || encoding == 3) encoding = 1058;
    auto text = readContentsFromSubFile(path, movieFile, encoding);
    if (!text && encoding == 2563) text = readContentsFromSubFile(path, movieFile, 2566);
    if (!text) continue;
    const QString utf8 = withoutStrayControls(*text);

    int error = folder.isEmpty() ? ENOENT : 0;
    if (!folder.isEmpty()) {
      const QString target = copyPathIn(folder, path);
      error = writeUtf8(target, utf8);
      if (!error) {
        list << target;
        continue;
      }
    }
    if (chosen || !isFolderProblem(error)) continue;
    // The folder is read-only or full: a private folder elsewhere, once.
    if (folder != fallbackDirectory_) {
      const QString fallback = fallbackDirectory();
      if (!fallback.isEmpty()) {
        SV_LOG_INFO("Subtitle copies go to %@: %@ cannot be written (%@)", fallback, folder,
                    platform::reasonForErrno(error));
        folder = fallback;
        const QString target = copyPathIn(folder, path);
        error = writeUtf8(target, utf8);
        if (!error) {
          list << target;
          continue;
        }
      }
    }
    // No copy can be written anywhere: the engine gets the file as it is.
    SV_LOG_ERROR("No UTF-8 copy of %@ can be written (%@): the file is loaded as it is", path,
                 platform::reasonForErrno(error));
    list << path;
  }

  if (vobFile && !vobFile->isEmpty()) {
    const QString sub = pathWithoutExtension(*vobFile) + QStringLiteral(".sub");
    if (existsAt(sub)) list << *vobFile;
  }
  return list;
}

std::optional<QString> SubConverter::mergeSubtitle(const QString& newSubPath,
                                                   const QString& currentSubName) {
  const QString folder = conversionDirectory();
  if (folder.isEmpty() || currentSubName.isEmpty()) return std::nullopt;
  QString current = folder + QLatin1Char('/') + currentSubName;
  // The copy may have gone to the private folder when "Subs" was not writable.
  if (kindAt(current) != Kind::File && !fallbackDirectory_.isEmpty())
    current = fallbackDirectory_ + QLatin1Char('/') + currentSubName;
  if (kindAt(current) != Kind::File) return std::nullopt;

  const auto charset = getCPOfTextSubtitle(newSubPath);
  if (!charset) return std::nullopt;
  const auto list =
      convertTextSubsAndEncodings({{newSubPath, *charset}}, std::nullopt, std::nullopt);
  if (!list || list->isEmpty()) return std::nullopt;

  const auto currentText = readContentsFromSubFile(current, std::nullopt, 134217984);
  const auto newText = readContentsFromSubFile(list->first(), std::nullopt, 134217984);
  if (!currentText || !newText) return std::nullopt;
  const QString merged = *newText + QStringLiteral("\r\n\r\n") + *currentText;

  QString outFolder =
      temporaryDirectory_.isEmpty() ? platform::temporaryFolder() : temporaryDirectory_;
  if (outFolder.isEmpty()) outFolder = folder;
  const QString newName = lastComponent(newSubPath);
  const QString outName =
      QStringLiteral("%1_%2.merged.%3")
          .arg(withoutExtension(newName), withoutExtension(currentSubName), extensionOf(newName));
  const QString outPath = outFolder + QLatin1Char('/') + outName;
  if (writeUtf8(outPath, merged) != 0) return std::nullopt;
  return outPath;
}

}  // namespace subtitles
