/*
 * Tests CharsetDetector: a caller feeds it bytes through analyzeBytes or a file through
 * analyzeContentsOfFile, then reads MIMECharset, confidence and explanation, and reset clears
 * them. Sample texts are wrapped in SRT cues by srt() and turned into bytes by encoded(), which
 * goes through the charset catalogue. expectReads checks that decoding with the detected name
 * gives back the original text. The last test scores a generated corpus with the detector from
 * makeSubtitleCharsetDetector against targets for accuracy and confidence.
 */
#include "platform/charset_detector.h"
#include "subtitles/sub_converter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <set>

#include "corpus.h"
#include "subtitles/charset_catalogue.h"

namespace {

using platform::CharsetDetector;

QByteArray encoded(const QString& text, const char* charset) {
  // The charset name is looked up in the catalogue and the text encoded with the resulting
  // identifier. On failure the test is marked failed and empty bytes are returned, so the caller
  // carries on and fails visibly.
  const auto bytes = subtitles::encodeText(
      text, subtitles::encodingForIanaName(QString::fromLatin1(charset)));
  EXPECT_TRUE(bytes) << charset;
  return bytes.value_or(QByteArray());
}

QString srt(const QStringList& lines) {
  QString out;
  for (int i = 0; i < lines.size(); ++i) {
    // Cue i is numbered i+1 and runs from second i*3+1 to second i*3+2, zero-padded to two digits,
    // with CRLF line ends. For example, i=1 gives "2\r\n00:00:04,000 --> 00:00:05,500".
    out += QStringLiteral("%1\r\n00:00:%2,000 --> 00:00:%3,500\r\n%4\r\n\r\n")
               .arg(i + 1)
               .arg(i * 3 + 1, 2, 10, QLatin1Char('0'))
               .arg(i * 3 + 2, 2, 10, QLatin1Char('0'))
               .arg(lines[i]);
  }
  return out;
}

struct Result {
  QString name;
  float confidence;
};

Result detect(const QByteArray& bytes) {
  // A fresh detector per call, so no earlier analysis can affect the answer.
  CharsetDetector d;
  d.analyzeBytes(bytes);
  return {d.MIMECharset(), d.confidence()};
}

// Decoding with the answer gives the text.
void expectReads(const QByteArray& bytes, const QString& text) {
  const Result r = detect(bytes);
  const auto decoded = subtitles::decodeText(bytes, subtitles::encodingForIanaName(r.name));
  EXPECT_EQ(decoded.value_or(QStringLiteral("<none>")), text) << r.name.toStdString();
}

const QString kGerman = srt({QStringLiteral("Größere Änderungen wurden übernommen."),
                             QStringLiteral("Möchten Sie die Datei überschreiben?"),
                             QStringLiteral("Die Verbindung wurde unerwartet geschlossen.")});

TEST(CharsetDetector, AByteOrderMarkIsCertain) {
  const struct {
    const char* charset;
    QByteArray mark;
  } rows[] = {{"UTF-8", "\xEF\xBB\xBF"},
              {"UTF-16LE", QByteArray("\xFF\xFE", 2)},
              {"UTF-16BE", QByteArray("\xFE\xFF", 2)},
              {"UTF-32LE", QByteArray("\xFF\xFE\0\0", 4)},
              {"UTF-32BE", QByteArray("\0\0\xFE\xFF", 4)}};
  for (const auto& row : rows) {
    const Result r = detect(row.mark + encoded(kGerman, row.charset));
    EXPECT_EQ(r.name, row.charset);
    EXPECT_FLOAT_EQ(r.confidence, 1.0f) << row.charset;
  }
}

TEST(CharsetDetector, StrictUtf8WithNonAsciiBytesIsCertain) {
  const Result r = detect(kGerman.toUtf8());
  EXPECT_EQ(r.name, "UTF-8");
  EXPECT_FLOAT_EQ(r.confidence, 1.0f);
  // Pure ASCII is also reported as UTF-8 with full confidence.
  const Result ascii = detect("1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  EXPECT_EQ(ascii.name, "UTF-8");
  EXPECT_FLOAT_EQ(ascii.confidence, 1.0f);
}

TEST(CharsetDetector, UnicodeWithoutAMarkIsFoundByItsZeroBytes) {
  for (const char* charset : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}) {
    // Without a mark, these are told apart by where the zero bytes fall, and confidence must
    // exceed 0.8. The UTF-16LE Chinese case has no ASCII letters to give that zero pattern.
    const Result r = detect(encoded(kGerman, charset));
    EXPECT_EQ(r.name, charset);
    EXPECT_GT(r.confidence, 0.8f) << charset;
  }
  const QString chinese = srt({QStringLiteral("这是一个测试。"), QStringLiteral("我们走吧。")});
  EXPECT_EQ(detect(encoded(chinese, "UTF-16LE")).name, "UTF-16LE");
}

TEST(CharsetDetector, GarbageIsNotText) {
  QByteArray garbage;
  // The bytes come from a fixed formula, so the input is the same on every run. Both it and 4096
  // bytes of 0x01 must give an empty name.
  for (int i = 0; i < 100000; ++i) garbage.append(char((i * 7919 + 13) % 256));
  const Result r = detect(garbage);
  EXPECT_TRUE(r.name.isEmpty()) << r.name.toStdString();
  EXPECT_FLOAT_EQ(r.confidence, 0.0f);
  EXPECT_TRUE(detect(QByteArray(4096, '\x01')).name.isEmpty());
}

// A text with a stray byte that no text holds is still text; only content
// that is mostly binary is not.
TEST(CharsetDetector, StrayControlBytesDoNotMakeATextBinary) {
  const QString chinese = srt({QStringLiteral("这是一个中文字幕文件，用来测试编码的检测和转换。"),
                               QStringLiteral("我们今天晚上去看电影吧，好不好？")});
  QByteArray gbkWithSoh = encoded(chinese, "GBK");
  // One control byte is put just before the first blank line that ends a cue.
  gbkWithSoh.insert(gbkWithSoh.indexOf("\r\n\r\n"), '\x01');
  QByteArray cyrillicWithNul = encoded(srt({QStringLiteral("Привет, как дела?")}), "windows-1251");
  cyrillicWithNul.insert(cyrillicWithNul.indexOf("\r\n\r\n"), '\0');
  const struct {
    const char* name;
    QByteArray bytes;
    const char* charset;
  } rows[] = {
      {"UTF-8 ending in a NUL", kGerman.toUtf8() + QByteArray(1, '\0'), "UTF-8"},
      {"ASCII with a NUL", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHi") + QByteArray(1, '\0') + "\n", "UTF-8"},
      {"GBK with one 0x01", gbkWithSoh, "GB18030"},
      {"windows-1251 with one NUL", cyrillicWithNul, "windows-1251"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CharsetDetector d;
    d.analyzeBytes(row.bytes);
    EXPECT_EQ(d.MIMECharset(), row.charset) << d.explanation().toStdString();
    EXPECT_GT(d.confidence(), 0.0f);
    // The explanation must report the one dropped byte, and a positive confidence shows the text
    // was still accepted.
    EXPECT_TRUE(d.explanation().startsWith("1 stray control byte(s) left out"))
        << d.explanation().toStdString();
  }
  // Mostly binary: not text.
  QByteArray binary = kGerman.toUtf8();
  // One byte in eight is replaced, which is enough for the content to count as binary.
  for (qsizetype i = 0; i < binary.size(); i += 8) binary[i] = '\x03';
  EXPECT_TRUE(detect(binary).name.isEmpty());
}

TEST(CharsetDetector, EucKrIsReadAsCodePage949) {
  const QString korean = srt({QStringLiteral("안녕하세요, 만나서 반갑습니다."),
                              QStringLiteral("똠방각하께서 오셨습니다."),
                              QStringLiteral("파일을 열 수 없습니다.")});
  // The text includes 똠, which only the 949 code page holds. The detected name must map to 1058,
  // and decoding must reproduce the text.
  const QByteArray bytes = encoded(korean, "windows-949");
  EXPECT_EQ(subtitles::encodingForIanaName(detect(bytes).name), 1058u);
  expectReads(bytes, korean);
}

TEST(CharsetDetector, ShiftJisIsReadAsCodePage932AndKeepsTheBackslash) {
  const QString japanese = QStringLiteral(
      "[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,ファイルを開けません\\N"
      "もう一度試してください。\r\nDialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,"
      "設定を保存しました。\\N次へ進みます。\r\n");
  const QByteArray bytes = encoded(japanese, "Shift_JIS");
  // The ASS lines carry \N breaks, so decoding with the detected 1056 name must give back the
  // backslashes as well as the Japanese.
  EXPECT_EQ(subtitles::encodingForIanaName(detect(bytes).name), 1056u);
  expectReads(bytes, japanese);
}

TEST(CharsetDetector, AnIsoAnswerOnAFileWithC1BytesIsReadAsTheWindowsPage) {
  // “quotes” and the euro sign live in 0x80..0x9F of windows-1252.
  const QString text = srt({QStringLiteral("„Größe“ kostet 10 € – wirklich?"),
                            QStringLiteral("Möchten Sie die Datei überschreiben?"),
                            QStringLiteral("Die Verbindung wurde unerwartet geschlossen.")});
  const QByteArray bytes = encoded(text, "windows-1252");
  // Only the decoded text is checked. Whatever name the detector gives must decode the bytes in
  // 0x80..0x9F to the quotes and euro sign.
  expectReads(bytes, text);
}

TEST(CharsetDetector, BigFiveThatFailsIsReadAsHkscs) {
  const QString text = srt({QStringLiteral("佢哋喺度等緊你㗎，唔使驚。"),
                            QStringLiteral("我哋今晚去睇戲啦。"),
                            QStringLiteral("呢個檔案打唔開。")});
  const QByteArray bytes = encoded(text, "Big5-HKSCS");
  expectReads(bytes, text);
}

// Characters of the 0x87 row and those another converter puts into the
// private-use area come out as the characters they are.
TEST(CharsetDetector, HkscsIsReadWithItsLaterAdditions) {
  QByteArray bytes = encoded(srt({QStringLiteral("佢哋喺度等緊你㗎，唔使驚。")}), "Big5-HKSCS");
  // The appended cue's raw bytes include 0x87A4 and 0x8840, which the catalogue test maps to
  // U+9F97 and U+31C0. The contains check expects those two characters side by side.
  bytes += QByteArray("2\r\n00:00:04,000 --> 00:00:05,000\r\n\x87\xA4\x88\x40\xA7\x41\r\n");
  const Result r = detect(bytes);
  EXPECT_EQ(r.name, "Big5-HKSCS");
  const auto text = subtitles::decodeText(bytes, subtitles::encodingForIanaName(r.name));
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains(QStringLiteral("\u9F97\u31C0"))) << text->toStdString();
}

TEST(CharsetDetector, IsoTwoThousandTwentyTwoByItsEscapes) {
  const QString text = srt({QStringLiteral("ファイルを開けません。"), QStringLiteral("設定を保存しました。")});
  const Result r = detect(encoded(text, "ISO-2022-JP"));
  EXPECT_EQ(r.name, "ISO-2022-JP");
  // For the Japanese file, the escape sequences must give more than 0.8 confidence. The Korean
  // case checks only the name.
  EXPECT_GT(r.confidence, 0.8f);
  const QString korean = srt({QStringLiteral("안녕하세요"), QStringLiteral("파일을 열 수 없습니다.")});
  EXPECT_EQ(detect(encoded(korean, "ISO-2022-KR")).name, "ISO-2022-KR");
}

TEST(CharsetDetector, ResetForgetsAndFilesAreReadWhole) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/a.srt";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(encoded(kGerman, "windows-1252"));
  f.close();
  CharsetDetector d;
  // Before any analysis the name is empty.
  EXPECT_TRUE(d.MIMECharset().isEmpty());
  ASSERT_TRUE(d.analyzeContentsOfFile(path));
  EXPECT_FALSE(d.MIMECharset().isEmpty());
  EXPECT_FALSE(d.explanation().isEmpty());
  // reset clears both the name and the confidence. A missing file makes analyzeContentsOfFile
  // return false and leaves the name empty.
  d.reset();
  EXPECT_TRUE(d.MIMECharset().isEmpty());
  EXPECT_FLOAT_EQ(d.confidence(), 0.0f);
  EXPECT_FALSE(d.analyzeContentsOfFile(dir.path() + "/missing.srt"));
  EXPECT_TRUE(d.MIMECharset().isEmpty());
}

// The targets on a sample of the corpus (one catalogue per language,
// one file per language and encoding variant); bench/detection_eval scores
// the full-size corpus.
TEST(CharsetDetectorCorpus, MeetsTheTargetsOnASample) {
  QStringList missing;
  // Languages without a .mo file are collected in missing and reported, not silently skipped.
  const auto languages = corpus::loadLanguages(1, &missing);
  EXPECT_TRUE(missing.isEmpty()) << "no .mo file for: " << missing.join(' ').toStdString()
                                 << " (add a package that ships one to tools/packages-test.txt)";
  std::set<QString> groups;
  for (const auto& l : languages) groups.insert(l.group);
  EXPECT_EQ(groups.size(), 16u);  // the fifteen groups, Chinese counted twice

  corpus::Options options;
  // A fixed seed makes the generated sample the same on every run. The 300..700 bounds guard
  // against a sample that is empty or far larger than intended.
  options.seed = 11;
  options.filesPerVariant = 1;
  options.maxCues = 120;
  const auto files = corpus::generate(languages, options);
  ASSERT_GT(files.size(), 300u);
  ASSERT_LT(files.size(), 700u);

  int correct = 0, three = 0, threeCorrect = 0, sureWrong = 0, askedRight = 0;
  // One detector is reused for every file, so each analyzeBytes call must replace the previous
  // answer. owner keeps it alive for the whole loop.
  auto owner = subtitles::makeSubtitleCharsetDetector();
  CharsetDetector& d = *owner;
  QStringList wrong;
  for (const auto& f : files) {
    d.analyzeBytes(f.bytes);
    const bool ok = corpus::isCorrect(f, d.MIMECharset());
    // Above 0.8 counts as sure. A sure wrong answer is the costly case, so at most 1 % is allowed,
    // for example 5 of 500 files. A right answer that is not sure means the user gets asked
    // needlessly, which is capped at 10 %.
    const bool sure = d.confidence() > 0.8f;
    correct += ok;
    // Three-cue files are scored apart, since short files give the detector the least to go on.
    if (f.cues == 3) {
      ++three;
      threeCorrect += ok;
    }
    sureWrong += sure && !ok;
    askedRight += !sure && ok;
    if (!ok) wrong << f.label() + " -> " + d.MIMECharset();
  }
  const double n = double(files.size());
  RecordProperty("files", int(files.size()));
  EXPECT_GE(correct / n, 0.95) << wrong.join('\n').toStdString();
  EXPECT_GE(threeCorrect / double(three), 0.90);
  EXPECT_LE(sureWrong / n, 0.01);
  EXPECT_LE(askedRight / n, 0.10);
  std::printf("sample: %d files, correct %.1f %%, three cues %.1f %%, sure and wrong %.2f %%, "
              "asked about a right answer %.2f %%\n",
              int(files.size()), 100 * correct / n, 100.0 * threeCorrect / three,
              100 * sureWrong / n, 100 * askedRight / n);
}

}  // namespace
