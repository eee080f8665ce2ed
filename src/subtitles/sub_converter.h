#pragma once
// SubConverter: finds the subtitle files that belong to a movie,
// detects their text encodings, writes UTF-8 copies into the conversion folder
// "Subs" of the work folder, and merges two subtitle files.
//
// It works on paths, never on open files, and reports nothing but results:
// every failure means no result for that file. Only the fall-back of the
// copies to a private temporary folder is logged.
//
// Threads: every operation runs synchronously on the calling thread. The
// detector is the only shared state; it is used under its lock from analysis
// to reset, and the delegate is called while that lock is held (it may ask the
// user), so other detections wait meanwhile.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

#include "subtitles/charset_catalogue.h"

namespace platform {
class CharsetDetector;
}

namespace subtitles {

class SubConverter;

// The charset detector as the subtitles use it: it also weighs the catalogue's
// own Mac OS Thai table. (Not the Mac OS Arabic and Hebrew ones: their bytes
// 0x80 to 0x9F hold Mac OS Roman's accented letters, so they make Western
// text ambiguous; on the corpus they cost more questions than they win.)
std::unique_ptr<platform::CharsetDetector> makeSubtitleCharsetDetector();

// The whole file at the file system path `nativePath`, or nothing.
std::optional<QByteArray> readWhole(const QByteArray& nativePath);

// SubConverterDelegate: told of every detection; returns a charset
// name to use instead, or nothing (or an empty text) to keep the detected one.
class SubConverterDelegate {
 public:
  virtual ~SubConverterDelegate() = default;
  virtual std::optional<QString> subConverterDetectedFile(SubConverter& converter,
                                                          const QString& path,
                                                          const QString& charsetName,
                                                          float confidence) = 0;
};

// Path → IANA charset name. Walked in key order.
using SubCharsetMap = QMap<QString, QString>;

// Name rules of getCPFromMoviePath (the parameter "subNameRule").
enum SubNameRule : int { kSubNameRuleExact = 0, kSubNameRuleFuzzy = 1, kSubNameRuleAll = 2 };

class SubConverter {
 public:
  SubConverter();
  ~SubConverter();
  SubConverter(const SubConverter&) = delete;
  SubConverter& operator=(const SubConverter&) = delete;

  // The ten text-subtitle extensions, lower case.
  const QSet<QString>& textSubFileExts() const { return textSubFileExts_; }

  // Clears the conversion folder under the old work folder, then keeps `path`
  // (empty: no work folder, nothing is converted).
  void setWorkDirectory(const QString& path);
  QString workDirectory() const { return workDirectory_; }
  // The work folder's "Subs"; empty without a work folder.
  QString conversionDirectory() const;
  // Deletes the conversion folder with everything in it, and the private
  // folder copies fell back to; errors are ignored.
  void clearWorkDirectory();

  // The charset of one text subtitle file, or nothing.
  std::optional<QString> getCPOfTextSubtitle(const QString& path);

  // The movie's subtitle files by `nameRule` (0 exact, 1 fuzzy,
  // 2 all) with their charsets. When `vobSubIndex` is given it is set to the
  // last ".idx" file found among the kept entries, or to nothing.
  SubCharsetMap getCPFromMoviePath(const QString& moviePath, int nameRule,
                                   std::optional<QString>* vobSubIndex = nullptr);

  // UTF-8 copies of the map's files in map order, then the index
  // when its ".sub" exists. Nothing without a work folder (or a chosen
  // conversion folder). When the conversion folder cannot be made or written
  // (read-only, full), the copies go to a private temporary folder instead,
  // and the log says so; a file of which no copy can be written anywhere is
  // listed as it is. A chosen folder that cannot be made gives nothing, and
  // copies that cannot be written there are left out.
  std::optional<QStringList> convertTextSubsAndEncodings(const SubCharsetMap& subs,
                                                         const std::optional<QString>& movieFile,
                                                         const std::optional<QString>& vobFile);

  // The whole file decoded in `encoding`, or nothing when it cannot be read or
  // the bytes are not valid in it. `movieFile` is not used.
  std::optional<QString> readContentsFromSubFile(const QString& path,
                                                 const std::optional<QString>& movieFile,
                                                 EncodingId encoding);

  // Merges `newSubPath` into the copy of `currentSubName` in the
  // conversion folder; the merged file's path, or nothing.
  std::optional<QString> mergeSubtitle(const QString& newSubPath, const QString& currentSubName);

  // The file system's bytes of a path this converter handed out (names that
  // are not UTF-8 do not survive QString), else QFile::encodeName(path).
  QByteArray nativePath(const QString& path) const;

  SubConverterDelegate* delegate() const { return delegate_; }
  void setDelegate(SubConverterDelegate* delegate) { delegate_ = delegate; }

  // Where the copies go instead of the work folder's "Subs" (the
  // "--find-subtitles --convert DIR" folder); empty: "Subs". It is never
  // cleared: files in it are never replaced, copies get numbered names.
  void setConversionDirectory(const QString& path) { chosenConversionDirectory_ = path; }

  // Where merged files go; the user's temporary folder by default (tests).
  void setTemporaryDirectory(const QString& path) { temporaryDirectory_ = path; }

 private:
  // The detection step under the detector's lock.
  std::optional<QString> detect(const QString& path);
  // The private temporary folder for copies that cannot go to "Subs", made
  // on first use; empty when none can be made.
  QString fallbackDirectory();
  void removeFallbackDirectory();

  QSet<QString> textSubFileExts_;
  QString workDirectory_;
  QString temporaryDirectory_;
  QString chosenConversionDirectory_;
  QString fallbackDirectory_;
  QHash<QString, QByteArray> nativeNames_;  // decoded path → bytes, for names that are not UTF-8
  SubConverterDelegate* delegate_ = nullptr;
  std::mutex detectorMutex_;
  std::unique_ptr<platform::CharsetDetector> detector_;  // guarded by detectorMutex_
};

}  // namespace subtitles
