/*
 * Checks the frame the window gets back on leaving full screen.
 */
#include "display/full_screen_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FullScreenGeometry, LeavingReturnsToTheSavedFrameOrCentresItOnTheScreen) {
  const QRectF visible(0, 25, 1920, 1055);
  struct Row {
    std::string name;
    QRectF before;
    QRectF expected;
  };
  // A saved frame that still meets the visible area is returned as it is; one wholly off it keeps
  // its size and is centred: x = (1920 - 800) / 2 = 560, y = 25 + (1055 - 450) / 2 = 327.5.
  const std::vector<Row> rows = {
      {"still on screen", QRectF(100, 100, 800, 450), QRectF(100, 100, 800, 450)},
      {"partly on screen", QRectF(1800, 900, 800, 450), QRectF(1800, 900, 800, 450)},
      // Saved on a second screen that has been unplugged.
      {"on a screen that is gone", QRectF(2500, 100, 800, 450), QRectF(560, 327.5, 800, 450)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(display::frameForLeavingFullScreen(row.before, visible), row.expected);
  }
}

}  // namespace
