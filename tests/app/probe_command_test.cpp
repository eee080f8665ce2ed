// solvimedia --probe, run as a user would.
#include <gtest/gtest.h>

#include "app/solvimedia_process.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

TEST(Probe, PrintsTheMediaModelOfAFile) {
  // The home is kept alive for the whole test, so the run's files stay out of the real home.
  testsupport::TempHome home;
  const QString clip = testsupport::clipWithChaptersAndSubtitles();
  const auto result = testsupport::runSolvimedia({"-LogMode", "NO", "--probe", clip});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  // Chapter times are shown in whole seconds, so chapters of a 2.023 s clip read from 00:00:00 to
  // 00:00:02. Subtitle tracks are listed without the numbers that video and audio tracks get.
  EXPECT_EQ(result.out, "Media: " + clip +
                            "\n"
                            "Length: 2.023 s\n"
                            "Seekable: yes\n"
                            "Demuxer: no\n"
                            "Video tracks:\n"
                            "  1: noname\n"
                            "Audio tracks:\n"
                            "  1: Main [eng]\n"
                            "  2: Commentary [jpn]\n"
                            "Subtitle tracks:\n"
                            "  English [eng]\n"
                            "  Japanese [jpn]\n"
                            "Chapters:\n"
                            "  Opening [00:00:00 - 00:00:00]\n"
                            "  Middle [00:00:00 - 00:00:01]\n"
                            "  End [00:00:01 - 00:00:02]\n"
                            "Resolution: QVGA\n"
                            "Size: Below 1 GB\n");
}

TEST(Probe, AudioOnlyAndLargerPictures) {
  testsupport::TempHome home;
  const auto tone = testsupport::runSolvimedia({"--probe", testsupport::audioOnlyClip()});
  ASSERT_EQ(tone.status, 0) << tone.err.toStdString();
  // An audio-only file still prints an empty "Video tracks:" heading, and with no picture the
  // resolution is Unknown.
  EXPECT_TRUE(tone.out.contains("Video tracks:\nAudio tracks:\n  1: noname\n"));
  EXPECT_TRUE(tone.out.contains("Resolution: Unknown\n"));
  const auto wide = testsupport::runSolvimedia({"--probe", testsupport::videoOfSize(1920, 800)});
  ASSERT_EQ(wide.status, 0) << wide.err.toStdString();
  // A picture 1920 wide and only 800 high is still classed as 1080P.
  EXPECT_TRUE(wide.out.contains("Resolution: 1080P\n")) << wide.out.toStdString();
}

// Each failure must end the run with exit status 1 and a reason on stderr. A missing file is
// reported by its full path followed by "does not exist".
TEST(Probe, MediaThatCannotPlayIsAnErrorNotAHang) {
  testsupport::TempHome home;
  const auto garbage = testsupport::runSolvimedia({"--probe", testsupport::notMediaAtAll()});
  EXPECT_EQ(garbage.status, 1);
  EXPECT_TRUE(garbage.err.contains("cannot play")) << garbage.err.toStdString();
  const auto missing = testsupport::runSolvimedia({"--probe", home.path() + "/missing.mkv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.contains(home.path() + "/missing.mkv: does not exist"))
      << missing.err.toStdString();
}

}  // namespace
