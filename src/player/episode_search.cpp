#include "player/episode_search.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>
#include <vector>

namespace player {
namespace {

// ---- Numbers as digit texts ------------------------------------------------

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// `digits` without its leading zeros ("" for zero).
QStringView significant(QStringView digits) {
  qsizetype i = 0;
  while (i < digits.size() && digits[i] == u'0') ++i;
  return digits.mid(i);
}

// The decimal text of value + 1, without leading zeros.
QString plusOne(QStringView digits) {
  QString result = significant(digits).toString();
  qsizetype i = result.size() - 1;
  while (i >= 0 && result[i] == u'9') result[i--] = u'0';
  if (i < 0) return u'1' + result;
  result[i] = QChar(result[i].unicode() + 1);
  return result;
}

// The decimal text of value - 1, without leading zeros; value must be >= 1.
QString minusOne(QStringView digits) {
  QString result = significant(digits).toString();
  qsizetype i = result.size() - 1;
  while (i >= 0 && result[i] == u'0') result[i--] = u'9';
  result[i] = QChar(result[i].unicode() - 1);
  return significant(result).isEmpty() ? QStringLiteral("0") : significant(result).toString();
}

bool isZeroOrOne(QStringView digits) {
  const QStringView s = significant(digits);
  return s.isEmpty() || s == u"1";
}

bool isOne(QStringView digits) { return significant(digits) == u"1"; }

// 10, 100, 1000, ...
bool isPowerOfTen(QStringView digits) {
  const QStringView s = significant(digits);
  return s.size() >= 2 && s[0] == u'1' &&
         std::all_of(s.begin() + 1, s.end(), [](QChar c) { return c == u'0'; });
}

// Orders digit texts by value.
int compareValues(QStringView a, QStringView b) {
  a = significant(a);
  b = significant(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// ---- Names -----------------------------------------------------------------

struct DigitRun {
  qsizetype loc;
  qsizetype len;
};

// The maximal runs of ASCII digits, from the right end of `name` to the left.
std::vector<DigitRun> digitRuns(const QString& name) {
  std::vector<DigitRun> runs;
  qsizetype count = 0;
  for (qsizetype i = name.size() - 1; i >= 0; --i) {
    if (isAsciiDigit(name[i])) {
      ++count;
    } else if (count > 0) {
      runs.push_back({i + 1, count});
      count = 0;
    }
  }
  if (count > 0) runs.push_back({0, count});
  return runs;
}

struct SplitPath {
  QString folder;  // "" for a bare file name
  QString name;    // last component without its extension
};

std::optional<SplitPath> splitPath(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  const qsizetype slash = path.lastIndexOf(u'/');
  SplitPath split;
  split.folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
  split.name = path.mid(slash + 1);
  const qsizetype dot = split.name.lastIndexOf(u'.');
  if (dot > 0) split.name.truncate(dot);
  if (split.name.isEmpty()) return std::nullopt;
  return split;
}

QString joinPath(const QString& folder, const QString& file) {
  if (folder.isEmpty()) return file;
  return folder.endsWith(u'/') ? folder + file : folder + u'/' + file;
}

// ---- The listing of one search ----------------------------------------------

char16_t asciiFolded(char16_t u) { return u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u; }

// One character of a case-insensitive comparison: the code point at `i` and
// the number of UTF-16 units it takes.
char32_t foldedCodePointAt(QStringView text, qsizetype i, qsizetype* units) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1]));
  }
  *units = 1;
  const char16_t u = c.unicode();
  if (u < 0x80) return asciiFolded(u);
  return QChar::toCaseFolded(char32_t(u));
}

// How many leading UTF-16 units of `a` and `b` agree, ignoring case; always
// a whole number of characters.
qsizetype commonPrefixIgnoringCase(QStringView a, QStringView b) {
  qsizetype i = 0;
  while (i < a.size() && i < b.size()) {
    if (a[i] == b[i] && !a[i].isSurrogate()) {
      ++i;
      continue;
    }
    qsizetype unitsA = 0;
    qsizetype unitsB = 0;
    if (foldedCodePointAt(a, i, &unitsA) != foldedCodePointAt(b, i, &unitsB) || unitsA != unitsB) {
      break;
    }
    i += unitsA;
  }
  return i;
}

// The folder's names, listed on first use and kept for the rest of the search.
//
// Every candidate is the playing file's name up to some point e followed by a
// short tail. So each listed name's common prefix with the playing file's
// name is measured once, and a name can begin with a candidate only when that
// prefix reaches e; only those names have the tail compared. Whether an entry
// is a playable regular file is decided once, when its name first matches.
class Listing {
 public:
  Listing(const FolderLister& lister, const FileClassifier& classifier, QString folder,
          QString name)
      : lister_(lister),
        classifier_(classifier),
        folder_(std::move(folder)),
        name_(std::move(name)) {}

  // The first qualifying file whose name begins with name[0, prefixEnd) + tail.
  std::optional<QString> firstMatch(qsizetype prefixEnd, const QString& tail) {
    load();
    for (qsizetype i = 0; i < names_.size(); ++i) {
      if (matches(i, prefixEnd, tail) && qualifies(i)) return names_[i];
    }
    return std::nullopt;
  }

  // Among the qualifying files beginning with name[0, prefixEnd) + tail, the
  // one with the largest positive number right after that text; the earlier
  // in the listing on a tie.
  std::optional<QString> largestNumberAfter(qsizetype prefixEnd, const QString& tail) {
    load();
    struct Match {
      QStringView number;
      qsizetype index;
    };
    std::vector<Match> matches;
    for (qsizetype i = 0; i < names_.size(); ++i) {
      if (!this->matches(i, prefixEnd, tail)) continue;
      const QStringView rest = QStringView(names_[i]).mid(prefixEnd + tail.size());
      qsizetype n = 0;
      while (n < rest.size() && isAsciiDigit(rest[n])) ++n;
      if (!significant(rest.left(n)).isEmpty()) matches.push_back({rest.left(n), i});
    }
    // Largest number first, listing order among equals. Usually the best
    // file qualifies, so the order is sorted only when it does not.
    const auto larger = [](const Match& a, const Match& b) {
      return compareValues(a.number, b.number) > 0;
    };
    const auto best = std::min_element(matches.begin(), matches.end(), larger);
    if (best == matches.end()) return std::nullopt;
    if (qualifies(best->index)) return names_[best->index];
    std::stable_sort(matches.begin(), matches.end(), larger);
    for (const Match& match : matches) {
      if (qualifies(match.index)) return names_[match.index];
    }
    return std::nullopt;
  }

  std::optional<QStringList> qualifying() {
    load();
    QStringList result;
    for (qsizetype i = 0; i < names_.size(); ++i) {
      if (qualifies(i)) result.append(names_[i]);
    }
    if (result.isEmpty()) return std::nullopt;
    return result;
  }

 private:
  enum class Verdict : unsigned char { kUnknown, kYes, kNo };

  void load() {
    if (loaded_) return;
    loaded_ = true;
    names_ = lister_(folder_.isEmpty() ? QStringLiteral(".") : folder_);
    commonPrefix_.reserve(std::size_t(names_.size()));
    for (const QString& listed : names_) {
      commonPrefix_.push_back(commonPrefixIgnoringCase(listed, name_));
    }
    verdicts_.assign(std::size_t(names_.size()), Verdict::kUnknown);
  }

  bool matches(qsizetype i, qsizetype prefixEnd, const QString& tail) const {
    if (commonPrefix_[std::size_t(i)] < prefixEnd) return false;
    const QStringView rest = QStringView(names_[i]).mid(prefixEnd);
    if (tail.isEmpty()) return true;
    if (rest.isEmpty()) return false;
    // Most names differ from the tail at its first character, a digit.
    const char16_t x = rest[0].unicode();
    const char16_t y = tail[0].unicode();
    if (x < 0x80 && y < 0x80 && asciiFolded(x) != asciiFolded(y)) return false;
    return commonPrefixIgnoringCase(rest, tail) == tail.size();
  }

  bool qualifies(qsizetype i) {
    Verdict& verdict = verdicts_[std::size_t(i)];
    if (verdict == Verdict::kUnknown) {
      const QString path = joinPath(folder_, names_[i]);
      verdict = QFileInfo(path).isFile() && classifier_.isFilePlayable(path) ? Verdict::kYes
                                                                             : Verdict::kNo;
    }
    return verdict == Verdict::kYes;
  }

  const FolderLister& lister_;
  const FileClassifier& classifier_;
  const QString folder_;
  const QString name_;
  bool loaded_ = false;
  QStringList names_;
  std::vector<qsizetype> commonPrefix_;  // with name_, per listed name
  std::vector<Verdict> verdicts_;
};

}  // namespace

EpisodeSearch::EpisodeSearch(FolderLister lister, const FileClassifier& classifier)
    : lister_(std::move(lister)), classifier_(classifier) {}

std::optional<QString> EpisodeSearch::nextEpisode(const QString& path) const {
  const std::optional<SplitPath> split = splitPath(path);
  if (!split) return std::nullopt;
  const QString& name = split->name;
  const std::vector<DigitRun> runs = digitRuns(name);
  if (runs.empty()) return std::nullopt;
  Listing listing(lister_, classifier_, split->folder, name);

  // Carried from each run to the run on its left: its width and prefix end.
  qsizetype rightWidth = 0;
  qsizetype rightPrefixEnd = name.size();
  for (const DigitRun& run : runs) {
    const QString increased = plusOne(QStringView(name).mid(run.loc, run.len));
    const qsizetype n = increased.size();
    // Leading zeros the larger number does not need stay in the prefix.
    const qsizetype prefixEnd = run.len > n ? run.loc + (run.len - n) : run.loc;
    const qsizetype width = std::min(run.len, n);

    // Each candidate is name[0, prefixEnd) followed by one of these.
    QStringList tails;
    if (rightWidth > 0) {
      // Season roll-over: the number on the right starts again at 1.
      const QString middle = name.mid(prefixEnd + width, rightPrefixEnd - (prefixEnd + width));
      if (rightWidth >= 2) tails << increased + middle + QString(rightWidth - 1, u'0') + u'1';
      tails << increased + middle + u'1';
    }
    tails << increased;
    for (const QString& tail : tails) {
      if (const auto file = listing.firstMatch(prefixEnd, tail)) {
        return joinPath(split->folder, *file);
      }
    }
    rightWidth = width;
    rightPrefixEnd = prefixEnd;
  }
  return std::nullopt;
}

std::optional<QString> EpisodeSearch::previousEpisode(const QString& path) const {
  const std::optional<SplitPath> split = splitPath(path);
  if (!split) return std::nullopt;
  const QString& name = split->name;
  const std::vector<DigitRun> runs = digitRuns(name);
  if (runs.empty()) return std::nullopt;
  Listing listing(lister_, classifier_, split->folder, name);

  qsizetype rightWidth = 0;
  qsizetype rightPrefixEnd = name.size();
  for (const DigitRun& run : runs) {
    const QStringView digits = QStringView(name).mid(run.loc, run.len);
    if (isZeroOrOne(digits)) {
      rightPrefixEnd = run.loc;
      rightWidth = run.len;
      continue;
    }
    const QString decreased = minusOne(digits);
    const bool powerOfTen = isPowerOfTen(digits);
    const qsizetype k = decreased.size() + (powerOfTen ? 1 : 0);
    const qsizetype prefixEnd = run.len > k ? run.loc + (run.len - k) : run.loc;
    const qsizetype width = std::min(run.len, k);
    QStringList numbers{decreased};
    if (powerOfTen) numbers << u'0' + decreased;  // 10 gives 9, then 09

    const bool rightIsOne =
        rightWidth > 0 && isOne(QStringView(name).mid(rightPrefixEnd, rightWidth));
    if (rightIsOne) {
      // Season roll-back: the last episode of the previous season.
      const QString middle = name.mid(prefixEnd + width, rightPrefixEnd - (prefixEnd + width));
      for (const QString& number : numbers) {
        if (const auto file = listing.largestNumberAfter(prefixEnd, number + middle)) {
          return joinPath(split->folder, *file);
        }
      }
    } else {
      for (const QString& number : numbers) {
        if (const auto file = listing.firstMatch(prefixEnd, number)) {
          return joinPath(split->folder, *file);
        }
      }
    }
    rightPrefixEnd = prefixEnd;
    rightWidth = width;
  }
  return std::nullopt;
}

std::optional<QStringList> EpisodeSearch::playableFiles(const QString& folder) const {
  return Listing(lister_, classifier_, folder, QString()).qualifying();
}

}  // namespace player
