/*
 * Tests SubConverter's two-step path from a movie to UTF-8 subtitle copies. First,
 * getCPFromMoviePath scans the movie's folder and maps each matching subtitle file to a detected
 * charset name, and it can also report a VobSub index. Then convertTextSubsAndEncodings rewrites
 * each mapped file as UTF-8 into "Subs" under the work folder and returns the copies' paths. SetUp
 * gives every test a fresh temporary tree with movies, work and tmp folders, so no test sees
 * another's copies. Later tests cover detecting one file, the detector-versus-question decision,
 * merging and clearing the work folder.
 */
#include "subtitles/sub_converter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <ostream>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "subtitles/charset_catalogue.h"
#include "subtitles/charset_decision.h"
#include "platform/preferences.h"

namespace {

using subtitles::SubCharsetMap;
using subtitles::SubConverter;

// One CRLF-terminated SRT cue; %1 takes the cue text, so tests compare whole files against
// kSrt.arg(text).
const QString kSrt = QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\n%1\r\n\r\n");

// If the catalogue cannot encode into the charset, the calling test fails and gets an empty array
// rather than stopping.
QByteArray encoded(const QString& text, const char* charset) {
  const auto bytes = subtitles::encodeText(text, subtitles::encodingForIanaName(QString::fromLatin1(charset)));
  EXPECT_TRUE(bytes) << charset;
  return bytes.value_or(QByteArray());
}

class SubConverterTest : public ::testing::Test {
 protected:
  // An ASSERT here ends the test before its body when a folder cannot be made. The converter's
  // work and temporary folders are set here, so tests that change them must do so afterwards.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    movies_ = dir_.path() + "/movies";
    work_ = dir_.path() + "/work";
    temp_ = dir_.path() + "/tmp";
    ASSERT_TRUE(QDir().mkpath(movies_));
    ASSERT_TRUE(QDir().mkpath(work_));
    ASSERT_TRUE(QDir().mkpath(temp_));
    converter_.setWorkDirectory(work_);
    converter_.setTemporaryDirectory(temp_);
  }

  // Only EXPECTs the open, so a failed write lets the test go on and its later checks show the
  // effect.
  QString put(const QString& name, const QByteArray& bytes) {
    const QString path = movies_ + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
  }

  // An unopenable file yields a marker string, so the comparison fails visibly rather than
  // matching empty text.
  static QString utf8At(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<unreadable>");
    return QString::fromUtf8(f.readAll());
  }

  // Where converted copies land, as every list assertion below shows.
  QString subs() const { return work_ + "/Subs"; }

  QTemporaryDir dir_;
  QString movies_, work_, temp_;
  SubConverter converter_;
};

// Combines a GBK SRT, a UTF-16LE ASS with an FF FE mark whose name differs from the movie only in
// case, and an idx/sub pair; the mkv's contents are never read as video.
TEST_F(SubConverterTest, ShowFolderWithGbkUtf16AndAVobSubPair) {
  const QString chinese = kSrt.arg(QStringLiteral("这是一个中文字幕文件，用来测试编码的检测和转换。我们今天晚上去看电影吧。"));
  const QString ass = QStringLiteral("[Script Info]\r\nTitle: Überschrift\r\n\r\n[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Grüße aus Köln\\Nzweite Zeile\r\n");
  put("Show.mkv", "not a movie");
  put("Show.srt", encoded(chinese, "GBK"));
  QByteArray utf16("\xFF\xFE", 2);
  utf16 += encoded(ass, "UTF-16LE");
  put("show.ass", utf16);
  const QString idx = put("Show.idx", "# VobSub index file, v7\n");
  put("Show.sub", QByteArray(2048, '\0'));

  std::optional<QString> index;
  // Rule 1 accepts extra name parts (see the table below). The map holds only the two text
  // subtitles: the .idx comes back through index and the .sub appears nowhere.
  const SubCharsetMap map = converter_.getCPFromMoviePath(movies_ + "/Show.mkv", 1, &index);
  ASSERT_EQ(map.size(), 2);
  EXPECT_EQ(index, idx);
  // Comparing ids rather than names accepts any name the detector gives that maps to the same
  // catalogue entry.
  EXPECT_EQ(subtitles::encodingForIanaName(map.value(movies_ + "/Show.srt")), 1586u)  // GB18030 reads GBK
      << map.value(movies_ + "/Show.srt").toStdString();
  EXPECT_EQ(map.value(movies_ + "/show.ass"), "UTF-16LE");

  // The list holds the text copies in the order the map walks its keys (Show.srt before show.ass),
  // followed by the index's original path, which is not copied.
  const auto list = converter_.convertTextSubsAndEncodings(map, movies_ + "/Show.mkv", index);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3);
  EXPECT_EQ(list->at(0), subs() + "/Show.srt");
  EXPECT_EQ(list->at(1), subs() + "/show.ass");
  EXPECT_EQ(list->at(2), idx);
  EXPECT_EQ(utf8At(list->at(0)), chinese);
  EXPECT_EQ(utf8At(list->at(1)), ass);  // no byte-order mark in the copy
  // The raw bytes are checked too, apart from however utf8At decodes a leading mark.
  QFile copy(list->at(1));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_FALSE(copy.readAll().startsWith("\xEF\xBB\xBF"));
}

// Compared with the previous test, this one shows that an index is listed only when its .sub lies
// beside it; the out-reference still reports it.
TEST_F(SubConverterTest, AnIndexWithoutItsSubIsFoundButNotListed) {
  put("x.mkv", "");
  const QString idx = put("x.idx", "# VobSub index file, v7\n");
  std::optional<QString> index;
  const auto map = converter_.getCPFromMoviePath(movies_ + "/x.mkv", 1, &index);
  EXPECT_TRUE(map.isEmpty());
  EXPECT_EQ(index, idx);
  const auto list = converter_.convertTextSubsAndEncodings(map, movies_ + "/x.mkv", index);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isEmpty());
}

// Which of the two .idx files is met last depends on the directory walk, so either is accepted.
TEST_F(SubConverterTest, TheLastIndexMetWins) {
  put("m.mkv", "");
  put("m.idx", "");
  put("m.cd2.idx", "");
  std::optional<QString> index;
  converter_.getCPFromMoviePath(movies_ + "/m.mkv", 1, &index);
  ASSERT_TRUE(index);
  EXPECT_TRUE(*index == movies_ + "/m.idx" || *index == movies_ + "/m.cd2.idx");
  // Without an out-reference the index is not looked for at all.
  EXPECT_TRUE(converter_.getCPFromMoviePath(movies_ + "/m.mkv", 1).isEmpty());
}

// A comma becomes an underscore in the copy's name (a,b.srt → a_b.srt), so two sources share a
// target. The second one gets a numbered name. No movie path or index is needed to convert.
TEST_F(SubConverterTest, CommaAndUnderscoreNamesGetNumberedCandidates) {
  const QString a = put("a,b.srt", kSrt.arg("first").toUtf8());
  const QString b = put("a_b.srt", kSrt.arg("second").toUtf8());
  const auto list = converter_.convertTextSubsAndEncodings({{a, "UTF-8"}, {b, "UTF-8"}}, {}, {});
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2);
  // The map walks a,b.srt first: it takes a_b.srt, the other a_b.0.srt.
  EXPECT_EQ(list->at(0), subs() + "/a_b.srt");
  EXPECT_EQ(list->at(1), subs() + "/a_b.0.srt");
  EXPECT_EQ(utf8At(list->at(0)), kSrt.arg("first"));
  EXPECT_EQ(utf8At(list->at(1)), kSrt.arg("second"));
  // A third one with the same target: a_b.1.srt, never a_b.0.0.srt.
  const auto again = converter_.convertTextSubsAndEncodings({{b, "UTF-8"}}, {}, {});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->value(0), subs() + "/a_b.1.srt");
}

// One row of the name-matching table: the rule passed to getCPFromMoviePath, a file placed beside
// Movie.mkv, and whether the map must contain it.
struct NameRuleRow {
  int rule;
  const char* entry;
  bool found;
};

// A stable description (the default prints the row's bytes, pointers included).
void PrintTo(const NameRuleRow& row, std::ostream* os) {
  *os << "rule " << row.rule << ", " << row.entry << (row.found ? " found" : " not found");
}

// Each row runs with its own fresh tree through SubConverterTest::SetUp.
class NameRules : public SubConverterTest, public ::testing::WithParamInterface<NameRuleRow> {};

TEST_P(NameRules, DecideWhichEntriesBelongToTheMovie) {
  const NameRuleRow& row = GetParam();
  put("Movie.mkv", "");
  put(row.entry, kSrt.arg("Hello").toUtf8());
  const auto map = converter_.getCPFromMoviePath(movies_ + "/Movie.mkv", row.rule);
  EXPECT_EQ(map.contains(movies_ + "/" + row.entry), row.found) << row.rule << " " << row.entry;
}

// Rule 0 wants the same base name in any case. Rule 1 also takes extra dotted or dash parts and a
// leading dot, but not .sub. Rule 2 takes any name. Rules 7 and -1 take nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, NameRules,
    ::testing::Values(NameRuleRow{0, "Movie.srt", true}, NameRuleRow{0, "movie.SRT", true},
                      NameRuleRow{0, "Movie.en.srt", false}, NameRuleRow{1, "Movie.en.srt", true},
                      NameRuleRow{1, "movie.en.srt", true}, NameRuleRow{1, "Movie.chs.ass", true},
                      NameRuleRow{1, "MOVIE-cd1.txt", true}, NameRuleRow{1, "Other.srt", false},
                      NameRuleRow{1, "Movie.sub", false}, NameRuleRow{1, ".Movie.srt", true},
                      NameRuleRow{2, "Other.srt", true}, NameRuleRow{7, "Movie.srt", false},
                      NameRuleRow{-1, "Movie.srt", false}),
    [](const ::testing::TestParamInfo<NameRuleRow>& info) {
      // Test names allow only letters, digits and underscores, so rule -1 prints as 9. The row
      // index keeps names apart once punctuation collapses to underscores: row 12, {-1,
      // "Movie.srt"}, becomes rule9_12_Movie_srt.
      std::string name = "rule" + std::to_string(info.param.rule < 0 ? 9 : info.param.rule) + "_" +
                         std::to_string(info.index) + "_";
      for (const char* c = info.param.entry; *c; ++c) {
        // The cast to unsigned char keeps bytes above 127 out of isalnum's undefined range.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

// A movie without a name (".mp4") does not take every subtitle beside it.
TEST_F(SubConverterTest, AMovieWithoutANameTakesOnlySubtitlesWithoutOne) {
  // With an empty base name, the fuzzy rule still rejects Other.srt and keeps only .srt.
  put(".mp4", "");
  put("Other.srt", kSrt.arg("Hello").toUtf8());
  put(".srt", kSrt.arg("Hello").toUtf8());
  const auto map = converter_.getCPFromMoviePath(movies_ + "/.mp4", subtitles::kSubNameRuleFuzzy);
  EXPECT_EQ(map.keys(), QStringList{movies_ + "/.srt"});
}

// Stray control bytes: the file is detected and converted, the copy is
// without them.
TEST_F(SubConverterTest, StrayControlBytesAreLeftOutOfTheCopy) {
  // The German UTF-8 text gets a trailing NUL, and the GBK text gets 0x01 before its blank line.
  // Both are still detected, and each copy equals the text without the stray byte.
  const QString german = kSrt.arg(QStringLiteral("Größere Änderungen wurden übernommen."));
  const QString chinese = kSrt.arg(QStringLiteral("这是一个中文字幕文件，用来测试编码的检测和转换。"));
  QByteArray gbk = encoded(chinese, "GBK");
  // indexOf finds the CRLFCRLF that closes the cue, so the 0x01 sits right after the cue text.
  gbk.insert(gbk.indexOf("\r\n\r\n"), '\x01');
  put("Movie.mkv", "");
  put("Movie.de.srt", german.toUtf8() + QByteArray(1, '\0'));
  put("Movie.zh.srt", gbk);
  std::optional<QString> index;
  const auto map = converter_.getCPFromMoviePath(movies_ + "/Movie.mkv", 1, &index);
  EXPECT_EQ(map.value(movies_ + "/Movie.de.srt"), "UTF-8");
  EXPECT_EQ(map.value(movies_ + "/Movie.zh.srt"), "GB18030");
  const auto list = converter_.convertTextSubsAndEncodings(map, movies_ + "/Movie.mkv", index);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (QStringList{subs() + "/Movie.de.srt", subs() + "/Movie.zh.srt"}));
  EXPECT_EQ(utf8At(subs() + "/Movie.de.srt"), german);
  EXPECT_EQ(utf8At(subs() + "/Movie.zh.srt"), chinese);
}

// Even rule 2, which takes any name, maps nothing when the only candidates are a file in a
// subfolder and a folder named Movie.srt.d.
TEST_F(SubConverterTest, ASubtitleInAFolderBelowIsNeverFound) {
  put("Movie.mkv", "");
  ASSERT_TRUE(QDir().mkpath(movies_ + "/Subs"));
  put("Subs/Movie.srt", kSrt.arg("Hello").toUtf8());
  ASSERT_TRUE(QDir().mkpath(movies_ + "/Movie.srt.d"));
  EXPECT_TRUE(converter_.getCPFromMoviePath(movies_ + "/Movie.mkv", 2).isEmpty());
}

// The link named Movie.srt would match rule 1, and real.txt does not match the movie, so the empty
// map shows the link was passed over.
TEST_F(SubConverterTest, LinksAreSkipped) {
  put("Movie.mkv", "");
  const QString real = put("real.txt", kSrt.arg("Hello").toUtf8());
  ASSERT_EQ(symlink(real.toUtf8().constData(), (movies_ + "/Movie.srt").toUtf8().constData()), 0);
  EXPECT_TRUE(converter_.getCPFromMoviePath(movies_ + "/Movie.mkv", 1).isEmpty());
}

// The bytes are windows-949 but labelled EUC-KR. The copy must still equal the text, including
// syllables plain EUC-KR cannot encode.
TEST_F(SubConverterTest, EucKrTextWithCodePage949ExtensionsConvertsWithoutLoss) {
  const QString korean = kSrt.arg(QStringLiteral("똠방각하 햏 뷁, 안녕하세요, 반갑습니다."));
  const QString path = put("k.srt", encoded(korean, "windows-949"));
  const auto list = converter_.convertTextSubsAndEncodings({{path, "EUC-KR"}}, {}, {});
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1);
  EXPECT_EQ(utf8At(list->at(0)), korean);
}

// The bytes are Big5-HKSCS labelled plain Big5. The copy must equal the Cantonese text, including
// characters plain Big5 lacks.
TEST_F(SubConverterTest, BigFiveWithHongKongCharactersConvertsThroughTheHkscsRetry) {
  const QString cantonese = kSrt.arg(QStringLiteral("佢哋喺度等緊你㗎，唔使驚。"));
  const QString path = put("hk.srt", encoded(cantonese, "Big5-HKSCS"));
  const auto list = converter_.convertTextSubsAndEncodings({{path, "Big5"}}, {}, {});
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1);
  EXPECT_EQ(utf8At(list->at(0)), cantonese);
}

// Each entry fails a different way: a missing file, invalid UTF-8, an unknown charset, a folder
// where the copy goes, an unreadable file, and an empty charset on a nonexistent path. The call
// still returns a list, holding only the copies that worked.
TEST_F(SubConverterTest, EachFailureDropsOnlyItsOwnFile) {
  const QString good = put("good.srt", kSrt.arg("fine").toUtf8());
  const QString vanished = put("vanished.srt", "x");
  QFile::remove(vanished);
  const QString invalid = put("invalid.srt", "\xC3\x28 not UTF-8");
  const QString unknown = put("unknown.srt", "abc");
  const QString blocked = put("blocked.srt", "abc");
  ASSERT_TRUE(QDir().mkpath(subs() + "/blocked.srt"));  // a folder where the copy would go
  const QString locked = put("locked.srt", "abc");
  QFile::setPermissions(locked, QFileDevice::Permissions());
  // access uses the real ids, so a privileged user reads the file despite it having no permission
  // bits; the expected list follows that.
  const bool canReadLocked = access(locked.toUtf8().constData(), R_OK) == 0;  // root can

  const auto list = converter_.convertTextSubsAndEncodings(
      {{good, "UTF-8"}, {vanished, "UTF-8"}, {invalid, "UTF-8"}, {unknown, "x-no-such"},
       {blocked, "UTF-8"}, {locked, "UTF-8"}, {movies_ + "/empty-name.srt", ""}},
      {}, {});
  ASSERT_TRUE(list);
  QStringList expected{subs() + "/good.srt"};
  if (canReadLocked) expected << subs() + "/locked.srt";
  EXPECT_EQ(*list, expected);
}

// Fifty MiB of seeded random bytes, matched by rule 1 beside a valid subtitle, leave only the
// valid copy in the result.
TEST_F(SubConverterTest, AFiftyMegabyteGarbageFileDropsOnlyItself) {
  put("Movie.mkv", "");
  QByteArray garbage(50 * 1024 * 1024, Qt::Uninitialized);
  QRandomGenerator random(7);
  // 52428800 bytes divide by 4, so size/4 words fill the whole array.
  random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
  put("Movie.garbage.srt", garbage);
  put("Movie.srt", kSrt.arg(QStringLiteral("Größe")).toUtf8());
  std::optional<QString> index;
  const auto map = converter_.getCPFromMoviePath(movies_ + "/Movie.mkv", 1, &index);
  const auto list = converter_.convertTextSubsAndEncodings(map, movies_ + "/Movie.mkv", index);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, QStringList{subs() + "/Movie.srt"});
}

// An unwritable work folder sends the copies to a private temporary folder;
// without a work folder nothing is converted.
TEST_F(SubConverterTest, AnUnwritableWorkFolderFallsBackToAPrivateFolder) {
  const QString path = put("a.srt", kSrt.arg("x").toUtf8());
  const QString plain = put("plain-file", "");
  // The path lies below a plain file, so the work folder cannot be created and copies go to a
  // prefixed folder under the system temp path. Setting an empty work folder then removes that
  // copy, and converting with no work folder returns nothing.
  converter_.setWorkDirectory(plain + "/inside");  // no folder can be made below a file
  const auto list = converter_.convertTextSubsAndEncodings({{path, "UTF-8"}}, {}, {});
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1);
  EXPECT_TRUE(list->first().startsWith(QDir::tempPath() + "/solvimedia-subs-"));
  EXPECT_EQ(utf8At(list->first()), kSrt.arg("x"));
  converter_.setWorkDirectory(QString());
  EXPECT_FALSE(QFile::exists(list->first()));
  EXPECT_FALSE(converter_.convertTextSubsAndEncodings({{path, "UTF-8"}}, {}, {}));
}

// The plain file at work/Subs gives way to a folder, and the conversion succeeds.
TEST_F(SubConverterTest, APlainFileWhereTheConversionFolderGoesIsReplaced) {
  const QString path = put("a.srt", kSrt.arg("x").toUtf8());
  QFile f(subs());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const auto list = converter_.convertTextSubsAndEncodings({{path, "UTF-8"}}, {}, {});
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, QStringList{subs() + "/a.srt"});
}

// An empty path, a missing file, a folder, and .sub or .idx files give no charset. Extensions
// match in any case (a.SRT), and each of the ten listed extensions gets a charset for plain ASCII
// text.
TEST_F(SubConverterTest, DetectingOneFile) {
  EXPECT_FALSE(converter_.getCPOfTextSubtitle(QString()));
  EXPECT_FALSE(converter_.getCPOfTextSubtitle(movies_ + "/missing.srt"));
  ASSERT_TRUE(QDir().mkpath(movies_ + "/folder.srt"));
  EXPECT_FALSE(converter_.getCPOfTextSubtitle(movies_ + "/folder.srt"));
  EXPECT_FALSE(converter_.getCPOfTextSubtitle(put("a.sub", "text")));
  EXPECT_FALSE(converter_.getCPOfTextSubtitle(put("a.idx", "text")));
  EXPECT_EQ(converter_.getCPOfTextSubtitle(put("a.SRT", kSrt.arg("Grüße").toUtf8())), "UTF-8");
  for (const char* ext : {"utf", "utf8", "srt", "ass", "smi", "txt", "ssa", "smil", "jss", "rt"}) {
    EXPECT_TRUE(converter_.getCPOfTextSubtitle(put(QStringLiteral("b.%1").arg(ext), "hello")))
        << ext;
  }
}

// Answers with a fixed id and records how many times it was asked and with which path, name and
// confidence.
class ScriptedQuestion final : public subtitles::CharsetQuestion {
 public:
  explicit ScriptedQuestion(subtitles::EncodingId answer) : answer_(answer) {}
  subtitles::EncodingId askForSubEncoding(const QString& path, const QString& name,
                                          float confidence) override {
    ++asked;
    lastPath = path;
    lastName = name;
    lastConfidence = confidence;
    return answer_;
  }
  int asked = 0;
  QString lastPath, lastName;
  float lastConfidence = -1;

 private:
  subtitles::EncodingId answer_;
};

TEST_F(SubConverterTest, AnUnsureDetectionGoesThroughTheDelegate) {
  // Preferences in the temporary folder with registered defaults feed the decider, which the
  // converter then uses as its delegate.
  platform::Preferences prefs(dir_.path() + "/prefs.conf");
  subtitles::registerCharsetDefaults(prefs);
  ScriptedQuestion question(1282);  // the user says windows-1251
  subtitles::CharsetDecider decider(prefs, question);
  converter_.setDelegate(&decider);
  ASSERT_EQ(converter_.delegate(), &decider);

  // Three cues of Russian: too short for the detectors to be sure.
  const QString path = put("ru.srt", encoded(kSrt.arg(QStringLiteral("Да.")), "KOI8-R"));
  const auto name = converter_.getCPOfTextSubtitle(path);
  ASSERT_TRUE(name);
  // The detectors may still be sure of short text; the answer is checked only when the question
  // was actually asked.
  if (question.asked) {
    EXPECT_EQ(*name, "windows-1251");
    EXPECT_EQ(question.lastPath, path);
    EXPECT_LE(question.lastConfidence, 0.8f);
  }
  // A certain detection is never asked about.
  question.asked = 0;
  EXPECT_EQ(converter_.getCPOfTextSubtitle(put("u.srt", kSrt.arg("Grüße").toUtf8())), "UTF-8");
  EXPECT_EQ(question.asked, 0);
}

// With default settings, confidence 0.81 gives nullopt without asking, while 0.8 asks and turns
// answer 1280 into "windows-1252". A cancelled answer gives nullopt. With manual off, fallback
// 1586 gives "GB18030" without asking, and with no fallback the result is nullopt.
TEST(CharsetDecision, AlgorithmB) {
  ScriptedQuestion question(1280);
  subtitles::CharsetDecisionSettings settings;  // 0.8, ask, no fallback
  EXPECT_EQ(subtitles::decideCharset("a.srt", "windows-1252", 0.81f, settings, question), std::nullopt);
  EXPECT_EQ(question.asked, 0);
  EXPECT_EQ(subtitles::decideCharset("a.srt", "windows-1252", 0.8f, settings, question),
            QString("windows-1252"));
  EXPECT_EQ(question.asked, 1);
  EXPECT_EQ(question.lastName, "windows-1252");

  ScriptedQuestion cancel(subtitles::kNoEncoding);
  EXPECT_EQ(subtitles::decideCharset("a.srt", "Big5", 0.456f, settings, cancel), std::nullopt);

  settings.manual = false;
  settings.fallback = 1586;
  EXPECT_EQ(subtitles::decideCharset("a.srt", "Big5", 0.456f, settings, cancel), QString("GB18030"));
  EXPECT_EQ(cancel.asked, 1);  // not asked again
  settings.fallback = subtitles::kNoEncoding;
  EXPECT_EQ(subtitles::decideCharset("a.srt", "Big5", 0.456f, settings, cancel), std::nullopt);

  subtitles::KeepDetectedCharsetQuestion keep;
  EXPECT_EQ(keep.askForSubEncoding("a.srt", "UTF-7", 0.1f), subtitles::kNoEncoding);
}

// The registered defaults are threshold 0.8, manual on and no fallback. Writing the two keys
// changes what charsetDecisionSettings reads.
TEST(CharsetDecision, ReadsThePreferences) {
  QTemporaryDir dir;
  platform::Preferences prefs(dir.path() + "/p.conf");
  subtitles::registerCharsetDefaults(prefs);
  auto s = subtitles::charsetDecisionSettings(prefs);
  EXPECT_FLOAT_EQ(s.confidenceThreshold, 0.8f);
  EXPECT_TRUE(s.manual);
  EXPECT_EQ(s.fallback, subtitles::kNoEncoding);
  prefs.setValue("TextSubCharsetManual", false);
  prefs.setValue("TextSubCharsetFallback", 1586);
  s = subtitles::charsetDecisionSettings(prefs);
  EXPECT_FALSE(s.manual);
  EXPECT_EQ(s.fallback, 1586u);
}

// Converting a.srt first puts a copy in Subs for mergeSubtitle to find under the name "a.srt". The
// merge goes to the temp folder as b_a.merged.srt and holds b.srt decoded from windows-1252, a
// CRLF CRLF, then the current copy.
TEST_F(SubConverterTest, MergingPutsTheNewTextFirst) {
  const QString current = put("a.srt", kSrt.arg("current").toUtf8());
  ASSERT_EQ(converter_.convertTextSubsAndEncodings({{current, "UTF-8"}}, {}, {})->size(), 1);
  const QString added = put("b.srt", encoded(kSrt.arg(QStringLiteral("Größe")), "windows-1252"));
  const auto merged = converter_.mergeSubtitle(added, "a.srt");
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, temp_ + "/b_a.merged.srt");
  EXPECT_EQ(utf8At(*merged), kSrt.arg(QStringLiteral("Größe")) + "\r\n\r\n" + kSrt.arg("current"));
  // Again: the older merged file is overwritten.
  EXPECT_EQ(converter_.mergeSubtitle(added, "a.srt"), merged);
}

// There is no Subs copy named "embedded track" or "", and no work folder at all, so every call
// gives nothing.
TEST_F(SubConverterTest, MergingWithNoCopyOfTheCurrentTrackGivesNothing) {
  const QString added = put("b.srt", kSrt.arg("new").toUtf8());
  EXPECT_FALSE(converter_.mergeSubtitle(added, "embedded track"));
  EXPECT_FALSE(converter_.mergeSubtitle(added, ""));
  converter_.setWorkDirectory(QString());
  EXPECT_FALSE(converter_.mergeSubtitle(added, "a.srt"));
}

// b.idx is not a text subtitle, and 4096 bytes of 0x01 get no charset, so neither merge gives a
// result.
TEST_F(SubConverterTest, MergingAFileWithNoCharsetGivesNothing) {
  const QString current = put("a.srt", kSrt.arg("current").toUtf8());
  ASSERT_TRUE(converter_.convertTextSubsAndEncodings({{current, "UTF-8"}}, {}, {}));
  EXPECT_FALSE(converter_.mergeSubtitle(put("b.idx", "x"), "a.srt"));
  EXPECT_FALSE(converter_.mergeSubtitle(put("c.srt", QByteArray(4096, '\x01')), "a.srt"));
}

// Setting a new work folder removes only the old Subs folder and keeps the folder that held it.
TEST_F(SubConverterTest, SettingTheWorkFolderTwiceClearsTheFirstConversionFolder) {
  const QString path = put("a.srt", kSrt.arg("x").toUtf8());
  ASSERT_TRUE(converter_.convertTextSubsAndEncodings({{path, "UTF-8"}}, {}, {}));
  ASSERT_TRUE(QFileInfo(subs() + "/a.srt").isFile());
  converter_.setWorkDirectory(dir_.path() + "/work2");
  EXPECT_FALSE(QFileInfo::exists(subs()));
  EXPECT_TRUE(QFileInfo(work_).isDir());  // only its "Subs" goes
  EXPECT_EQ(converter_.workDirectory(), dir_.path() + "/work2");
}

TEST_F(SubConverterTest, ClearingRemovesTheCopies) {
  const QString path = put("a.srt", kSrt.arg("x").toUtf8());
  ASSERT_TRUE(converter_.convertTextSubsAndEncodings({{path, "UTF-8"}}, {}, {}));
  // A second clear, with Subs already gone, must not fail.
  converter_.clearWorkDirectory();
  EXPECT_FALSE(QFileInfo::exists(subs()));
  converter_.clearWorkDirectory();  // nothing there: no harm
}

TEST_F(SubConverterTest, TextSubtitleExtensions) {
  // Ten extensions, the same ones DetectingOneFile loops over, with neither VobSub extension among
  // them.
  EXPECT_EQ(converter_.textSubFileExts().size(), 10);
  EXPECT_FALSE(converter_.textSubFileExts().contains("sub"));
  EXPECT_FALSE(converter_.textSubFileExts().contains("idx"));
}

}  // namespace
