// The desktop's output volume on a private PulseAudio server: the default
// sink steps by whole percents, stays within 0..100, follows a change of the
// default sink, and a missing server answers nothing.
#include "platform/system_volume.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "support/private_pulse.h"

namespace {

using platform::SystemVolume;

class SystemVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pulse_.server().isEmpty()) << "the private PulseAudio server did not start";
    previous_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", pulse_.server().toUtf8());
  }
  void TearDown() override { qputenv("PULSE_SERVER", previous_); }

  // The sink's volume as pactl reads it back: the first channel's percent.
  int pactlVolume(const QString& sink) {
    const QString text = pulse_.pactl({"get-sink-volume", sink});
    const QRegularExpressionMatch m = QRegularExpression(R"((\d+)%)").match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return m.captured(1).toInt();
  }

  testsupport::PrivatePulse pulse_;
  QByteArray previous_;
};

TEST_F(SystemVolumeTest, StepsTheDefaultSinkWithinZeroToHundredPercent) {
  pulse_.pactl({"set-default-sink", "analog"});
  struct Row {
    const char* name;
    int start;
    int delta;
    int expected;
  };
  const Row rows[] = {
      {"up by five", 50, 5, 55},
      {"down by five", 50, -5, 45},
      {"up capped at 100", 97, 5, 100},
      {"an over-amplified sink comes down to 100 on a step up", 130, 5, 100},
      {"down stops at 0", 3, -5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pulse_.pactl({"set-sink-volume", "analog", QString::number(row.start) + "%"});
    ASSERT_EQ(SystemVolume::defaultSinkVolume(), row.start);
    EXPECT_EQ(SystemVolume::changeDefaultSinkVolumeBy(row.delta), row.expected);
    EXPECT_EQ(pactlVolume("analog"), row.expected);
    EXPECT_EQ(SystemVolume::defaultSinkVolume(), row.expected);
  }
  // Channels set apart are set together, from the loudest one.
  pulse_.pactl({"set-sink-volume", "analog", "40%", "60%"});
  EXPECT_EQ(SystemVolume::changeDefaultSinkVolumeBy(5), 65);
  EXPECT_TRUE(pulse_.pactl({"get-sink-volume", "analog"}).count("65%") >= 2)
      << pulse_.pactl({"get-sink-volume", "analog"}).toStdString();
}

TEST_F(SystemVolumeTest, FollowsTheDefaultSinkAndLeavesTheOthersAlone) {
  pulse_.pactl({"set-sink-volume", "analog", "50%"});
  pulse_.pactl({"set-sink-volume", "spdif", "50%"});
  pulse_.pactl({"set-default-sink", "spdif"});
  EXPECT_EQ(SystemVolume::changeDefaultSinkVolumeBy(-5), 45);
  EXPECT_EQ(pactlVolume("spdif"), 45);
  EXPECT_EQ(pactlVolume("analog"), 50);
}

TEST_F(SystemVolumeTest, NoServerAnswersNothing) {
  pulse_.stop();
  EXPECT_EQ(SystemVolume::defaultSinkVolume(), std::nullopt);
  EXPECT_EQ(SystemVolume::changeDefaultSinkVolumeBy(5), std::nullopt);
}

}  // namespace
