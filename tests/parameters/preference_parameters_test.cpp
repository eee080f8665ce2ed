/*
 * Checks the functions that turn stored preferences into player parameters.
 * fillParametersFromPreferences copies preference values into a ParameterManager and uses an
 * OpeningContext for the fields that depend on how a file is opened. boundedThreadCount clamps the
 * stored thread count, and cacheSizeForMedia picks a cache size from the media's address and, for
 * local files, from their size. Each test starts from a fresh store with every default registered
 * and sets only the keys it needs.
 */
#include "parameters/preference_parameters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "parameters/preference_catalogue.h"

namespace {

using parameters::OpeningContext;
using parameters::ParameterManager;
using platform::Preferences;

class PreferenceParametersTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  Preferences prefs_{dir_.path() + "/Solvimedia.conf"};
  void SetUp() override { parameters::registerAllDefaults(prefs_); }

  // Creates or resizes a file in the fixture folder. The same name is reused across rows, and each
  // call sets the new size.
  QString fileOfSize(const QString& name, qint64 size) {
    const QString path = dir_.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_TRUE(f.resize(size));  // sparse: no disk space used
    return path;
  }
};

TEST_F(PreferenceParametersTest, FillsEveryPreferenceDrivenField) {
  prefs_.setValue("SubScale", 1.25);
  prefs_.setColor("SubFontColor", {1, 1, 0, 1});
  prefs_.setColor("SubFontBorderColor", {0, 0, 1, 0.5});
  prefs_.setValue("SubFontPath", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  prefs_.setValue("ForceIndex", true);
  prefs_.setValue("SubFileNameRule", 2);
  prefs_.setValue("DTSPassThrough", true);
  prefs_.setValue("MixToSterMode", 0);
  prefs_.setValue("DeIntMethod", 3);
  prefs_.setValue("SubAlign", 4);
  prefs_.setValue("PlayWhenOpened", false);
  prefs_.setValue("NoDispSub", true);

  ParameterManager pm;
  // An empty context behaves like the row below for a user opening on analog output.
  parameters::fillParametersFromPreferences(pm, prefs_, {});
  EXPECT_FLOAT_EQ(pm.subScale(), 1.25f);
  EXPECT_EQ(pm.frontColor(), 0xFFFF0000u);
  EXPECT_EQ(pm.borderColor(), 0x0000FF7Fu);
  // Only the file's base name, without folder or extension, becomes the font name.
  EXPECT_EQ(pm.subFont(), QString("NotoSansCJK-Regular"));
  EXPECT_TRUE(pm.forceIndex());
  EXPECT_EQ(pm.subNameRule(), 2);
  EXPECT_TRUE(pm.dtsPass());
  EXPECT_FALSE(pm.ac3Pass());
  EXPECT_EQ(pm.mixToStereo(), 0u);
  EXPECT_EQ(pm.deinterlace(), 3u);
  EXPECT_EQ(pm.subAlign(), 4u);
  // PlayWhenOpened off becomes pause at start.
  EXPECT_TRUE(pm.pauseAtStart());
  EXPECT_TRUE(pm.noDispSub());
}

TEST_F(PreferenceParametersTest, PauseAtStartAndPassThroughFollowTheContext) {
  prefs_.setValue("PlayWhenOpened", false);
  prefs_.setValue("AutoDetectSPDIF", true);
  prefs_.setValue("DTSPassThrough", false);
  struct Row {
    const char* name;
    OpeningContext context;
    bool pause;
    bool pass;
  } rows[] = {
      {"user opening, analog output", {false, 0}, true, false},
      {"next episode opened automatically", {false, 1}, false, false},
      {"digital output", {true, 0}, true, true},
  };
  // The first context field marks digital output: with AutoDetectSPDIF on, it turns on both
  // pass-throughs even though DTSPassThrough is off. A nonzero second field, for an automatic
  // next-episode opening, plays at once despite PlayWhenOpened.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ParameterManager pm;
    parameters::fillParametersFromPreferences(pm, prefs_, row.context);
    EXPECT_EQ(pm.pauseAtStart(), row.pause);
    EXPECT_EQ(pm.dtsPass(), row.pass);
    EXPECT_EQ(pm.ac3Pass(), row.pass);
  }
}

TEST_F(PreferenceParametersTest, UnreadableColourKeepsTheCurrentColour) {
  prefs_.setValue("SubFontColor", "garbage");
  ParameterManager pm;
  parameters::fillParametersFromPreferences(pm, prefs_, {});
  // Text that is no colour leaves the constructor's opaque white in place.
  EXPECT_EQ(pm.frontColor(), 0xFFFFFF00u);
}

TEST_F(PreferenceParametersTest, ThreadCountStaysWithinOneToEight) {
  struct Row {
    const char* stored;
    std::uint32_t want;
  } rows[] = {{"0", 1}, {"1", 1}, {"5", 5}, {"8", 8}, {"64", 8}, {"-3", 8}, {"junk", 1}};
  // Stored values are clamped to 1..8. 0 and text that is no number give 1, 64 gives 8, and -3
  // gives 8 rather than 1.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    prefs_.setValue("NumberOfThreads", QString(row.stored));
    EXPECT_EQ(parameters::boundedThreadCount(prefs_), row.want);
  }
}

TEST_F(PreferenceParametersTest, CacheSizeForLocalFilesFollowsTheirSize) {
  struct Row {
    const char* name;
    qint64 size;
    std::uint32_t want;
  } rows[] = {
      {"empty file gets the minimum", 0, 5000},
      {"small file gets the minimum", 100'000'000, 5000},
      // 4 GB * 20 / 6,000,000 = 13,333 KB (about 20 s of a 100-minute film)
      {"4 GB film", 4'000'000'000, 13333},
      {"exactly at the minimum", 1'500'000'000, 5000},
  };
  // The size in bytes times CacheSizeLocalTime (20), divided by 6,000,000, is raised to
  // CacheSizeLocalMinLimit (5000). So 100 MB gives 333 and then 5000, and 1.5 GB gives exactly
  // 5000.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = fileOfSize("film.mkv", row.size);
    EXPECT_EQ(parameters::cacheSizeForMedia(QUrl::fromLocalFile(path), prefs_), row.want);
  }
  // A file that cannot be found gets the minimum.
  EXPECT_EQ(
      parameters::cacheSizeForMedia(QUrl::fromLocalFile(dir_.path() + "/missing.mkv"), prefs_),
      5000u);
}

TEST_F(PreferenceParametersTest, CacheSizeForNetworkMedia) {
  prefs_.setValue("CacheSize", 7777);
  // Non-file addresses use CacheSize unchanged, whatever their scheme.
  EXPECT_EQ(parameters::cacheSizeForMedia(QUrl("https://example.invalid/a.mp4"), prefs_), 7777u);
  EXPECT_EQ(parameters::cacheSizeForMedia(QUrl("rtmp://example.invalid/live"), prefs_), 7777u);
}

TEST_F(PreferenceParametersTest, CacheSizeArithmeticIsUnsigned64BitAndCutTo32) {
  // 1 PB sparse files are not possible everywhere; the formula is checked
  // through a large CacheSizeLocalTime instead: 3 GB * 2,000,000 / 6,000,000
  // = 1,000,000,000 KB fits; * 20,000,000 overflows 32 bits and is cut.
  const QString path = fileOfSize("big.mkv", 3'000'000'000);
  prefs_.setValue("CacheSizeLocalTime", 2'000'000);
  EXPECT_EQ(parameters::cacheSizeForMedia(QUrl::fromLocalFile(path), prefs_), 1'000'000'000u);
  prefs_.setValue("CacheSizeLocalTime", 20'000'000);
  // 10,000,000,000 cut to 32 bits is 1,410,065,408.
  EXPECT_EQ(parameters::cacheSizeForMedia(QUrl::fromLocalFile(path), prefs_),
            static_cast<std::uint32_t>(10'000'000'000ull));
}

}  // namespace
