/*
 * Checks the option list that ParameterManager builds: the defaults give a fixed list of
 * name=value lines, and each setter adds, drops or rewrites lines at fixed places in it. Lists are
 * compared as text through asText. OptionListEdgeCases gives each row a fresh manager, applies the
 * row's change, and checks its lines as an ordered subsequence and its names as absent. Other
 * tests cover that a second build gives the same list, how colours are packed, what reset()
 * forgets, and how addOption meets the kept list.
 */
#include "parameters/parameter_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using parameters::MpvOption;
using parameters::ParameterManager;

// Turns each option into its text form (name=value, or the bare name when it has no value) so that
// lists compare as QStringList.
QStringList asText(const QList<MpvOption>& options) {
  QStringList lines;
  for (const auto& o : options) lines << o.toText();
  return lines;
}

// The list for two processors with no setter called. It holds two sub-auto lines: the first from
// the subtitle name rule (fuzzy for the default rule 1), the second dropped when code-page
// guessing is off, as the rows below show.
const QStringList kDefaultList = {
    "msg-level=all=no",
    "framedrop=vo",
    "index=default",
    "cache=2000",
    "cache-backbuffer=5000",
    "osd-level=0",
    "sub-auto=fuzzy",
    "vo=opengl-cb",
    "slang=en,eng,ch,chs,cht,ja,jpn",
    "sub-pos=100",
    "sub-scale=1.5",
    "sub-color=1.0/1.0/1.0",
    "sub-border-color=0.0/0.0/0.0",
    "vd-lavc-threads=2",
    "sub-auto=no",
    "volume=100.0",
    "audio-channels=stereo",
};

TEST(ParameterManager, DefaultsGiveTheBaseListInOrder) {
  ParameterManager pm(2);
  EXPECT_EQ(asText(pm.mpvOptionArray()), kDefaultList);
  ASSERT_TRUE(pm.mpvOptions());
  // The manager also keeps the built list, and mpvOptions() returns the same lines.
  EXPECT_EQ(asText(*pm.mpvOptions()), kDefaultList);
}

// Each row changes the defaults and names lines that must appear, in this
// order, and lines (or option names) that must be gone.
struct Row {
  const char* name;
  int processors;
  std::function<void(ParameterManager&)> change;
  QStringList present;  // in list order
  // Matches a whole line or a line that starts with the name and "=", so "start" rules out any
  // start time.
  QStringList absent;
};

TEST(ParameterManager, OptionListEdgeCases) {
  // A nonzero cache is held between 2000 and 10000 (1 becomes 2000, 20000 becomes 10000), while 0
  // turns the cache off and drops the backbuffer. Start times of 0 or below give no start line;
  // 3725.5 s prints as 01:02:05.50 between slang and sub-pos.
  const std::vector<Row> rows = {
      {"no cache",
       2,
       [](auto& p) { p.setCache(0); },
       {"index=default", "cache=no", "osd-level=0"},
       {"cache=2000", "cache-backbuffer=5000"}},
      {"tiny cache rises to 2000", 2, [](auto& p) { p.setCache(1); }, {"cache=2000"}, {}},
      {"huge cache falls to 10000", 2, [](auto& p) { p.setCache(20000); }, {"cache=10000"}, {}},
      {"cache at the upper bound stays",
       2,
       [](auto& p) { p.setCache(10000); },
       {"cache=10000"},
       {}},
      {"start time 0 gives no start", 2, [](auto& p) { p.setStartTime(0); }, {}, {"start"}},
      {"start time -1 gives no start", 2, [](auto& p) { p.setStartTime(-1); }, {}, {"start"}},
      {"start time with hours",
       2,
       [](auto& p) { p.setStartTime(3725.5f); },
       {"slang=en,eng,ch,chs,cht,ja,jpn", "start=01:02:05.50", "sub-pos=100"},
       {}},
      {"hundredths truncated, never rounded",
       2,
       [](auto& p) { p.setStartTime(std::nextafter(59.99f, 0.0f)); },
       {"start=00:00:59.98"},
       {}},
      {"sub-pos truncated", 2, [](auto& p) { p.setSubPos(95.7f); }, {"sub-pos=95"}, {}},
      {"both pass-throughs",
       2,
       [](auto& p) {
         // Each pass-through adds its name to one audio-spdif line and drops the volume line; with
         // both on, the stereo down-mix line goes too.
         p.setDtsPass(true);
         p.setAc3Pass(true);
       },
       {"sub-auto=no", "audio-spdif=dts,ac3"},
       {"volume=100.0", "audio-channels=stereo"}},
      {"ac3 alone", 2, [](auto& p) { p.setAc3Pass(true); }, {"audio-spdif=ac3"}, {"volume=100.0"}},
      {"dts alone", 2, [](auto& p) { p.setDtsPass(true); }, {"audio-spdif=dts"}, {"volume=100.0"}},
      {"no stereo down-mix",
       2,
       [](auto& p) { p.setMixToStereo(0); },
       {"volume=100.0"},
       {"audio-channels=stereo"}},
      {"name rule 3 drops the first sub-auto",
       2,
       [](auto& p) { p.setSubNameRule(3); },
       {"osd-level=0", "vo=opengl-cb", "sub-auto=no"},
       {"sub-auto=fuzzy"}},
      {"name rule 0", 2, [](auto& p) { p.setSubNameRule(0); }, {"sub-auto=exact"}, {}},
      {"name rule 2", 2, [](auto& p) { p.setSubNameRule(2); }, {"sub-auto=all"}, {}},
      {"no guessing leaves the rule's sub-auto alone",
       2,
       [](auto& p) { p.setGuessSubCP(false); },
       {"sub-auto=fuzzy"},
       {"sub-auto=no"}},
      {"16 processors give 4 threads", 16, [](auto&) {}, {"vd-lavc-threads=4"}, {}},
      {"1 processor gives 1 thread", 1, [](auto&) {}, {"vd-lavc-threads=1"}, {}},
      {"debug", 2, [](auto& p) { p.setDebug(true); }, {"msg-level=all=debug"}, {}},
      {"force index", 2, [](auto& p) { p.setForceIndex(true); }, {"index=recreate"}, {}},
      {"font and code page",
       2,
       [](auto& p) {
         p.setSubFont(QString("Noto Sans CJK SC"));
         p.setSubCP(QString("GBK"));
       },
       {"sub-border-color=0.0/0.0/0.0", "sub-font=Noto Sans CJK SC", "sub-codepage=GBK",
        "vd-lavc-threads=2"},
       {}},
      {"empty font and code page are left out",
       2,
       [](auto& p) {
         p.setSubFont(QString(""));
         p.setSubCP(QString(""));
       },
       {},
       {"sub-font=", "sub-codepage="}},
      {"subtitle files in order after the second sub-auto",
       2,
       [](auto& p) {
         // Each file gets its own sub-file line, and a comma inside a path is kept as it is.
         p.setTextSubs(QStringList{"/w/Subs/a.srt", "/w/Subs/b,c.ass"});
       },
       {"sub-auto=no", "sub-file=/w/Subs/a.srt", "sub-file=/w/Subs/b,c.ass", "volume=100.0"},
       {}},
      {"pause has no value",
       2,
       [](auto& p) { p.setPauseAtStart(true); },
       {"audio-channels=stereo", "pause"},
       {}},
      {"hidden subtitles and external audio last",
       2,
       [](auto& p) {
         p.setNoDispSub(true);
         p.setAudioFilePath(QString("/m/dub.ac3"));
       },
       {"audio-channels=stereo", "sid=no", "audio-file=/m/dub.ac3"},
       {}},
      {"scale and volume with one decimal",
       2,
       [](auto& p) {
         // Scale and volume keep one decimal, so 2.25 prints as 2.2.
         p.setSubScale(2.25f);
         p.setVolume(37.5f);
       },
       {"sub-scale=2.2", "volume=37.5"},
       {}},
      {"opaque red",
       2,
       [](auto& p) {
         p.setSubFontColor({1, 0, 0, 1});
       },
       {"sub-color=1.0/0.0/0.0"},
       {}},
      {"half-transparent white ignores transparency",
       2,
       [](auto& p) {
         // The colour line holds only red, green and blue, so an alpha of 0.5 does not show.
         p.setSubFontColor({1, 1, 1, 0.5});
       },
       {"sub-color=1.0/1.0/1.0"},
       {}},
      {"mid grey border",
       2,
       [](auto& p) {
         p.setSubFontBorderColor({0.5, 0.5, 0.5, 1});
       },
       {"sub-border-color=0.5/0.5/0.5"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ParameterManager pm(row.processors);
    row.change(pm);
    const QStringList got = asText(pm.mpvOptionArray());
    // `at` moves only past lines that were found, so one missing line is reported once and the
    // rest are still checked for order.
    qsizetype at = -1;
    for (const QString& line : row.present) {
      const qsizetype found = got.indexOf(line, at + 1);
      EXPECT_GE(found, 0) << line.toStdString() << " missing or out of order in\n"
                          << got.join('\n').toStdString();
      if (found >= 0) at = found;
    }
    for (const QString& line : row.absent) {
      for (const QString& g : got) {
        EXPECT_FALSE(g == line || g.startsWith(line + "=")) << line.toStdString();
      }
    }
  }
}

TEST(ParameterManager, SecondCallGivesTheSameListAndKeepsTheClampedCache) {
  ParameterManager pm(2);
  pm.setCache(20000);
  const auto first = pm.mpvOptionArray();
  // After building, cache() reads the clamped 10000 rather than the 20000 that was set, and a
  // second build gives the same lines.
  EXPECT_EQ(pm.cache(), 10000u);
  EXPECT_EQ(pm.mpvOptionArray(), first);
}

TEST(ParameterManager, ColourSettersStorePackedValues) {
  ParameterManager pm;
  // The numbers fit bytes for red, green and blue, then 255 times one minus alpha, truncated:
  // alpha 1 gives 00, 0.5 gives 7F, and 0.85 gives 0x26, which is 38.
  EXPECT_EQ(pm.frontColor(), 0xFFFFFF00u);
  EXPECT_EQ(pm.borderColor(), 0x0000000Fu);
  pm.setSubFontColor({1, 0, 0, 1});
  EXPECT_EQ(pm.frontColor(), 0xFF000000u);
  pm.setSubFontColor({1, 1, 1, 0.5});
  EXPECT_EQ(pm.frontColor(), 0xFFFFFF7Fu);
  pm.setSubFontBorderColor(platform::Color::white(0.0, 0.85));
  EXPECT_EQ(pm.borderColor(), 0x00000026u);
}

TEST(ParameterManager, ResetForgetsOnlyThePerFileFields) {
  ParameterManager pm;
  pm.setTextSubs(QStringList{"/a.srt"});
  pm.setAudioFilePath(QString("/a.ac3"));
  pm.setSubCP(QString("GBK"));
  pm.setStartTime(12);
  pm.reset();
  // reset() clears the subtitle files and the external audio, but keeps the code page and the
  // start time.
  EXPECT_FALSE(pm.textSubs());
  EXPECT_FALSE(pm.audioFilePath());
  EXPECT_EQ(pm.subCP(), QString("GBK"));
  EXPECT_EQ(pm.startTime(), 12.0f);
}

TEST(ParameterManager, AddOptionAppendsToTheKeptList) {
  ParameterManager pm(2);
  pm.addOption("wid", QString("12345"));
  ASSERT_TRUE(pm.mpvOptions());
  // Before any build, the kept list holds only the option that was added.
  EXPECT_EQ(pm.mpvOptions()->size(), 1);
  pm.mpvOptionArray();
  // The build replaced the kept list with the defaults, which dropped wid; addOption then appends
  // to that list, and an option without a value prints as its bare name.
  pm.addOption("gpu-sw", std::nullopt);
  EXPECT_EQ(pm.mpvOptions()->size(), kDefaultList.size() + 1);
  EXPECT_EQ(pm.mpvOptions()->last().toText(), "gpu-sw");
}

}  // namespace
