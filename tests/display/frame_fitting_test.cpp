#include "display/frame_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using display::calculateFrameFrom;
using display::findScreenFor;
using display::ScreenGeometry;
using display::WindowEnvironment;
namespace fit_mode = display::fit_mode;

constexpr double k4by3 = 4.0 / 3.0;
constexpr double k16by9 = 16.0 / 9.0;

// A 1920 x 1080 main screen with a 25-pixel panel along its top.
ScreenGeometry mainScreen() { return {QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055)}; }

// A screen large enough that no fit below is limited by it.
ScreenGeometry hugeScreen() { return {QRectF(0, 0, 10000, 10000), QRectF(0, 0, 10000, 10000)}; }

WindowEnvironment environmentWith(std::vector<ScreenGeometry> screens,
                                  QSizeF minimum = QSizeF(480, 360)) {
  WindowEnvironment environment;
  environment.screens = std::move(screens);
  environment.contentMinSize = minimum;
  return environment;
}

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 0.01) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "x";
  EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "y";
  EXPECT_NEAR(actual.width(), expected.width(), tolerance) << "width";
  EXPECT_NEAR(actual.height(), expected.height(), tolerance) << "height";
}

struct FitRow {
  std::string name;
  QRectF frame;
  double ratio;
  unsigned mode;
  QRectF expected;
};

TEST(FrameFitting, SizeAndPlacementOnAScreenWithRoom) {
  const std::vector<FitRow> rows = {
      {"fit inside to 4:3 keeps the height", QRectF(100, 200, 1000, 500), k4by3,
       fit_mode::kFitInsideCentred, QRectF(266.67, 200, 666.67, 500)},
      {"fit inside to a wide ratio keeps the width", QRectF(100, 200, 1000, 500), 3.0,
       fit_mode::kFitInsideCentred, QRectF(100, 283.33, 1000, 333.33)},
      // The same diagonal (about 1118) at 16:9, centred on the old rectangle.
      {"keep diagonal to 16:9", QRectF(100, 200, 1000, 500), k16by9, fit_mode::kKeepDiagonalCentred,
       QRectF(112.77, 175.94, 974.45, 548.13)},
      {"keep diagonal at the same ratio is unchanged", QRectF(300, 300, 1280, 720), k16by9,
       fit_mode::kKeepDiagonalCentred, QRectF(300, 300, 1280, 720)},
      // Qt's y points down: keeping the top edge keeps y, the bottom moves up.
      {"keep top edge keeps the left and top", QRectF(100, 200, 1000, 500), 3.0,
       fit_mode::kFitInsideKeepTop, QRectF(100, 200, 1000, 333.33)},
      {"keep top edge narrowing keeps the left", QRectF(100, 200, 1000, 500), k4by3,
       fit_mode::kFitInsideKeepTop, QRectF(100, 200, 666.67, 500)},
      {"unknown low byte keeps the diagonal", QRectF(100, 200, 1000, 500), k16by9, 0x105,
       QRectF(112.77, 175.94, 974.45, 548.13)},
  };
  const WindowEnvironment environment = environmentWith({hugeScreen()});
  for (const FitRow& row : rows) {
    SCOPED_TRACE(row.name);
    expectRect(calculateFrameFrom(row.frame, row.ratio, row.mode, environment), row.expected);
  }
}

TEST(FrameFitting, KeepDiagonalKeepsTheDiagonal) {
  const WindowEnvironment environment = environmentWith({hugeScreen()});
  const QRectF fitted = calculateFrameFrom(QRectF(100, 200, 1000, 500), k16by9,
                                           fit_mode::kKeepDiagonalCentred, environment);
  EXPECT_NEAR(std::hypot(fitted.width(), fitted.height()), std::hypot(1000.0, 500.0), 0.01);
  EXPECT_NEAR(fitted.width() / fitted.height(), k16by9, 1e-5);
  EXPECT_NEAR(fitted.center().x(), 600, 0.01);
  EXPECT_NEAR(fitted.center().y(), 450, 0.01);
}

TEST(FrameFitting, TinyVideosAreRaisedToTheMinimumSizeKeepingTheirRatio) {
  struct Row {
    std::string name;
    QRectF frame;
    double ratio;
    QSizeF expected;
  };
  const std::vector<Row> rows = {
      {"4:3 reaches both minimum sides", QRectF(800, 400, 160, 120), k4by3, QSizeF(480, 360)},
      {"16:9 only raises the width", QRectF(800, 400, 160, 90), k16by9, QSizeF(480, 270)},
      {"9:16 only raises the height", QRectF(800, 400, 90, 160), 9.0 / 16.0, QSizeF(202.5, 360)},
  };
  const WindowEnvironment environment = environmentWith({mainScreen()});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (unsigned mode : {fit_mode::kKeepDiagonalCentred, fit_mode::kFitInsideCentred}) {
      SCOPED_TRACE(mode);
      const QRectF fitted = calculateFrameFrom(row.frame, row.ratio, mode, environment);
      EXPECT_NEAR(fitted.width(), row.expected.width(), 0.01);
      EXPECT_NEAR(fitted.height(), row.expected.height(), 0.01);
      // Still centred on the small window.
      EXPECT_NEAR(fitted.center().x(), row.frame.center().x(), 0.01);
      EXPECT_NEAR(fitted.center().y(), row.frame.center().y(), 0.01);
    }
  }
}

TEST(FrameFitting, VideoLargerThanTheScreenFillsTheVisibleAreaAtItsRatio) {
  struct Row {
    std::string name;
    double ratio;
    QRectF expected;
  };
  // Visible area 1920 x 1055 below the panel.
  const std::vector<Row> rows = {
      {"16:9 is limited by the height", k16by9, QRectF(22.22, 25, 1875.56, 1055)},
      {"21:9 is limited by the width", 21.0 / 9.0, QRectF(0, 128.57, 1920, 822.86)},
      {"9:16 is limited by the height", 9.0 / 16.0, QRectF(663.28, 25, 593.44, 1055)},
  };
  const WindowEnvironment environment = environmentWith({mainScreen()});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A 4K-sized window about the screen's centre.
    const QRectF frame(-960, -540, 3840, 2160);
    expectRect(calculateFrameFrom(frame, row.ratio, fit_mode::kKeepDiagonalCentred, environment),
               row.expected);
  }
}

TEST(FrameFitting, CentredPlacementPullsAWindowBackInsideTheVisibleFrame) {
  const std::vector<FitRow> rows = {
      {"past the top-right corner", QRectF(1700, -100, 640, 360), k16by9,
       fit_mode::kKeepDiagonalCentred, QRectF(1280, 25, 640, 360)},
      // The panel is at the top: y = 0 is under it, 25 is the first free row.
      {"under the top panel", QRectF(500, 5, 640, 360), k16by9, fit_mode::kKeepDiagonalCentred,
       QRectF(500, 25, 640, 360)},
      {"past the bottom-left corner", QRectF(-200, 900, 640, 360), k16by9,
       fit_mode::kFitInsideCentred, QRectF(0, 720, 640, 360)},
      {"inside stays", QRectF(300, 300, 640, 360), k16by9, fit_mode::kFitInsideCentred,
       QRectF(300, 300, 640, 360)},
      // Resizing with the pointer keeps the top-left corner where it is.
      {"keep top edge does not pull back", QRectF(1700, 900, 640, 360), k16by9,
       fit_mode::kFitInsideKeepTop, QRectF(1700, 900, 640, 360)},
  };
  const WindowEnvironment environment = environmentWith({mainScreen()});
  for (const FitRow& row : rows) {
    SCOPED_TRACE(row.name);
    expectRect(calculateFrameFrom(row.frame, row.ratio, row.mode, environment), row.expected);
  }
}

TEST(FrameFitting, WindowTallerThanTheVisibleFrameKeepsItsTopBelowThePanel) {
  // A short screen whose visible part is lower than the minimum height:
  // the top edge (with the window's own buttons) stays reachable.
  const ScreenGeometry shortScreen{QRectF(0, 0, 1024, 320), QRectF(0, 25, 1024, 295)};
  const WindowEnvironment environment = environmentWith({shortScreen});
  const QRectF fitted = calculateFrameFrom(QRectF(100, 100, 480, 360), k4by3,
                                           fit_mode::kKeepDiagonalCentred, environment);
  expectRect(fitted, QRectF(100, 25, 480, 360));
}

TEST(FrameFitting, UsesTheScreenTheWindowIsMostlyOn) {
  // A second screen to the right of the main one, with its own top panel.
  const ScreenGeometry second{QRectF(1920, 0, 1280, 1024), QRectF(1920, 30, 1280, 994)};
  const WindowEnvironment environment = environmentWith({mainScreen(), second});
  // Mostly on the second screen, hanging off its right edge and its top.
  const QRectF fitted = calculateFrameFrom(QRectF(2800, 10, 640, 360), k16by9,
                                           fit_mode::kKeepDiagonalCentred, environment);
  expectRect(fitted, QRectF(2560, 30, 640, 360));
  // Too large for the second screen: limited by its width, not the main screen's.
  const QRectF large = calculateFrameFrom(QRectF(1920, 0, 1600, 900), k16by9,
                                          fit_mode::kKeepDiagonalCentred, environment);
  EXPECT_NEAR(large.width(), 1280, 0.01);
  EXPECT_NEAR(large.height(), 720, 0.01);
  EXPECT_GE(large.left(), 1920);
}

TEST(FrameFitting, RatioFallsBackToTheVideoThenToTheWindowShape) {
  struct Row {
    std::string name;
    double ratio;
    double original;
    double expectedRatio;
  };
  const std::vector<Row> rows = {
      {"given ratio wins", k4by3, k16by9, k4by3},
      {"zero takes the video's own", 0, k16by9, k16by9},
      {"negative takes the video's own", -1, 2.35, 2.35},
      {"not a number takes the video's own", std::nan(""), 2.35, 2.35},
      {"no video ratio keeps the window's shape", -1, -1, 2.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowEnvironment environment = environmentWith({hugeScreen()});
    environment.originalAspectRatio = row.original;
    const QRectF fitted = calculateFrameFrom(QRectF(100, 100, 1000, 500), row.ratio,
                                             fit_mode::kFitInsideCentred, environment);
    EXPECT_NEAR(fitted.width() / fitted.height(), row.expectedRatio, 1e-9);
  }
}

TEST(FrameFitting, EmptyFrameWorksOnTheCurrentWindowFrame) {
  // The second screen holds the window; the empty frame lies on the main one.
  const ScreenGeometry second{QRectF(1920, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
  WindowEnvironment environment = environmentWith({mainScreen(), second});
  environment.currentFrame = QRectF(2200, 300, 800, 450);
  for (const QRectF& empty : {QRectF(), QRectF(10, 10, 0, 300), QRectF(10, 10, 300, -5)}) {
    SCOPED_TRACE(empty.width());
    // Fitting the current window keeps it where it is, on its own screen.
    expectRect(calculateFrameFrom(empty, k16by9, fit_mode::kKeepDiagonalCentred, environment),
               QRectF(2200, 300, 800, 450));
    expectRect(calculateFrameFrom(empty, 1.0, fit_mode::kFitInsideCentred, environment),
               QRectF(2375, 300, 450, 450));
  }
}

TEST(FrameFitting, AlwaysProducesAUsableFrame) {
  struct Row {
    std::string name;
    std::vector<ScreenGeometry> screens;
    QRectF frame;
    QRectF expected;
  };
  const std::vector<Row> rows = {
      // No screen at all (no display): nothing to keep inside, the size stays.
      {"no screens", {}, QRectF(100, 100, 1280, 720), QRectF(100, 100, 1280, 720)},
      // Its screen is gone: fitted to and pulled onto the main screen.
      {"on no screen",
       {mainScreen()},
       QRectF(5000, 5000, 2560, 1440),
       QRectF(44.44, 25, 1875.56, 1055)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const WindowEnvironment environment = environmentWith(row.screens);
    expectRect(calculateFrameFrom(row.frame, k16by9, fit_mode::kKeepDiagonalCentred, environment),
               row.expected);
  }
  // Nothing known at all: the minimum size, never zero or not a number.
  WindowEnvironment bare = environmentWith({});
  const QRectF fitted = calculateFrameFrom(QRectF(), -1, fit_mode::kKeepDiagonalCentred, bare);
  EXPECT_NEAR(fitted.width(), 480, 0.01);
  EXPECT_NEAR(fitted.height(), 360, 0.01);
}

TEST(FrameFitting, FitsTheContentAndReturnsTheFrameOfADecoratedWindow) {
  // A 22-pixel title bar above the content.
  WindowEnvironment environment = environmentWith({hugeScreen()});
  environment.contentRectForFrame = [](const QRectF& frame) { return frame.adjusted(0, 22, 0, 0); };
  environment.frameRectForContent = [](const QRectF& content) {
    return content.adjusted(0, -22, 0, 0);
  };
  expectRect(calculateFrameFrom(QRectF(100, 100, 1000, 522), k4by3, fit_mode::kFitInsideCentred,
                                environment),
             QRectF(266.67, 100, 666.67, 522));
  expectRect(calculateFrameFrom(QRectF(100, 100, 1000, 522), 3.0, fit_mode::kFitInsideKeepTop,
                                environment),
             QRectF(100, 100, 1000, 355.33));
}

TEST(FindScreenFor, LargestIntersectionWinsAndTheFirstWinsTies) {
  const ScreenGeometry left{QRectF(0, 0, 1000, 1000), {}};
  const ScreenGeometry right{QRectF(1000, 0, 1000, 1000), {}};
  const ScreenGeometry above{QRectF(0, -1000, 2000, 1000), {}};
  struct Row {
    std::string name;
    std::vector<ScreenGeometry> screens;
    QRectF rect;
    std::optional<std::size_t> expected;
  };
  const std::vector<Row> rows = {
      {"inside one", {left, right}, QRectF(100, 100, 200, 200), 0},
      {"mostly on the second", {left, right}, QRectF(900, 100, 400, 200), 1},
      {"straddling equally: the first wins", {left, right}, QRectF(900, 100, 200, 200), 0},
      {"equal in the other order", {right, left}, QRectF(900, 100, 200, 200), 0},
      {"across three, the wide one above", {left, right, above}, QRectF(800, -300, 400, 400), 2},
      {"touching an edge only", {left, right}, QRectF(2000, 0, 100, 100), std::nullopt},
      {"on no screen", {left, right}, QRectF(5000, 5000, 100, 100), std::nullopt},
      {"no screens", {}, QRectF(0, 0, 100, 100), std::nullopt},
      {"empty rectangle", {left, right}, QRectF(100, 100, 0, 0), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(findScreenFor(row.rect, row.screens), row.expected);
  }
}

TEST(FindScreenFor, ComparesAreasAs32BitFloats) {
  // Areas 2^24 and 2^24 + 1 are the same 32-bit float: a tie, the first wins.
  const ScreenGeometry first{QRectF(0, 0, 4096, 4096), {}};
  const ScreenGeometry second{QRectF(4096, 0, 16777217, 1), {}};
  EXPECT_EQ(findScreenFor(QRectF(0, 0, 16777217 + 4096, 4096), {first, second}), 0u);
  // A clearly larger area still wins.
  const ScreenGeometry third{QRectF(4096, 0, 16777220, 2), {}};
  EXPECT_EQ(findScreenFor(QRectF(0, 0, 16777220 + 4096, 4096), {first, third}), 1u);
}

}  // namespace
