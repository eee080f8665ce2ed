/*
 * Table-driven checks of the engine translation functions, which turn the player's stored option,
 * command, property, filter and pixel-format names into the names and values the current engine
 * takes. Each row runs under SCOPED_TRACE, so a failure names its row. The functions are called
 * with no shared state, so the tests can run in any order. The last test checks how one entry is
 * cut from a comma-separated filter chain while commas inside brackets stay with their entry.
 */
#include "engine/engine_translation.h"

#include <gtest/gtest.h>

#include "engine/core_controller_delegate.h"
#include "engine/mpv_calls.h"

namespace {

using engine::EngineSetting;

// One option may become zero, one or several settings, so the whole list is compared, and its
// order counts. Example: "vo" with "opengl-cb" gives libmpv alone, but in compatible mode gives
// gpu followed by gpu-sw. The cache rows pin the thresholds: 150 MiB is 153600 KiB, so 153600 only
// sets auto while 400000 also sets demuxer-max-bytes.
TEST(EngineTranslation, OptionsOfThePlayersListBecomeTodaysSettings) {
  struct Row {
    const char* name;
    const char* option;
    const char* value;
    // Only the "vo" rows set this flag; every other row passes false.
    bool compatible;
    // An empty list means the option is dropped. For example, a back buffer of 5000 KiB is under
    // the engine's own 50 MiB (51200 KiB), while 60000 KiB is over it and is kept.
    QList<EngineSetting> want;
  } rows[] = {
      {"render API output", "vo", "opengl-cb", false, {{"vo", "libmpv"}}},
      {"compatible output", "vo", "opengl-cb", true, {{"vo", "gpu"}, {"gpu-sw", "yes"}}},
      {"cache off", "cache", "no", false, {{"cache", "no"}}},
      // A cache smaller than the engine's own read-ahead (150 MiB) and back
      // buffer (50 MiB) leaves them alone; a larger one raises them.
      {"small cache", "cache", "2000", false, {{"cache", "auto"}}},
      {"cache at the default", "cache", "153600", false, {{"cache", "auto"}}},
      {"large cache",
       "cache",
       "400000",
       false,
       {{"cache", "auto"}, {"demuxer-max-bytes", "400000KiB"}}},
      {"small back buffer", "cache-backbuffer", "5000", false, {}},
      {"large back buffer",
       "cache-backbuffer",
       "60000",
       false,
       {{"demuxer-max-back-bytes", "60000KiB"}}},
      {"subtitle file", "sub-file", "/w/Subs/a,b.srt", false, {{"sub-files", "/w/Subs/a,b.srt"}}},
      {"audio file", "audio-file", "/m/dub.ac3", false, {{"audio-files", "/m/dub.ac3"}}},
      {"keep aspect", "keepaspect", "", false, {{"keepaspect", "yes"}}},
      {"no keep aspect", "no-keepaspect", "", false, {{"keepaspect", "no"}}},
      {"hardware decoder", "hwdec", "videotoolbox", false, {{"hwdec", "auto-safe"}}},
      {"aspect override", "video-aspect", "1.7778", false, {{"video-aspect-override", "1.7778"}}},
      // 0 is "the video's own shape", which today's engine calls -1.
      {"aspect none", "video-aspect", "0", false, {{"video-aspect-override", "-1"}}},
      {"bare switch", "pause", "", false, {{"pause", "yes"}}},
      {"unchanged", "sub-scale", "1.5", false, {{"sub-scale", "1.5"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(engine::translateOption(row.option, row.value, row.compatible), row.want);
  }
}

// Commands keep their arguments and change only a renamed profile. videoOutputName maps the
// engine's output name back to the player's, so libmpv becomes opengl-cb again and gpu stays gpu.
TEST(EngineTranslation, CommandsPropertiesAndFilters) {
  EXPECT_EQ(engine::translateCommand({"apply-profile", "opengl-hq"}),
            (QStringList{"apply-profile", "gpu-hq"}));
  EXPECT_EQ(engine::translateCommand({"loadfile", "/a.mkv"}), (QStringList{"loadfile", "/a.mkv"}));
  EXPECT_EQ(engine::translatePropertyName("video-aspect"), "video-aspect-override");
  EXPECT_EQ(engine::translatePropertyName("cache"), "cache-buffering-state");
  EXPECT_EQ(engine::translatePropertyName("time-pos"), "time-pos");
  // The rewrite of 0 to -1 applies only to video-aspect: volume 0 stays 0, and any other aspect
  // value passes through unchanged.
  EXPECT_EQ(engine::translatePropertyValue("video-aspect", 0), -1);
  EXPECT_EQ(engine::translatePropertyValue("video-aspect", 1.5), 1.5);
  EXPECT_EQ(engine::translatePropertyValue("volume", 0), 0);
  EXPECT_EQ(engine::translateVideoFilter("flip"), "vflip");
  EXPECT_EQ(engine::translateVideoFilter("mirror"), "hflip");
  EXPECT_EQ(engine::videoOutputName("libmpv"), "opengl-cb");
  EXPECT_EQ(engine::videoOutputName("gpu"), "gpu");
}

// The ten equalizer values become one lavfi equalizer per band, with centres from 31.25 Hz
// doubling up to 16000 Hz and g taken from the value at the same position. A non-zero balance adds
// a stereotools stage with three decimals, joined by a comma. Nine values, a non-number or another
// filter pass through as they are.
TEST(EngineTranslation, AudioFiltersBecomeTodaysChain) {
  const QString tenBands =
      "lavfi=[equalizer=f=31.25:t=o:w=1:g=0,equalizer=f=62.5:t=o:w=1:g=0,"
      "equalizer=f=125:t=o:w=1:g=3,equalizer=f=250:t=o:w=1:g=5,equalizer=f=500:t=o:w=1:g=0,"
      "equalizer=f=1000:t=o:w=1:g=0,equalizer=f=2000:t=o:w=1:g=0,"
      "equalizer=f=4000:t=o:w=1:g=-2,equalizer=f=8000:t=o:w=1:g=0,"
      "equalizer=f=16000:t=o:w=1:g=0]";
  struct Row {
    const char* name;
    const char* af;
    // Zero adds no balance stage, so an empty filter with zero balance gives an empty chain.
    double balance;
    QString want;
  } rows[] = {
      {"ten bands", "equalizer=0:0:3:5:0:0:0:-2:0:0", 0, tenBands},
      {"ten bands and balance", "equalizer=0:0:3:5:0:0:0:-2:0:0", 0.25,
       tenBands + ",lavfi=[stereotools=balance_out=0.250]"},
      {"balance alone", "", -1, "lavfi=[stereotools=balance_out=-1.000]"},
      {"nothing", "", 0, ""},
      // Not the ten-band form: passed on as it is.
      {"nine bands", "equalizer=0:0:3:5:0:0:0:-2:0", 0, "equalizer=0:0:3:5:0:0:0:-2:0"},
      {"not numbers", "equalizer=a:0:3:5:0:0:0:-2:0:0", 0, "equalizer=a:0:3:5:0:0:0:-2:0:0"},
      {"another filter", "volume=2", 0, "volume=2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(engine::audioFilterChain(row.af, row.balance), row.want);
  }
  // The "af" option goes through the same expansion and comes out as a single af setting.
  EXPECT_EQ(engine::translateOption("af", "equalizer=0:0:3:5:0:0:0:-2:0:0", false),
            (QList<EngineSetting>{{"af", tenBands}}));
  // Only -1 means "no loop point"; other values, negatives included, are printed with six
  // decimals.
  EXPECT_EQ(engine::abLoopPointText(-1), "no");
  EXPECT_EQ(engine::abLoopPointText(20.1), "20.100000");
  EXPECT_EQ(engine::abLoopPointText(-0.5), "-0.500000");
}

// Each row checks both directions: the name gives the code, and that code gives the byte count.
// Changing a code in the table therefore fails both checks for that row.
TEST(EngineTranslation, PixelFormatsAndTheirBytes) {
  struct Row {
    const char* name;
    std::uint32_t code;
    std::uint64_t bytes;
  } rows[] = {
      {"rgb24", 24, 3},           {"uyvy422", 0x32767579, 2},
      {"yuyv422", 0x79757673, 2}, {"yuv420p", 0x79757634, 4},  // "yuv4"
      {"nv12", 0x6E763132, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(engine::pixelFormatCode(row.name), row.code);
    EXPECT_EQ(engine::bytesPerPixel(row.code), row.bytes);
  }
}

// chainWithoutFilter removes the first entry that starts with the prefix and rejoins the rest with
// commas. It returns nullopt when nothing matches and an empty string when the only entry goes, so
// a caller can tell "no change" from "now empty". A comma inside [] belongs to its entry, so
// "lavfi=[scale=1:1,hflip],vflip" loses only vflip.
TEST(VideoFilterChain, RemovingAnEntryKeepsTheOthersInOrder) {
  struct Row {
    const char* name;
    const char* chain;
    const char* prefix;
    std::optional<QString> want;
  } rows[] = {
      {"only entry", "vflip", "vflip", QString("")},
      {"last entry", "hflip,vflip", "vflip", QString("hflip")},
      {"first entry", "vflip,hflip", "vflip", QString("hflip")},
      {"middle entry", "a,vflip,b", "vflip", QString("a,b")},
      {"first match only", "vflip,vflip", "vflip", QString("vflip")},
      {"prefix match", "lavfi=[eq],hflip", "lavfi", QString("hflip")},
      {"commas inside brackets stay", "lavfi=[scale=1:1,hflip],vflip", "vflip",
       QString("lavfi=[scale=1:1,hflip]")},
      {"trailing comma dropped", "vflip,hflip,", "vflip", QString("hflip")},
      {"no match leaves it", "hflip", "vflip", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(engine::chainWithoutFilter(row.chain, row.prefix), row.want);
  }
}

}  // namespace
