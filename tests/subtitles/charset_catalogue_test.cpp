/*
 * Tests the subtitle charset catalogue, a table of sixty rows that each carry an identifier, a
 * label, a group, an IANA name and a converter tag. encodeText and decodeText convert text through
 * a row's identifier and return an empty optional when they fail. encodingForIanaName and
 * ianaNameForEncoding map between names and identifiers in both directions. A parameterized round
 * trip covers every row. Fixed cases then pin down aliases, strict decoding, particular code
 * pages, byte order marks and the converter tags.
 */
#include "subtitles/charset_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using subtitles::charsetCatalogue;
using subtitles::CharsetEntry;
using subtitles::decodeText;
using subtitles::encodeText;
using subtitles::encodingForIanaName;
using subtitles::kNoEncoding;

// A sentence every encoding of the group can hold.
QString sampleFor(const CharsetEntry& e) {
  // The sample is chosen by group name. Identifiers 39 and 30 are checked before any group, so
  // their own sample wins over their group's. Groups not listed here get the Latin sentence at the
  // end.
  const std::string_view group(e.group);
  // Mac Celtic and Mac Vietnamese are Mac OS Roman here (see their notes).
  if (e.identifier == 39) return QStringLiteral("Dia duit, conas atá tú? Fáilte romhat.");
  if (e.identifier == 30) return QStringLiteral("Cà phê, s'il vous plaît.");
  // Besides several scripts, this sample holds a character outside the Basic Multilingual Plane
  // and the literal backslash-N line break, so both have to survive the round trip.
  if (group == "Unicode") return QStringLiteral("Grüße, Привет, 你好, 😀 \\N");
  if (group == "Arabic") return QStringLiteral("مرحبا، كيف حالك؟");
  if (group == "Baltic") return QStringLiteral("Labas rytas, ąčęėįšųūž ĄČĘĖĮŠŲŪŽ");
  if (group == "Celtic") return QStringLiteral("Dia duit, conas atá tú? Fáilte romhat.");
  if (group == "Central Europe") return QStringLiteral("Zażółć gęślą jaźń, ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
  if (group == "Chinese Simplified") return QStringLiteral("你好，世界。中文字幕");
  if (group == "Chinese Traditional") return QStringLiteral("你好，世界。繁體中文字幕");
  if (group == "Cyrillic") return QStringLiteral("Съешь же ещё этих мягких французских булок");
  if (group == "Greek") return QStringLiteral("Καλημέρα κόσμε, τι κάνεις;");
  if (group == "Hebrew") return QStringLiteral("שלום עולם, מה שלומך?");
  if (group == "Japanese") return QStringLiteral("こんにちは世界、日本語の字幕です。\\N");
  if (group == "Korean") return QStringLiteral("안녕하세요 세계, 한국어 자막");
  if (group == "South Europe") return QStringLiteral("Ĉu vi parolas Esperanton? Ĝis revido.");
  if (group == "Thai") return QStringLiteral("สวัสดีชาวโลก ภาษาไทย");
  if (group == "Turkish") return QStringLiteral("Pijamalı hasta yağız şoföre çabucak güvendi");
  if (group == "Vietnamese") return QStringLiteral("Tiếng Việt có dấu, chữ ạ ỹ ở");
  return QStringLiteral("Größe, déjà vu, señor, garçon");
}

class CatalogueRoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CatalogueRoundTrip, EncodesAndDecodesItsGroupsText) {
  const CharsetEntry& e = charsetCatalogue()[GetParam()];
  const QString text = sampleFor(e);
  const auto bytes = encodeText(text, e.identifier);
  ASSERT_TRUE(bytes) << e.label;
  // Comparing against an empty array checks that encoding produced at least one byte.
  EXPECT_NE(*bytes, text.toUtf8().left(0)) << e.label;
  const auto back = decodeText(*bytes, e.identifier);
  ASSERT_TRUE(back) << e.label;
  EXPECT_EQ(*back, text) << e.label;
  // The name leads back to the same row.
  EXPECT_EQ(encodingForIanaName(QString::fromLatin1(e.ianaName)), e.identifier) << e.label;
  EXPECT_EQ(subtitles::ianaNameForEncoding(e.identifier), QString::fromLatin1(e.ianaName));
}

// The range ends at 60 exclusive, giving one instance per catalogue row. The name generator turns
// every non-alphanumeric character into '_' so test names stay valid. For example, a row at index
// 5 named "ISO-8859-8-I" would become "5_ISO_8859_8_I".
INSTANTIATE_TEST_SUITE_P(AllSixty, CatalogueRoundTrip, ::testing::Range<std::size_t>(0, 60),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = charsetCatalogue()[info.param].ianaName;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return std::to_string(info.param) + "_" + name;
                         });

TEST(CharsetCatalogue, HasSixtyRowsInSeventeenGroupsWithUniqueIdentifiers) {
  ASSERT_EQ(charsetCatalogue().size(), 60u);
  std::set<subtitles::EncodingId> ids;
  // The count starts at 1 for the first group, so sixteen later group starts give 17. This matches
  // the sixteen separator lines the preferences popup is expected to hold.
  int groups = 1;
  for (std::size_t i = 0; i < charsetCatalogue().size(); ++i) {
    ids.insert(charsetCatalogue()[i].identifier);
    if (subtitles::isGroupStart(i)) ++groups;
  }
  EXPECT_EQ(ids.size(), 60u);
  EXPECT_EQ(groups, 17);
  EXPECT_STREQ(charsetCatalogue().front().label, "Unicode (UTF-8)");
  EXPECT_EQ(charsetCatalogue().front().identifier, 134217984u);
  EXPECT_STREQ(charsetCatalogue().back().label, "Western Europe (Mac)");
  // The last row's identifier is 0, which is a real encoding and not an absence. The preferences
  // test stores fallback 0 when "Western Europe (Mac)" is chosen.
  EXPECT_EQ(charsetCatalogue().back().identifier, 0u);
}

// Lookup ignores case, and several names can lead to one identifier. For example, CP949 and UHC
// both give 1058, while EUC-KR keeps its own 2368.
TEST(CharsetCatalogue, UnderstandsTheUsualAliasesInAnyCase) {
  EXPECT_EQ(encodingForIanaName(u"utf-8"), 134217984u);
  EXPECT_EQ(encodingForIanaName(u"CP949"), 1058u);
  EXPECT_EQ(encodingForIanaName(u"UHC"), 1058u);
  EXPECT_EQ(encodingForIanaName(u"EUC-KR"), 2368u);
  EXPECT_EQ(encodingForIanaName(u"sjis"), 2561u);
  EXPECT_EQ(encodingForIanaName(u"CP932"), 1056u);
  EXPECT_EQ(encodingForIanaName(u"GBK"), 1057u);
  EXPECT_EQ(encodingForIanaName(u"gb2312"), 2352u);
  EXPECT_EQ(encodingForIanaName(u"TIS-620"), 1053u);
  EXPECT_EQ(encodingForIanaName(u"WINDOWS-1252"), 1280u);
  EXPECT_EQ(encodingForIanaName(u"x-mac-cyrillic"), 7u);
  EXPECT_EQ(encodingForIanaName(u"MAC-CENTRALEUROPE"), 29u);
  EXPECT_EQ(encodingForIanaName(u"Big5-HKSCS"), 2566u);
  EXPECT_EQ(encodingForIanaName(u"ISO-8859-8-I"), 520u);
  EXPECT_EQ(encodingForIanaName(u"US-ASCII"), 0x0600u);
  EXPECT_EQ(encodingForIanaName(u"UTF-7"), 0x04000100u);
  // An empty name and an unknown name both give kNoEncoding, and kNoEncoding maps back to an empty
  // name.
  EXPECT_EQ(encodingForIanaName(u""), kNoEncoding);
  EXPECT_EQ(encodingForIanaName(u"no-such-charset"), kNoEncoding);
  EXPECT_TRUE(subtitles::ianaNameForEncoding(kNoEncoding).isEmpty());
}

// Each case must return an empty optional instead of text with replacement characters, so callers
// can try another encoding.
TEST(CharsetCatalogue, DecodingIsStrict) {
  EXPECT_FALSE(decodeText("\xC3\x28", 134217984));          // broken UTF-8
  EXPECT_FALSE(decodeText("\xA1", 520));                    // unassigned in ISO-8859-8
  EXPECT_FALSE(decodeText("\xA5", 515));                    // unassigned in ISO-8859-3
  EXPECT_FALSE(decodeText("\xC2", 5));                      // unassigned in Mac OS Hebrew
  EXPECT_FALSE(decodeText("\xA4\x40\xFF", 2563));           // a broken Big5 pair
}

// 똠 cannot be encoded as 2368, but it can as 1058. value_or(QString()) lets the 2368 check pass
// whether that decode fails or just yields different text. Identifier 3 must read the 1058 bytes
// exactly as 1058 does.
TEST(CharsetCatalogue, WindowsNineFourNineHoldsWhatEucKrLacks) {
  const QString text = QStringLiteral("똠방각하");  // 똠 is a code page 949 extension
  EXPECT_FALSE(encodeText(text, 2368));
  const auto bytes = encodeText(text, 1058);
  ASSERT_TRUE(bytes);
  EXPECT_NE(decodeText(*bytes, 2368).value_or(QString()), text);
  EXPECT_EQ(decodeText(*bytes, 1058), text);
  EXPECT_EQ(decodeText(*bytes, 3), text);  // Mac Korean reads as 949
}

// Under both identifiers byte 0x5C must come back as a backslash, so the subtitle line break \N
// stays intact.
TEST(CharsetCatalogue, ShiftJisKeepsTheBackslash) {
  EXPECT_EQ(decodeText("a\\Nb", 2561), QStringLiteral("a\\Nb"));
  EXPECT_EQ(decodeText("a\\Nb", 1056), QStringLiteral("a\\Nb"));
}

TEST(CharsetCatalogue, WindowsTwelveFiftyEightComesOutComposed) {
  // "Tiê" + combining acute (0xEC) + "ng": ICU keeps the accent apart.
  const auto text = decodeText("Ti\xEA\xECng", 1288);
  ASSERT_TRUE(text);
  // A size of 5 confirms that ê and the combining accent became a single precomposed ế.
  EXPECT_EQ(*text, QStringLiteral("Tiếng"));
  EXPECT_EQ(text->size(), 5);
}

// A leading byte order mark is stripped for each of the three identifiers. The last case is eight
// bytes: a four-byte mark followed by 'o' padded to four bytes, which gives "o".
TEST(CharsetCatalogue, UnicodeByteOrderMarksAreDropped) {
  EXPECT_EQ(decodeText("\xEF\xBB\xBFok", 134217984), QStringLiteral("ok"));
  EXPECT_EQ(decodeText(QByteArray("\xFF\xFEo\0k\0", 6), 335544576), QStringLiteral("ok"));
  EXPECT_EQ(decodeText(QByteArray("\0\0\xFE\xFF\0\0\0o", 8), 402653440), QStringLiteral("o"));
}

// The Cantonese characters make the plain Big5 identifier 2563 fail, while 2566 round-trips them.
TEST(CharsetCatalogue, BigFiveHkscsHoldsHongKongCharacters) {
  const QString text = QStringLiteral("佢哋喺度㗎");
  const auto bytes = encodeText(text, 2566);
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(decodeText(*bytes, 2563));
  EXPECT_EQ(decodeText(*bytes, 2566), text);
}

// No private-use characters, and the 0x87 row of the 2008 edition.
TEST(CharsetCatalogue, BigFiveHkscsGivesRealCharactersForTheWholeTable) {
  const struct {
    QByteArray bytes;
    QString text;
  } rows[] = {
      {"\x87\x40", QStringLiteral("\u43F0")},
      {"\x87\xA4", QStringLiteral("\u9F97")},
      {"\x88\x40", QStringLiteral("\u31C0")},
      {"\x88\x62", QStringLiteral("\u00CA\u0304")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes.toHex().toStdString());
    EXPECT_EQ(decodeText(row.bytes, 2566).value_or("<none>"), row.text);
    EXPECT_EQ(encodeText(row.text, 2566).value_or("<none>"), row.bytes);
  }
}

// Each row's converter string must start with one of the three known prefixes.
TEST(CharsetCatalogue, EveryRowSaysHowItConverts) {
  for (const CharsetEntry& e : charsetCatalogue()) {
    const std::string_view conv(e.converter);
    EXPECT_TRUE(conv.starts_with("icu:") || conv.starts_with("iconv:") ||
                conv.starts_with("table:"))
        << e.label;
  }
}

}  // namespace
