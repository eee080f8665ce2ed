// solvimedia --print-engine-options, run as a user would, against the
// preference file in a temporary XDG_CONFIG_HOME.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <thread>

#include "app/solvimedia_process.h"
#include "platform/preferences.h"

namespace {

// Fixture for running the binary against a throwaway home: each test gets a fresh temporary
// directory that serves as HOME and as the base of the XDG config, state and data folders, so only
// preferences under it are read or written.
class PrintEngineOptions : public ::testing::Test {
 protected:
  QTemporaryDir home_;
  // The lambda reads home_, which is declared above env_ and so is constructed first; moving env_
  // above home_ would build these paths from a directory not yet made.
  QProcessEnvironment env_ = [this] {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_.path());
    env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
    env.insert("XDG_STATE_HOME", home_.path() + "/state");
    env.insert("XDG_DATA_HOME", home_.path() + "/data");
    return env;
  }();
  // The preference file inside the XDG config folder: the second test writes it through
  // platform::Preferences before launching, and reads it again afterwards.
  QString prefsFile() const { return home_.path() + "/config/Solvimedia/Solvimedia.conf"; }

  // The temporary home is also passed as the run's folder, so relative names such as "Film
  // 第1話.mkv" and "missing.mkv" resolve inside it.
  testsupport::ProcessResult run(const QStringList& args) {
    return testsupport::runSolvimedia(args, home_.path(), env_);
  }
};

TEST_F(PrintEngineOptions, DefaultPreferences) {
  // The expected decoder thread count is the core count capped at 4: eight cores give 4, two cores
  // give 2.
  const auto threads = std::min(std::thread::hardware_concurrency(), 4u);
  const auto result = run({"--print-engine-options"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  // The comparison is exact, so the order of the lines and the repeated sub-auto key are both part
  // of what is checked.
  EXPECT_EQ(result.out, QString("msg-level=all=debug\n"  // "LogMode" is on by default
                                "framedrop=vo\n"
                                "index=default\n"
                                "cache=2000\n"
                                "cache-backbuffer=5000\n"
                                "osd-level=0\n"
                                "sub-auto=fuzzy\n"
                                "vo=opengl-cb\n"
                                "slang=en,eng,ch,chs,cht,ja,jpn\n"
                                "sub-pos=100\n"
                                "sub-scale=1.0\n"
                                "sub-color=1.0/1.0/1.0\n"
                                "sub-border-color=0.0/0.0/0.0\n"
                                "sub-font=Arial\n"
                                "vd-lavc-threads=%1\n"
                                "sub-auto=no\n"
                                "volume=100.0\n"
                                "audio-channels=stereo\n")
                            .arg(threads));
}

TEST_F(PrintEngineOptions, ChangedPreferencesAndAFile) {
  {
    // The inner scope ends prefs' lifetime before the player is launched.
    platform::Preferences prefs(prefsFile());
    prefs.setValue("LogMode", false);
    prefs.setValue("SubScale", 2.0);
    prefs.setColor("SubFontColor", {1, 1, 0, 1});
    prefs.setValue("SubFontPath", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    prefs.setValue("SubFileNameRule", 0);
    prefs.setValue("PlayWhenOpened", false);
    prefs.setValue("NoDispSub", true);
    prefs.setValue("CacheSizeLocalMinLimit", 3000);
  }
  QFile film(home_.path() + "/Film 第1話.mkv");
  ASSERT_TRUE(film.open(QIODevice::WriteOnly));
  // The derived cache of 4000 is above the stored CacheSizeLocalMinLimit of 3000, so "cache=4000"
  // is expected below.
  ASSERT_TRUE(film.resize(1'200'000'000));  // 1.2 GB * 20 / 6e6 = 4000 KB
  film.close();

  // A launch argument wins over the stored preference.
  const auto result =
      run({"-SubScale", "3", "-AC3PassThrough", "YES", "--print-engine-options", "Film 第1話.mkv"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  // SkipEmptyParts drops the entry after the final newline; the checks below look for whole lines
  // in any order.
  const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
  for (const char* line :
       {"msg-level=all=no", "cache=4000", "sub-auto=exact", "sub-scale=3.0",
        "sub-color=1.0/1.0/0.0", "sub-font=DejaVuSans", "audio-spdif=ac3", "pause", "sid=no"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(lines.contains(line)) << result.out.toStdString();
  }
  EXPECT_FALSE(lines.contains("volume=100.0"));
  // Nothing from the launch arguments was written back.
  platform::Preferences after(prefsFile());
  EXPECT_FALSE(after.hasUserValue("AC3PassThrough"));
}

TEST_F(PrintEngineOptions, NetworkMediaUseTheNetworkCache) {
  const auto result =
      run({"-CacheSize", "4500", "--print-engine-options", "https://example.invalid/a.mp4"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  // The expected cache is the -CacheSize value exactly as given, 4500.
  EXPECT_TRUE(result.out.split('\n').contains("cache=4500")) << result.out.toStdString();
}

// A missing file gives exit status 1 and a message on stderr naming the file as typed, and stdout
// stays empty.
TEST_F(PrintEngineOptions, MissingFileIsAnError) {
  const auto result = run({"--print-engine-options", "missing.mkv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("no such file or folder: missing.mkv"));
  EXPECT_TRUE(result.out.isEmpty());
}

}  // namespace
