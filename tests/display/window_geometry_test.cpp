/*
 * Tests WindowGeometry, which reads a DisplayLayer and a WindowEnvironment made of one 3840 x 2160
 * screen and the current window frame. Windowed zoom and resize return a new frame rectangle.
 * Full-screen zoom and the scale and offset steps write their result into the layer, which the
 * test then reads back. Each case builds the layer first, sets any ratio or scale on it, and only
 * then constructs the geometry from it.
 */
#include "display/window_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using display::DisplayLayer;
using display::ScreenGeometry;
using display::WindowEnvironment;
using display::WindowGeometry;

constexpr double k16by9 = 16.0 / 9.0;

// The window frame that each calculation starts from is currentFrame, placed on a single screen at
// the origin.
WindowEnvironment environmentAt(QRectF currentFrame) {
  WindowEnvironment environment;
  environment.screens = {{QRectF(0, 0, 3840, 2160), QRectF(0, 0, 3840, 2160)}};
  environment.currentFrame = currentFrame;
  return environment;
}

// Starts the layer with the given stored size and display ratio; the other two format fields are
// the same in every test.
DisplayLayer layerWith(std::uint64_t width, std::uint64_t height, double aspect) {
  DisplayLayer layer;
  layer.startWithFormat({width, height, 4, 0, aspect});
  return layer;
}

// A 0.01 tolerance per coordinate lets results such as 853.33 or 977.5 pass, and the label names
// the coordinate that failed.
void expectRect(const QRectF& actual, const QRectF& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 0.01) << "x";
  EXPECT_NEAR(actual.y(), expected.y(), 0.01) << "y";
  EXPECT_NEAR(actual.width(), expected.width(), 0.01) << "width";
  EXPECT_NEAR(actual.height(), expected.height(), 0.01) << "height";
}

TEST(WindowGeometry, ZoomToSizeResizesTheContentAboutItsCentre) {
  struct Row {
    std::string name;
    float factor;
    QRectF expected;
  };
  // The window shows the 1920 x 1080 video at 1280 x 720, centred at (1000, 800).
  const std::vector<Row> rows = {
      {"half size", 0.5f, QRectF(520, 530, 960, 540)},
      {"one to one", 1.0f, QRectF(40, 260, 1920, 1080)},
      {"double size", 2.0f, QRectF(0, 0, 3840, 2160)},  // the whole screen
      {"a quarter is raised to the minimum", 0.25f, QRectF(760, 665, 480, 270)},
  };
  DisplayLayer layer = layerWith(1920, 1080, k16by9);
  // The frame has its centre at (1000, 800), so half size gives 960 x 540 at 1000 - 480 = 520 and
  // 800 - 270 = 530.
  const WindowGeometry geometry(layer, environmentAt(QRectF(360, 440, 1280, 720)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // At double size, a centred frame would start at (-920, -280); the expected rectangle is the
    // screen itself, so the result is more than a centred scale.
    expectRect(geometry.zoomToSize(row.factor), row.expected);
  }
}

TEST(WindowGeometry, ZoomToSizeUsesTheDisplaySizeAndTheRatioInForce) {
  // An anamorphic DVD is shown at its display size, 853.33 x 480.
  DisplayLayer layer = layerWith(720, 480, k16by9);
  const WindowGeometry geometry(layer, environmentAt(QRectF(1000, 1000, 640, 360)));
  // The frame's centre is (1320, 1180), so 853.33 x 480 starts at 1320 - 426.67 = 893.33 and 1180
  // - 240 = 940.
  expectRect(geometry.zoomToSize(1.0f), QRectF(893.33, 940, 853.33, 480));
  // A forced 4:3 keeps the diagonal of the requested area.
  layer.setExternalAspectRatio(4.0 / 3.0);
  const QRectF forced =
      WindowGeometry(layer, environmentAt(QRectF(1000, 1000, 640, 360))).zoomToSize(1.0f);
  EXPECT_NEAR(forced.width() / forced.height(), 4.0 / 3.0, 1e-5);
  EXPECT_NEAR(forced.center().x(), 1320, 0.01);
  EXPECT_NEAR(forced.center().y(), 1180, 0.01);
}

TEST(WindowGeometry, ZoomInFullScreenScalesThePicture) {
  struct Row {
    std::string name;
    double aspect;
    QSizeF startScale;
    float factor;
    QSizeF expectedScale;
  };
  // The layer shows the 1920 x 1080 video in a 1920 x 1080 screen.
  const std::vector<Row> rows = {
      {"one to one", k16by9, QSizeF(1, 1), 1.0f, QSizeF(1, 1)},
      {"double", k16by9, QSizeF(1, 1), 2.0f, QSizeF(2, 2)},
      {"half from a zoomed picture", k16by9, QSizeF(2, 2), 0.5f, QSizeF(0.5, 0.5)},
      // 4:3 forced on a 16:9 video: the width measure is 1440, the height 1080.
      {"forced narrower ratio", 4.0 / 3.0, QSizeF(1, 1), 1.0f, QSizeF(1, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DisplayLayer layer = layerWith(1920, 1080, k16by9);
    layer.setExternalAspectRatio(row.aspect);
    layer.enableScale(true);
    layer.setScaleRatio(row.startScale);
    const QRectF screen(0, 0, 1920, 1080);
    // The layer must be laid out once before the zoom; the test below shows that without a layout
    // the scale stays at 1 x 1.
    layer.reshape({screen, screen, screen});
    WindowGeometry geometry(layer, environmentAt(screen));
    geometry.zoomToSizeInFullScreen(row.factor);
    // The factor is measured from the picture that fills the screen, not from the start scale. The
    // row that starts at 2 x 2 with factor 0.5 ends at 0.5, not 1.
    EXPECT_NEAR(layer.scaleRatio().width(), row.expectedScale.width(), 1e-6);
    EXPECT_NEAR(layer.scaleRatio().height(), row.expectedScale.height(), 1e-6);
    // Laid out again, the picture is the asked size (by its height).
    const QSizeF bounds = *layer.reshape({screen, screen, screen}).bounds;
    // The height is checked within one pixel, for example 2160 for factor 2 and 540 for factor
    // 0.5.
    EXPECT_NEAR(bounds.height(), 1080 * row.factor, 1);
  }
}

TEST(WindowGeometry, ZoomInFullScreenBeforeTheFirstLayoutChangesNothing) {
  DisplayLayer layer = layerWith(1920, 1080, k16by9);
  WindowGeometry geometry(layer, environmentAt(QRectF(0, 0, 1920, 1080)));
  geometry.zoomToSizeInFullScreen(2.0f);
  EXPECT_EQ(layer.scaleRatio(), QSizeF(1, 1));
}

TEST(WindowGeometry, ChangeWindowSizeByScalesAboutTheCentre) {
  struct Row {
    std::string name;
    QSizeF delta;
    QRectF expected;
  };
  const std::vector<Row> rows = {
      {"ten percent larger", QSizeF(0.1, 0.1), QRectF(960, 977.5, 880, 495)},
      {"ten percent smaller", QSizeF(-0.1, -0.1), QRectF(1040, 1022.5, 720, 405)},
      {"no change", QSizeF(0, 0), QRectF(1000, 1000, 800, 450)},
      // Shrinking below the minimum stops at it, still about the centre.
      {"far too small", QSizeF(-0.9, -0.9), QRectF(1160, 1090, 480, 270)},
  };
  DisplayLayer layer = layerWith(1920, 1080, k16by9);
  // The centre is (1400, 1225). Ten percent larger gives 880 x 495 at 1400 - 440 = 960 and 1225 -
  // 247.5 = 977.5. The floor case stops at 480 x 270, placed at 1160, 1090.
  const WindowGeometry geometry(layer, environmentAt(QRectF(1000, 1000, 800, 450)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expectRect(geometry.changeWindowSizeBy(row.delta), row.expected);
  }
}

TEST(WindowGeometry, ScaleStepsAreLimited) {
  struct Row {
    std::string name;
    QSizeF start;
    QSizeF delta;
    QSizeF expected;
  };
  const std::vector<Row> rows = {
      {"small steps pass", QSizeF(1, 1), QSizeF(0.05, -0.1), QSizeF(1.05, 0.9)},
      {"large steps are cut to 0.2", QSizeF(1, 1), QSizeF(0.7, -3), QSizeF(1.2, 0.8)},
      {"exactly 0.2 passes", QSizeF(1, 1), QSizeF(0.2, -0.2), QSizeF(1.2, 0.8)},
      {"never below 0.05", QSizeF(0.1, 0.2), QSizeF(-0.2, -0.2), QSizeF(0.05, 0.05)},
      {"from the floor upwards", QSizeF(0.05, 0.05), QSizeF(0.01, 0.5), QSizeF(0.06, 0.25)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DisplayLayer layer = layerWith(1920, 1080, k16by9);
    layer.setScaleRatio(row.start);
    WindowGeometry geometry(layer, environmentAt(QRectF(0, 0, 1920, 1080)));
    // Each component of the step is cut to at most 0.2 either way, and the result is held at 0.05
    // or above. From 0.1, a step of -0.2 would give -0.1 and is raised to 0.05; from 0.05, a step
    // of +0.5 becomes +0.2 and gives 0.25.
    geometry.changeFrameScaleRatioBy(row.delta);
    EXPECT_NEAR(layer.scaleRatio().width(), row.expected.width(), 1e-9);
    EXPECT_NEAR(layer.scaleRatio().height(), row.expected.height(), 1e-9);
  }
}

TEST(WindowGeometry, ResetScaleAndCentreThePicture) {
  DisplayLayer layer = layerWith(1920, 1080, k16by9);
  layer.setScaleRatio({2.5, 0.5});
  layer.setPositoinOffsetRatio({0.3, -0.4});
  WindowGeometry geometry(layer, environmentAt(QRectF(0, 0, 1920, 1080)));
  geometry.resetFrameScaleRatio();
  geometry.moveFrameToCenter();
  EXPECT_EQ(layer.scaleRatio(), QSizeF(1, 1));
  EXPECT_EQ(layer.positionOffsetRatio(), QPointF(0, 0));
}

}  // namespace
