#pragma once
// Which files are media the player opens, and which are subtitles.
//
// A file's type is read from its name alone through the shared MIME database
// (QMimeDatabase); the content is never opened, so a call costs no disk access
// and works for files that do not exist yet. When the name matches several
// types (".ts" is both a Qt translation and an MPEG transport stream), an
// audio or video type wins. Audiovisual content is any type that is, or
// inherits from, a video/* or audio/* type; plain text is text/plain and every
// type inheriting from it. Extensions the database does not classify come
// from two lists compiled into the program (resources/supported_extensions.json,
// keys "SupportedAVExtensions" and "SupportedSubtitleExtensions").
//
// Threads: a FileClassifier is immutable after construction; every const call
// may run on any thread at the same time.

#include <QSet>
#include <QString>

namespace player {

class FileClassifier {
 public:
  // The lists compiled into the program. Built on first use; lives until exit.
  // A resource that fails to parse is a build fault: it is logged and the
  // lists are empty, so only the MIME database decides.
  static const FileClassifier& standard();

  // Explicit lists of extensions (without the dot, any case).
  FileClassifier(const QSet<QString>& playableExts, const QSet<QString>& subExts);

  // The lists from a JSON document with the two keys above, each an array of
  // texts. False (and `*error` set) when the document or a key is malformed.
  static bool parseExtensionLists(const QByteArray& json, QSet<QString>* playableExts,
                                  QSet<QString>* subExts, QString* error);

  // False for an empty path; true when the type of the file name conforms to
  // audiovisual content, or its lower-cased extension is in playableExts().
  bool isFilePlayable(const QString& path) const;

  // False for an empty path; true when the type of the file name conforms to
  // plain text, or its lower-cased extension is in subExts().
  bool isFileSubtitle(const QString& path) const;

  const QSet<QString>& playableExts() const { return playableExts_; }
  const QSet<QString>& subExts() const { return subExts_; }

 private:
  QSet<QString> playableExts_;  // lower case
  QSet<QString> subExts_;       // lower case
};

// The extension of the last component of `path`, lower-cased: the text after
// its last dot, empty when there is none or the only dot is the name's first
// character (".hidden").
QString lowerCaseExtension(const QString& path);

}  // namespace player
