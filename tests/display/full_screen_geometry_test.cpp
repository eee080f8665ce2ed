#include "display/full_screen_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FullScreenGeometry, FillScreenButtonMode) {
  struct Row {
    std::string name;
    QSizeF view;
    double aspect;
    QString expected;
  };
  const std::vector<Row> rows = {
      {"wide screen, 4:3 video", QSizeF(1920, 1080), 4.0 / 3.0, "LR"},
      {"wide screen, scope video", QSizeF(1920, 1080), 2.35, "UB"},
      {"exactly the video's shape", QSizeF(1800, 900), 2.0, "UB"},
      {"portrait screen, 16:9 video", QSizeF(1080, 1920), 16.0 / 9.0, "UB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(display::fillScreenButtonMode(row.view, row.aspect), row.expected);
  }
}

TEST(FullScreenGeometry, LeavingReturnsToTheSavedFrameOrCentresItOnTheScreen) {
  const QRectF visible(0, 25, 1920, 1055);
  struct Row {
    std::string name;
    QRectF before;
    QRectF expected;
  };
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

TEST(FullScreenGeometry, EnteringCoversTheScreenInWholePixels) {
  EXPECT_EQ(display::frameForEnteringFullScreen(QRectF(1920, 0, 1280, 1024), QSizeF(1280, 1024)),
            QRectF(1920, 0, 1280, 1024));
  EXPECT_EQ(display::frameForEnteringFullScreen(QRectF(0, 0, 1920, 1080), QSizeF(1919, 1079)),
            QRectF(0, 0, 1919, 1079));
}

}  // namespace
