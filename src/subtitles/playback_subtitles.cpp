/*
 * Turns the session's subtitle steps into SubConverter calls. On opening, it finds the movie's
 * subtitles, converts them and settles subCP. On loading, it chooses VobSub or text handling by
 * extension. On merging, it passes the file through when there is no current track.
 */
#include "subtitles/playback_subtitles.h"

namespace subtitles {

PlaybackSubtitles prepareSubtitlesForPlayback(SubConverter& converter, const QString& moviePath,
                                              int subNameRule, bool search,
                                              const QString& currentSubCP) {
  PlaybackSubtitles result;
  result.subCP = currentSubCP;
  // Without a search, subCP stays as given and textSubs stays empty, which means the parameter is
  // left unchanged.
  if (!search) return result;
  result.searched = true;
  result.subCP = QStringLiteral("UTF-8");
  std::optional<QString> index;
  const SubCharsetMap map = converter.getCPFromMoviePath(moviePath, subNameRule, &index);
  std::optional<QStringList> list;
  // An index alone is enough: its VobSub is listed when its .sub exists.
  if (!map.isEmpty() || index) list = converter.convertTextSubsAndEncodings(map, moviePath, index);
  if (list && !list->isEmpty()) {
    result.textSubs = *list;
    // A file of which no UTF-8 copy could be written is listed as it is: the
    // engine reads it in its own charset.
    for (const QString& path : *list) {
      // Converted copies live in another folder and have other paths. Only a file listed as it is
      // matches a map key: [Subs/a.srt, /m/b.srt] with b as windows-1251 gives subCP windows-1251.
      if (const QString charset = map.value(path); !charset.isEmpty()) {
        result.subCP = charset;
        break;
      }
    }
  } else if (!map.isEmpty() && !map.first().isEmpty()) {
    result.subCP = map.first();
  }
  return result;
}

std::optional<QString> convertSubtitleForLoading(SubConverter& converter, const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // The dot counts only inside the last component, so "/a.b/file" has no extension.
  const QString ext = dot > slash ? path.mid(dot + 1) : QString();
  SubCharsetMap map;
  std::optional<QString> movie, index;
  if (ext == QLatin1String("idx")) {
    index = path;
    movie = path;
  } else if (ext == QLatin1String("sub")) {
    // The index listed is this .sub's sibling .idx. Its .sub check looks at this same path.
    index = path.left(dot) + QStringLiteral(".idx");
    movie = path;
  } else {
    const auto charset = converter.getCPOfTextSubtitle(path);
    if (!charset) return std::nullopt;
    map.insert(path, *charset);
  }
  const auto list = converter.convertTextSubsAndEncodings(map, movie, index);
  if (!list || list->isEmpty()) return std::nullopt;
  // The map has at most one entry, so the first listed path is its copy or the index.
  return list->first();
}

std::optional<QString> subtitleToLoadForMerge(SubConverter& converter, const QString& path,
                                              const std::optional<QString>& currentTrackLabel) {
  if (path.isEmpty()) return std::nullopt;
  if (!currentTrackLabel) return path;
  return converter.mergeSubtitle(path, *currentTrackLabel);
}

}  // namespace subtitles
