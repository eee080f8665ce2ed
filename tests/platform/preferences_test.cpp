/*
 * Tests the preferences store, which reads values in three layers: argument values override stored
 * user values, and user values override registered defaults. A key found in no layer reads as the
 * zero value of the requested type. Only user values reach the configuration file, whether written
 * by synchronize() or left behind when an instance is destroyed. Text values are converted to the
 * requested type when read, and a failed write is reported without losing the in-memory value.
 */
#include "platform/preferences.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/temp_home.h"

namespace {

using platform::Color;
using platform::Preferences;

// Each test gets its own temporary folder. file() names the configuration path inside it, and
// fileText() returns what was actually written there.
class PreferencesTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QString file() const { return dir_.path() + "/Solvimedia.conf"; }
  QString fileText() const {
    QFile f(file());
    // If the file cannot be opened, this returns a null string, so a contains() check on it is
    // false.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

TEST_F(PreferencesTest, UnknownKeysReadAsTheZeroOfTheirType) {
  Preferences prefs(file());
  EXPECT_FALSE(prefs.boolForKey("Nope"));
  EXPECT_EQ(prefs.integerForKey("Nope"), 0);
  EXPECT_EQ(prefs.unsignedForKey("Nope"), 0u);
  EXPECT_EQ(prefs.floatForKey("Nope"), 0.0f);
  EXPECT_EQ(prefs.doubleForKey("Nope"), 0.0);
  // The result must be a null string, which is stricter than an empty one.
  EXPECT_TRUE(prefs.stringForKey("Nope").isNull());
  EXPECT_TRUE(prefs.stringListForKey("Nope").isEmpty());
  EXPECT_TRUE(prefs.dictionaryForKey("Nope").isEmpty());
  EXPECT_TRUE(prefs.numberListForKey("Nope").isEmpty());
  // A missing colour reads as an empty result, not as some default colour.
  EXPECT_FALSE(prefs.colorForKey("Nope"));
  EXPECT_FALSE(prefs.object("Nope").isValid());
}

TEST_F(PreferencesTest, UserValueWinsOverDefaultAndRemovalBringsItBack) {
  Preferences prefs(file());
  prefs.registerDefaults({{"SubScale", 1.0}, {"AutoPlayNext", true}});
  EXPECT_DOUBLE_EQ(prefs.doubleForKey("SubScale"), 1.0);
  prefs.setValue("SubScale", 1.5);
  prefs.setValue("AutoPlayNext", false);
  EXPECT_DOUBLE_EQ(prefs.doubleForKey("SubScale"), 1.5);
  EXPECT_FALSE(prefs.boolForKey("AutoPlayNext"));
  // Removing deletes only the user value, so the registered default shows through again.
  prefs.removeObject("SubScale");
  prefs.removeObject("AutoPlayNext");
  EXPECT_DOUBLE_EQ(prefs.doubleForKey("SubScale"), 1.0);
  EXPECT_TRUE(prefs.boolForKey("AutoPlayNext"));
  EXPECT_FALSE(prefs.hasUserValue("SubScale"));
}

TEST_F(PreferencesTest, ArgumentDomainWinsOverBothAndIsNeverWritten) {
  Preferences prefs(file());
  prefs.registerDefaults({{"AutoPlayNext", true}, {"CacheSize", 1000}});
  prefs.setValue("CacheSize", 2000);
  // Argument values are plain text and are converted when read. "url" exists in no other layer.
  prefs.setArgumentDomain({{"AutoPlayNext", "NO"}, {"CacheSize", "4096"}, {"url", "http://x/"}});
  EXPECT_FALSE(prefs.boolForKey("AutoPlayNext"));
  EXPECT_EQ(prefs.integerForKey("CacheSize"), 4096);
  EXPECT_EQ(prefs.stringForKey("url"), "http://x/");
  // A successful synchronize writes user values only, so neither the argument-only key nor the
  // argument value 4096 may appear in the file.
  ASSERT_TRUE(prefs.synchronize());
  EXPECT_FALSE(fileText().contains("url"));
  EXPECT_FALSE(fileText().contains("4096"));
  // With the argument layer cleared, the user value 2000 wins again over the default 1000.
  prefs.setArgumentDomain({});
  EXPECT_EQ(prefs.integerForKey("CacheSize"), 2000);
}

TEST_F(PreferencesTest, UserValuesPersistAcrossInstancesButDefaultsDoNot) {
  {
    // No synchronize call is made here: the values must reach the file by the time this instance
    // leaves its scope.
    Preferences prefs(file());
    prefs.registerDefaults({{"SubFileNameRule", 1}});
    prefs.setValue("LastVolume", 42.5);
    prefs.setValue("SubFontPath", QString::fromUtf8("/usr/share/fonts/字体.ttf"));
    prefs.setValue("FontFallbackList", QStringList{"/a.ttf", "/b c.ttf"});
    prefs.setValue("Equalizer", QVariantList{0.0, 3.5, -12.0});
    prefs.setValue("Tuner", QVariantMap{{"Brightness", 0.25}, {"Name", "x"}});
    prefs.setColor("SubFontBorderColor", Color::white(0.0, 0.85));
  }
  // Defaults live only in memory, so the file never names this key.
  EXPECT_FALSE(fileText().contains("SubFileNameRule"));
  Preferences again(file());
  EXPECT_DOUBLE_EQ(again.doubleForKey("LastVolume"), 42.5);
  EXPECT_EQ(again.stringForKey("SubFontPath"), QString::fromUtf8("/usr/share/fonts/字体.ttf"));
  EXPECT_EQ(again.stringListForKey("FontFallbackList"), (QStringList{"/a.ttf", "/b c.ttf"}));
  EXPECT_EQ(again.numberListForKey("Equalizer"), (QList<double>{0.0, 3.5, -12.0}));
  EXPECT_DOUBLE_EQ(again.dictionaryForKey("Tuner").value("Brightness").toDouble(), 0.25);
  // The second instance registered no defaults, so the unpersisted key reads as 0.
  EXPECT_EQ(again.integerForKey("SubFileNameRule"), 0);
  const auto border = again.colorForKey("SubFontBorderColor");
  ASSERT_TRUE(border);
  // Stored losslessly: the packed transparency is that of 0.85 itself.
  EXPECT_EQ(border->hexValue() & 0xFF, Color::white(0.0, 0.85).hexValue() & 0xFF);
  EXPECT_EQ(*border, Color::white(0.0, 0.85));
}

// A list with a single element is the case where a stored list could look like a plain value in a
// text file. Both list kinds must still read back as lists.
TEST_F(PreferencesTest, OneElementListsSurviveTheIniFile) {
  {
    Preferences prefs(file());
    prefs.setValue("FontFallbackList", QStringList{"/only.ttf"});
    prefs.setValue("Equalizer", QVariantList{6.0});
  }
  Preferences again(file());
  EXPECT_EQ(again.stringListForKey("FontFallbackList"), QStringList{"/only.ttf"});
  EXPECT_EQ(again.numberListForKey("Equalizer"), QList<double>{6.0});
}

// Each row feeds one text through the argument layer and checks all three conversions. "2.75"
// reads as the integer 2 and the double 2.75. "junk" and the empty text read as zero everywhere.
TEST_F(PreferencesTest, TextValuesConvertToTheAskedType) {
  Preferences prefs(file());
  struct Row {
    const char* text;
    bool asBool;
    qint64 asInteger;
    double asDouble;
  } rows[] = {
      {"YES", true, 1, 1.0},    {"NO", false, 0, 0.0},   {"true", true, 1, 1.0},
      {"false", false, 0, 0.0}, {"0", false, 0, 0.0},    {"12", true, 12, 12.0},
      {"-3", true, -3, -3.0},   {"2.75", true, 2, 2.75}, {"junk", false, 0, 0.0},
      {"", false, 0, 0.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    prefs.setArgumentDomain({{"K", QString(row.text)}});
    EXPECT_EQ(prefs.boolForKey("K"), row.asBool);
    EXPECT_EQ(prefs.integerForKey("K"), row.asInteger);
    EXPECT_DOUBLE_EQ(prefs.doubleForKey("K"), row.asDouble);
  }
  // "-1" read as unsigned gives the all-ones value, and the unsigned maximum, which lies beyond
  // the signed range, still parses exactly.
  prefs.setArgumentDomain({{"K", "-1"}});
  EXPECT_EQ(prefs.unsignedForKey("K"), static_cast<quint64>(-1));
  prefs.setArgumentDomain({{"K", "18446744073709551615"}});
  EXPECT_EQ(prefs.unsignedForKey("K"), 18446744073709551615ull);
}

// By these expectations the low byte of hexValue() is 00 for a fully opaque colour. A user value
// that is text which cannot be parsed gives an empty colour instead of falling back to the
// default.
TEST_F(PreferencesTest, RegisteredColoursAndTextColoursBothRead) {
  Preferences prefs(file());
  prefs.registerDefaults({{"OSDFrontColor", QVariant::fromValue(Color::white(1.0))}});
  EXPECT_EQ(prefs.colorForKey("OSDFrontColor")->hexValue(), 0xFFFFFF00u);
  prefs.setValue("OSDFrontColor", QVariant::fromValue(Color{1, 0, 0, 1}));
  EXPECT_EQ(prefs.colorForKey("OSDFrontColor")->hexValue(), 0xFF000000u);
  prefs.setValue("OSDFrontColor", "not a colour");
  EXPECT_FALSE(prefs.colorForKey("OSDFrontColor"));
}

TEST_F(PreferencesTest, UnwritableFileIsReported) {
  // A folder under /proc cannot be created, so the write must fail.
  Preferences prefs("/proc/solvimedia-cannot-write/Solvimedia.conf");
  prefs.setValue("X", 1);
  EXPECT_FALSE(prefs.synchronize());
  EXPECT_EQ(prefs.integerForKey("X"), 1);  // the value is kept for this run
}

// The standard instance takes its file path from the XDG configuration folder that TempHome
// provides.
TEST(StandardPreferences, LiveInTheXdgConfigFolder) {
  testsupport::TempHome home;
  EXPECT_EQ(Preferences::standard().filePath(), home.configHome() + "/Solvimedia/Solvimedia.conf");
}

}  // namespace
