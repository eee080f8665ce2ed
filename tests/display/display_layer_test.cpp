/*
 * Exercises DisplayLayer: which aspect ratio is in force, the display size it derives from a video
 * format, and the bounds, position and video-view frame that reshape reports for a window. Each
 * test starts a fresh layer with startWithFormat, changes its settings, then reads getters or
 * calls reshape, whose optional fields are set only when something needs applying. The last test
 * checks the free functions aspectFit and aspectCover, which place a ratio inside a parent
 * rectangle.
 */
#include "display/display_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/video_view.h"

namespace {

using display::DisplayLayer;
using engine::VideoFormat;

// Only width, height and aspect vary between tests; the two middle fields are the same for every
// test.
VideoFormat formatOf(std::uint64_t width, std::uint64_t height, double aspect) {
  return VideoFormat{width, height, 4, 0, aspect};
}

// A window content of `size` whose video view fills it.
DisplayLayer::ReshapeInput windowOf(QSizeF size) {
  // The same rectangle goes in all three slots, so the video view already covers the whole window.
  const QRectF whole(QPointF(0, 0), size);
  return {whole, whole, whole};
}

// An external ratio above zero overrides the format's. Zero or a negative value is reported as -1
// and the format's ratio applies. A format aspect of 0 or -1 makes the ratio in force -1, while
// originalAspectRatio still returns the raw value, including 0.
TEST(DisplayLayer, AspectRatioInForce) {
  struct Row {
    std::string name;
    double formatAspect;
    double external;
    double expected;
    double expectedExternal;
  };
  const std::vector<Row> rows = {
      {"external wins", 16.0 / 9.0, 2.35, 2.35, 2.35},
      {"zero external falls back to the format", 16.0 / 9.0, 0, 16.0 / 9.0, -1},
      {"negative external falls back to the format", 4.0 / 3.0, -3, 4.0 / 3.0, -1},
      {"no ratio at all", -1, 0, -1, -1},
      {"format without aspect", 0, -1, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DisplayLayer layer;
    layer.startWithFormat(formatOf(1920, 1080, row.formatAspect));
    layer.setExternalAspectRatio(row.external);
    EXPECT_EQ(layer.externalAspectRatio(), row.expectedExternal);
    EXPECT_DOUBLE_EQ(layer.aspectRatio(), row.expected);
    EXPECT_EQ(layer.originalAspectRatio(), row.formatAspect);
  }
}

// A fresh layer reports -1 before any format arrives, and stop returns it to that state with a
// zero width and an empty display size.
TEST(DisplayLayer, StopForgetsTheFormat) {
  DisplayLayer layer;
  EXPECT_EQ(layer.aspectRatio(), -1);
  layer.startWithFormat(formatOf(1280, 720, 16.0 / 9.0));
  layer.stop();
  EXPECT_EQ(layer.format().width, 0u);
  EXPECT_EQ(layer.originalAspectRatio(), -1);
  EXPECT_EQ(layer.aspectRatio(), -1);
  EXPECT_EQ(layer.displaySize(), QSizeF(0, 0));
}

TEST(DisplayLayer, DisplaySizeStretchesTheSmallerSide) {
  struct Row {
    std::string name;
    VideoFormat format;
    QSizeF expected;
  };
  // The side that is too short for the aspect is lengthened. For 720x480 the pixel ratio is 1.5,
  // below 16:9, so width becomes 480*16/9 = 853.333. For 1440x480 the pixel ratio is 3.0, above
  // 16:9, so height becomes 1440*9/16 = 810. A ratio that is not positive leaves the pixel size
  // unchanged.
  const std::vector<Row> rows = {
      {"anamorphic DVD widened", formatOf(720, 480, 16.0 / 9.0), QSizeF(853.333, 480)},
      {"square pixels kept", formatOf(1920, 1080, 16.0 / 9.0), QSizeF(1920, 1080)},
      {"letterboxed pixels heightened", formatOf(1440, 480, 16.0 / 9.0), QSizeF(1440, 810)},
      {"portrait", formatOf(1080, 1920, 9.0 / 16.0), QSizeF(1080, 1920)},
      {"no aspect keeps the pixels", formatOf(640, 480, -1), QSizeF(640, 480)},
      {"zero aspect keeps the pixels", formatOf(640, 480, 0), QSizeF(640, 480)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DisplayLayer layer;
    layer.startWithFormat(row.format);
    EXPECT_NEAR(layer.displaySize().width(), row.expected.width(), 0.001);
    EXPECT_NEAR(layer.displaySize().height(), row.expected.height(), 0.001);
  }
}

TEST(DisplayLayer, BoundsFitThePictureOrCoverTheWindowInFillScreen) {
  struct Row {
    std::string name;
    double aspect;
    bool fill;
    QSizeF window;
    QSizeF expected;
  };
  // Without fill-screen the picture fits inside the window: 1000x600 (ratio 1.667) holds 4:3 at
  // 600*4/3 = 800 wide. With fill-screen it covers the window: 1000 wide gives 1000*3/4 = 750
  // tall, and scope gives 1080*2.35 = 2538 wide. With no ratio the bounds equal the window.
  const std::vector<Row> rows = {
      {"4:3 in a wide window: bars at the sides", 4.0 / 3.0, false, QSizeF(1000, 600),
       QSizeF(800, 600)},
      {"scope in a 16:9 window: bars above and below", 2.35, false, QSizeF(1920, 1080),
       QSizeF(1920, 817)},
      {"4:3 filling a wide window", 4.0 / 3.0, true, QSizeF(1000, 600), QSizeF(1000, 750)},
      {"scope filling a 16:9 window", 2.35, true, QSizeF(1920, 1080), QSizeF(2538, 1080)},
      {"no ratio covers the window", -1, false, QSizeF(1000, 600), QSizeF(1000, 600)},
      {"no ratio in fill-screen covers the window", -1, true, QSizeF(1000, 600), QSizeF(1000, 600)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DisplayLayer layer;
    layer.startWithFormat(formatOf(1920, 1080, row.aspect));
    layer.setFillScreen(row.fill);
    const DisplayLayer::Reshape reshape = layer.reshape(windowOf(row.window));
    ASSERT_TRUE(reshape.bounds);
    EXPECT_EQ(*reshape.bounds, row.expected);
    // Whatever the bounds, the layer is placed at the window's centre.
    EXPECT_EQ(reshape.position, QPointF(row.window.width() / 2, row.window.height() / 2));
  }
}

TEST(DisplayLayer, ScaleAndOffsetApplyOnlyWhenEnabled) {
  DisplayLayer layer;
  layer.startWithFormat(formatOf(1920, 1080, 16.0 / 9.0));
  const auto window = windowOf(QSizeF(1920, 1080));
  layer.setScaleRatio({1.5, 1.25});
  layer.setPositoinOffsetRatio({0.1, -0.2});
  DisplayLayer::Reshape reshape = layer.reshape(window);
  // The ratios are stored but have no effect until enabled.
  EXPECT_EQ(reshape.bounds, QSizeF(1920, 1080));
  EXPECT_EQ(reshape.position, QPointF(960, 540));

  layer.enableScale(true);
  layer.enablePositionOffset(true);
  reshape = layer.reshape(window);
  // Each axis is scaled: 1920*1.5 = 2880 and 1080*1.25 = 1350. The offsets are fractions of these
  // scaled bounds: 0.1*2880 = 288 and -0.2*1350 = -270.
  EXPECT_EQ(reshape.bounds, QSizeF(2880, 1350));
  // Qt's y points down: a negative offset moves the picture up.
  EXPECT_EQ(reshape.position, QPointF(960 + 288, 540 - 270));

  // Sizes are rounded up to whole pixels.
  layer.setScaleRatio({0.3333, 0.3333});
  reshape = layer.reshape(window);
  // 1920*0.3333 = 639.94 and 1080*0.3333 = 359.96 become 640 and 360.
  EXPECT_EQ(reshape.bounds, QSizeF(640, 360));

  layer.enableScale(false);
  layer.enablePositionOffset(false);
  reshape = layer.reshape(window);
  EXPECT_EQ(reshape.bounds, QSizeF(1920, 1080));
  EXPECT_EQ(reshape.position, QPointF(960, 540));
}

// After one full reshape, a call is idle unless a setting or the window has changed.
TEST(DisplayLayer, ReshapeDoesOnlyThePendingWork) {
  DisplayLayer layer;
  layer.startWithFormat(formatOf(1920, 1080, 16.0 / 9.0));
  const auto window = windowOf(QSizeF(1600, 900));
  EXPECT_TRUE(layer.reshape(window).bounds);

  // Nothing changed: nothing to do.
  DisplayLayer::Reshape idle = layer.reshape(window);
  EXPECT_FALSE(idle.bounds);
  EXPECT_FALSE(idle.position);
  EXPECT_FALSE(idle.dispViewFrame);

  // A resized window alone moves the layer with it but keeps its size,
  // unless refitting is forced.
  idle = layer.reshape(windowOf(QSizeF(800, 450)));
  EXPECT_FALSE(idle.bounds);
  // Only position is reported here, at the new centre, because bounds keep their earlier size.
  EXPECT_EQ(idle.position, QPointF(400, 225));
  layer.forceAdjustToFitBounds(true);
  // While forcing is on, every window change yields bounds equal to the window, not only the first
  // one.
  EXPECT_EQ(layer.reshape(windowOf(QSizeF(800, 450))).bounds, QSizeF(800, 450));
  EXPECT_EQ(layer.reshape(windowOf(QSizeF(1280, 720))).bounds, QSizeF(1280, 720));
  layer.forceAdjustToFitBounds(false);

  // A new ratio is pending work.
  layer.setExternalAspectRatio(4.0 / 3.0);
  // 4:3 fitted into a 1280x720 window is 720*4/3 = 960 wide.
  EXPECT_EQ(layer.reshape(windowOf(QSizeF(1280, 720))).bounds, QSizeF(960, 720));
}

TEST(DisplayLayer, FillScreenCropsTheVideoViewAndGivesItsFrameBack) {
  struct Row {
    std::string name;
    double aspect;
    double external;
    QSizeF window;
    QRectF filled;
  };
  // Turning fill-screen on returns the cover frame centred on the window. For 4:3 in 1000x600 this
  // is 750 tall at y = (600-750)/2 = -75. For scope in 1920x1080 it is 2538 wide at x =
  // (1920-2538)/2 = -309. Turning it off returns the frame the view had before.
  const std::vector<Row> rows = {
      {"4:3 in a wide window is cropped above and below", 4.0 / 3.0, -1, QSizeF(1000, 600),
       QRectF(0, -75, 1000, 750)},
      {"scope in a 16:9 window is cropped at the sides", 2.35, -1, QSizeF(1920, 1080),
       QRectF(-309, 0, 2538, 1080)},
      {"the external ratio wins", 2.35, 4.0 / 3.0, QSizeF(1000, 600), QRectF(0, -75, 1000, 750)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DisplayLayer layer;
    layer.startWithFormat(formatOf(1920, 1080, row.aspect));
    layer.setExternalAspectRatio(row.external);
    const QRectF whole(QPointF(0, 0), row.window);
    // Narrower than the window, so restoring it later can be told apart from the whole window.
    const QRectF fitted(10, 0, 980, 600);  // the video view before fill-screen
    layer.reshape({whole, fitted, whole});

    layer.setFillScreen(true);
    const DisplayLayer::Reshape on = layer.reshape({whole, fitted, whole});
    ASSERT_TRUE(on.dispViewFrame);
    EXPECT_NEAR(on.dispViewFrame->x(), row.filled.x(), 0.05);
    EXPECT_NEAR(on.dispViewFrame->y(), row.filled.y(), 0.05);
    EXPECT_NEAR(on.dispViewFrame->width(), row.filled.width(), 0.05);
    EXPECT_NEAR(on.dispViewFrame->height(), row.filled.height(), 0.05);

    // Asking again for fill-screen must not save the cropped frame.
    layer.setFillScreen(true);
    // The layer is already in fill-screen, so there is no new frame, and the fitted frame stays
    // the one saved.
    EXPECT_FALSE(layer.reshape({whole, *on.dispViewFrame, whole}).dispViewFrame);

    layer.setFillScreen(false);
    // Turning fill-screen off gives back the fitted frame captured when it was turned on, not the
    // cropped frame passed in.
    EXPECT_EQ(layer.reshape({whole, *on.dispViewFrame, whole}).dispViewFrame, fitted);
  }
}

// With no format the ratio is -1, so fill-screen has no cover frame to give.
TEST(DisplayLayer, FillScreenWithoutRatioLeavesTheView) {
  DisplayLayer layer;
  const QRectF whole(0, 0, 1000, 600);
  layer.reshape({whole, whole, whole});
  const QRectF view(10, 0, 980, 600);
  layer.setFillScreen(true);
  EXPECT_FALSE(layer.reshape({whole, view, whole}).dispViewFrame);
  // Off again: the view gets its own frame back.
  layer.setFillScreen(false);
  EXPECT_EQ(layer.reshape({whole, view, whole}).dispViewFrame, view);
}

// Each flag is read back on its own, and setting one leaves the other as it was.
TEST(DisplayLayer, MirrorAndFlipAreIndependent) {
  DisplayLayer layer;
  EXPECT_FALSE(layer.mirror());
  EXPECT_FALSE(layer.flip());
  layer.setMirror(true);
  EXPECT_TRUE(layer.mirror());
  EXPECT_FALSE(layer.flip());
  layer.setFlip(true);
  layer.setMirror(false);
  EXPECT_FALSE(layer.mirror());
  EXPECT_TRUE(layer.flip());
}

// The video view's frame in its parent: fitted, centred, the fitted side
// rounded, so a picture of the window's own shape fills it exactly (a ratio
// carried as a 32-bit float would otherwise lose a row to truncation).
TEST(VideoViewFrame, FitAndCover) {
  struct Row {
    std::string name;
    QRect parent;
    double ratio;
    QRect fit, cover;
  };
  // Fit: 4:3 in 800x360 is 480 wide, centred at x = (800-480)/2 = 160. Cover: 800 wide is 600 tall
  // at y = -120. For 2.39 in 640x480, fit is 640/2.39 = 267.8, rounded to 268 at y = 106. Cover is
  // 480*2.39 = 1147.2, giving 1147 at x = -254.
  const std::vector<Row> rows = {
      {"16:9 as a float in 1920x1080",
       {0, 0, 1920, 1080},
       static_cast<double>(16.0f / 9.0f),
       {0, 0, 1920, 1080},
       {0, 0, 1920, 1080}},
      {"4:3 in a wide window: bands left and right",
       {0, 0, 800, 360},
       4.0 / 3.0,
       {160, 0, 480, 360},
       {0, -120, 800, 600}},
      {"2.39:1 in 4:3: bands above and below",
       {0, 0, 640, 480},
       2.39,
       {0, 106, 640, 268},
       {-254, 0, 1147, 480}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(display::aspectFit(row.parent, row.ratio), row.fit);
    EXPECT_EQ(display::aspectCover(row.parent, row.ratio), row.cover);
  }
}

}  // namespace
