/*
 * Checks the factor that letterbox mode and band height give, and how it turns a ratio chosen for
 * the whole picture into the video's ratio and back.
 */
#include "display/letterbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using display::frameAspectRatioFor;
using display::letterboxFactor;
using display::videoAspectRatioFor;

TEST(Letterbox, FactorByModeAndHeight) {
  struct Row {
    std::string name;
    int mode;
    double height;
    double expected;
  };
  // Modes 1 and 2 add one band, mode 3 adds two; an unknown mode, or a zero, negative,
  // not-a-number or infinite height in these rows, gives 1.
  const std::vector<Row> rows = {
      {"no bands", 0, 0.1, 1.0},
      {"bottom band", 1, 0.1, 1.1},
      {"top band", 2, 0.25, 1.25},
      {"both bands", 3, 0.1, 1.2},
      {"unknown mode", 7, 0.1, 1.0},
      {"zero height", 3, 0, 1.0},
      // A hand-edited preference must not make ratios negative or infinite.
      {"height cancelling one band", 1, -1, 1.0},
      {"height cancelling both bands", 3, -0.5, 1.0},
      {"height reversing the bands", 3, -2, 1.0},
      {"height not a number", 3, std::nan(""), 1.0},
      {"infinite height", 2, std::numeric_limits<double>::infinity(), 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(letterboxFactor(row.mode, row.height), row.expected);
  }
}

TEST(Letterbox, ChosenRatioAppliesToThePictureWithItsBands) {
  // Both bands of 0.1: choosing 16:9 gives the video 16/9 / 1.2, and the
  // whole picture is 16:9 again.
  const double k = letterboxFactor(3, 0.1);
  // The video ratio divides the chosen one by the factor and the frame ratio multiplies it back,
  // returning 16:9.
  const double video = videoAspectRatioFor(16.0 / 9.0, k);
  EXPECT_DOUBLE_EQ(video, 16.0 / 9.0 / 1.2);
  EXPECT_DOUBLE_EQ(frameAspectRatioFor(video, k), 16.0 / 9.0);
}

TEST(Letterbox, NoRatioStaysNoRatio) {
  // Zero and -1 both mean no ratio: the frame ratio becomes -1, the video ratio passes through
  // unchanged.
  for (double none : {0.0, -1.0}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(frameAspectRatioFor(none, 1.2), -1);
    EXPECT_EQ(videoAspectRatioFor(none, 1.2), none);
  }
}

}  // namespace
