/*
 * Checks the on-screen text line by driving it through its public calls and reading back its text,
 * opacity, owner, font size, geometry, hide timer and drawn pixels. Each case makes the line with
 * makeOsd as a child of an 800 x 600 parent that reads a preference file of its own, and table
 * cases delete the line at the end of each row. Texts land only while the line is active, the
 * owner decides whether a later text may replace the current one, and the hide timer hides the
 * line on its second tick after a text that restarts the countdown.
 */
#include "controls/osd_text.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/color.h"
#include "platform/preferences.h"
#include "support/temp_home.h"

namespace {

using controls::OsdText;
constexpr std::int32_t kTime = OsdText::kOwnerTime;
constexpr std::int32_t kMessage = OsdText::kOwnerMessage;

// An OSD line over an 800 x 600 view, with its own preference file.
class OsdTextTest : public ::testing::Test {
 protected:
  // Every case starts 600 points high, which gives the 36-point font that the resize case starts
  // from.
  void SetUp() override { parent_.resize(800, 600); }

  // The line is a child of parent_, so deleting it also removes it from the view; cases that
  // change preferences write them before this call.
  OsdText& makeOsd() {
    osd_ = new OsdText(&parent_, prefs_);
    return *osd_;
  }
  // The tests take the first QTimer child of the line to be its hide timer.
  QTimer* hideTimer() const { return osd_->findChild<QTimer*>(); }

  testsupport::TempHome home_;
  QTemporaryDir dir_;
  // Members are built in declaration order, so dir_ exists before its path names the preference
  // file.
  platform::Preferences prefs_{dir_.path() + "/Solvimedia.conf"};
  QWidget parent_;
  OsdText* osd_ = nullptr;  // owned by parent_
};

TEST_F(OsdTextTest, StartsHiddenInactiveAndOwnedByMessages) {
  OsdText& osd = makeOsd();
  EXPECT_FALSE(osd.isActive());
  EXPECT_EQ(osd.opacity(), 0.0);
  EXPECT_TRUE(osd.isHidden());
  EXPECT_EQ(osd.owner(), kMessage);
  EXPECT_EQ(osd.frontColor(), QColor::fromRgbF(1, 1, 1, 1));
  EXPECT_EQ(osd.autoHideTimeInterval(), 5.0);
  ASSERT_NE(hideTimer(), nullptr);
  EXPECT_TRUE(hideTimer()->isActive());
  EXPECT_EQ(hideTimer()->interval(), 3000) << "(5 + 1) / 2 seconds";
  EXPECT_TRUE(osd.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(OsdTextTest, FontSizeFollowsTheParentHeightBetweenTheLimits) {
  struct Row {
    const char* name;
    int height;
    double size;
  };
  // The rows follow size = height × 0.04 + 12, kept between 24 and 48: 450 gives 18 + 12 = 30 and
  // 900 gives 48, while 100 and 0 fall below the minimum and 1400 lies above the maximum.
  const Row rows[] = {
      {"small view takes the minimum", 100, 24},
      {"300 points", 300, 24},
      {"between", 450, 30},
      {"600 points", 600, 36},
      {"900 points", 900, 48},
      {"taller view keeps the maximum", 1400, 48},
      {"no height at all", 0, 24},
  };
  OsdText& osd = makeOsd();
  // An inactive line drops its texts, so without this call nothing would be measured.
  osd.setActive(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    parent_.resize(800, row.height);
    // A text is set after each resize so that the line measures the new parent height.
    osd.setStringValue(QString("Volume: 50"), kMessage, true);
    EXPECT_DOUBLE_EQ(osd.fontSize(), row.size);
    EXPECT_NEAR(QFontInfo(osd.font()).pixelSize(), row.size, 1.0) << "sizes are in pixels";
    EXPECT_GE(osd.height(), QFontInfo(osd.font()).pixelSize()) << "the line fits its text";
  }
}

TEST_F(OsdTextTest, FontLimitsComeFromThePreferences) {
  struct Row {
    const char* name;
    double min;
    double max;
    int height;
    double size;
  };
  // These rows use the same rule with ratio (max - min) / 600 and offset (3 × min - max) / 2, so
  // limits of 10 and 70 at 2000 points give 180, cut to 70; with both limits at 0 the table
  // expects 1.
  const Row rows[] = {
      // ratio (70 - 10) / 600 = 0.1, offset (30 - 70) / 2 = -20
      {"wider range", 10, 70, 600, 40},
      {"wider range, tall view", 10, 70, 2000, 70},
      // A minimum above the maximum: the maximum wins.
      {"crossed limits", 50, 20, 600, 20},
      {"no usable size", 0, 0, 600, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    prefs_.setValue("OSDFontSizeMin", row.min);
    prefs_.setValue("OSDFontSizeMax", row.max);
    OsdText& osd = makeOsd();
    osd.setActive(true);
    parent_.resize(800, row.height);
    osd.setStringValue(QString("Paused"), kMessage, true);
    EXPECT_DOUBLE_EQ(osd.fontSize(), row.size);
    // Removes this row's line before the next row makes one that reads the new limits.
    delete osd_;
  }
}

// What a sequence of calls leaves on screen. Steps put a text up (or re-render
// with no text) or tick the hide timer.
TEST_F(OsdTextTest, OwnersDecideWhoMayReplaceTheText) {
  // One call in a sequence: a tick calls tryToHide and reads no other field, and any other step
  // passes text, owner and updateTimer to setStringValue.
  struct Step {
    bool tick;
    std::optional<QString> text;
    std::int32_t owner;
    bool updateTimer;
  };
  const auto show = [](std::optional<QString> text, std::int32_t owner, bool updateTimer) {
    return Step{false, std::move(text), owner, updateTimer};
  };
  const Step tick{true, std::nullopt, 0, false};
  struct Row {
    const char* name;
    std::vector<Step> steps;
    QString text;
    double opacity;
    std::int32_t owner;
  };
  // Read together, the rows expect a message to replace the time. A time text sent without a timer
  // restart leaves a message standing. A refresh with updateTimer false neither restarts the
  // countdown nor brings back a hidden line. A text with updateTimer true restarts the countdown,
  // so one tick later the line is still up.
  const std::vector<Row> rows = {
      {"a message replaces the time",
       {show("00:00:01", kTime, true), show("Paused", kMessage, true)},
       "Paused",
       1,
       kMessage},
      {"a time refresh over a message changes nothing",
       {show("Volume: 50", kMessage, true), show("00:00:02", kTime, false)},
       "Volume: 50",
       1,
       kMessage},
      {"a time refresh updates the time on screen",
       {show("00:00:01", kTime, true), show("00:00:02", kTime, false)},
       "00:00:02",
       1,
       kTime},
      {"a refresh while hidden does not bring the line back",
       {show("00:00:01", kTime, true), tick, tick, show("00:00:09", kTime, false)},
       "00:00:01",
       0,
       kTime},
      {"hidden on the second tick",
       {show("Paused", kMessage, true), tick, tick},
       "Paused",
       0,
       kMessage},
      {"still shown after the first tick",
       {show("Paused", kMessage, true), tick},
       "Paused",
       1,
       kMessage},
      {"a refresh does not restart the countdown",
       {show("00:00:01", kTime, true), tick, show("00:00:02", kTime, false), tick},
       "00:00:02",
       0,
       kTime},
      {"a new message restarts the countdown",
       {show("Paused", kMessage, true), tick, show("Playing", kMessage, true), tick},
       "Playing",
       1,
       kMessage},
      {"the time put up again comes back",
       {show("Paused", kMessage, true), tick, tick, show("00:00:03", kTime, true)},
       "00:00:03",
       1,
       kTime},
      {"a re-render keeps text and owner",
       {show("Paused", kMessage, true), show(std::nullopt, kMessage, false)},
       "Paused",
       1,
       kMessage},
      {"the empty message blanks the line",
       {show("Paused", kMessage, true), show("", kMessage, true)},
       "",
       1,
       kMessage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OsdText& osd = makeOsd();
    osd.setActive(true);
    for (const Step& step : row.steps) {
      if (step.tick) {
        osd.tryToHide();
      } else {
        osd.setStringValue(step.text, step.owner, step.updateTimer);
      }
    }
    EXPECT_EQ(osd.text(), row.text);
    EXPECT_EQ(osd.opacity(), row.opacity);
    // The line is hidden exactly when its opacity is 0, and these rows only expect 0 or 1.
    EXPECT_EQ(osd.isHidden(), row.opacity == 0);
    EXPECT_EQ(osd.owner(), row.owner);
    // Removes this row's line; makeOsd sets osd_ again in the next row.
    delete osd_;
  }
}

// While inactive, a text changes neither the text, the opacity nor the owner, and turning inactive
// keeps what is already shown.
TEST_F(OsdTextTest, TextsWhileInactiveAreDropped) {
  OsdText& osd = makeOsd();
  osd.setStringValue(QString("00:00:05"), kTime, true);
  EXPECT_EQ(osd.opacity(), 0.0);
  EXPECT_EQ(osd.text(), "");
  EXPECT_EQ(osd.owner(), kMessage) << "the owner stays";

  osd.setActive(true);
  osd.setStringValue(QString("Paused"), kMessage, true);
  osd.setActive(false);
  osd.setStringValue(QString("Playing"), kMessage, true);
  EXPECT_EQ(osd.text(), "Paused");
  EXPECT_EQ(osd.opacity(), 1.0) << "going inactive does not hide";
}

// A std::nullopt text with the current owner re-renders what is shown at the parent's new height,
// so 900 points give 48. The tick before it and the one after make two ticks, so the line hides.
TEST_F(OsdTextTest, AResizeReRendersTheCurrentTextAtTheNewSize) {
  OsdText& osd = makeOsd();
  osd.setActive(true);
  osd.setStringValue(QString("00:00:01"), kTime, true);
  ASSERT_EQ(osd.fontSize(), 36.0);
  osd.tryToHide();

  parent_.resize(1200, 900);
  osd.setStringValue(std::nullopt, osd.owner(), false);
  EXPECT_EQ(osd.fontSize(), 48.0);
  EXPECT_EQ(osd.text(), "00:00:01");
  osd.tryToHide();
  EXPECT_EQ(osd.opacity(), 0.0) << "the re-render did not restart the countdown";
}

TEST_F(OsdTextTest, TheHideTimerHidesTheLineOnItsSecondTick) {
  OsdText& osd = makeOsd();
  osd.setActive(true);
  osd.setStringValue(QString("Paused"), kMessage, true);
  // A new interval restarts the timer: ticks at 505 and 1010 ms from here.
  osd.setAutoHideTimeInterval(0.01);
  // Timing starts right after the restart, so the elapsed time covers both ticks.
  QElapsedTimer elapsed;
  elapsed.start();
  ASSERT_TRUE(
      testsupport::processEventsUntil([&] { return osd.opacity() == 0; }, std::chrono::seconds(5)));
  // Coarse timers may fire up to 5 % early.
  EXPECT_GE(elapsed.elapsed(), 950) << "not before the second tick";
}

// Intervals of zero, below zero or NaN leave the 5 s default and its 3000 ms period. 1e12 s is
// kept as the interval, but its period of 5e14 ms is cut to INT_MAX, the largest value an int
// timer interval holds.
TEST_F(OsdTextTest, HideIntervalsThatAreNotPositiveChangeNothing) {
  struct Row {
    const char* name;
    double seconds;
    double interval;
    int periodMs;
  };
  const Row rows[] = {
      {"one second", 1, 1, 1000},
      {"zero keeps the old period", 0, 5, 3000},
      {"negative keeps the old period", -2, 5, 3000},
      {"not a number keeps the old period", std::numeric_limits<double>::quiet_NaN(), 5, 3000},
      {"a period too long for a timer is cut", 1e12, 1e12, INT_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OsdText& osd = makeOsd();
    osd.setAutoHideTimeInterval(row.seconds);
    EXPECT_EQ(osd.autoHideTimeInterval(), row.interval);
    EXPECT_TRUE(hideTimer()->isActive());
    EXPECT_EQ(hideTimer()->interval(), row.periodMs);
    delete osd_;
  }
}

TEST_F(OsdTextTest, AutoHideTimeComesFromThePreferences) {
  prefs_.setValue("OSDAutoHideTime", 2.0);
  OsdText& osd = makeOsd();
  EXPECT_EQ(osd.autoHideTimeInterval(), 2.0);
  // The period is (2 + 1) / 2 = 1.5 s, half of one second more than the interval.
  EXPECT_EQ(hideTimer()->interval(), 1500);
}

// The line sits 20 points in from each side and 25 points down, so 800 - 40 gives a width of 760.
// A parent 30 points wide gives -10, which is held at 0, and the height stays what the text gave.
TEST_F(OsdTextTest, ResetPositionSpansTheParentBelowItsTop) {
  OsdText& osd = makeOsd();
  osd.setActive(true);
  osd.setStringValue(QString("Paused"), kMessage, true);
  const int height = osd.height();
  osd.resetPosition();
  EXPECT_EQ(osd.geometry(), QRect(20, 25, 760, height));

  parent_.resize(30, 200);
  osd.resetPosition();
  EXPECT_EQ(osd.geometry(), QRect(20, 25, 0, height)) << "never a negative width";
}

// Counts the pixels of the widget as drawn that `match` accepts.
template <class Match>
int countPixelsWhere(QWidget& widget, Match match) {
  // grab paints the widget together with its children, so grabbing parent_ includes the line over
  // the background.
  const QImage image = widget.grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += match(image.pixelColor(x, y)) ? 1 : 0;
  }
  return count;
}

int countPixels(QWidget& widget, const QColor& colour) {
  return countPixelsWhere(widget, [&](const QColor& pixel) {
    return std::abs(pixel.red() - colour.red()) < 16 &&
           std::abs(pixel.green() - colour.green()) < 16 &&
           std::abs(pixel.blue() - colour.blue()) < 16;
  });
}

// The window fill is set through the palette so that the grabbed parent has a known colour under
// the text.
TEST_F(OsdTextTest, DrawsInTheFrontColourTakenWithTheNextText) {
  QPalette background = parent_.palette();
  background.setColor(QPalette::Window, QColor(40, 60, 120));
  parent_.setPalette(background);
  parent_.setAutoFillBackground(true);
  OsdText& osd = makeOsd();
  osd.setActive(true);
  parent_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));

  osd.setStringValue(QString("MMMM"), kMessage, true);
  osd.resetPosition();
  EXPECT_GT(countPixels(parent_, Qt::white), 50);
  // The background is (40, 60, 120); only the black shadow darkens it.
  EXPECT_GT(countPixelsWhere(parent_, [](const QColor& pixel) { return pixel.blue() < 100; }), 20)
      << "the shadow";

  // The new front colour is taken up by the next setStringValue, not at once, so the white text
  // stays on screen.
  osd.setFrontColor(Qt::red);
  EXPECT_GT(countPixels(parent_, Qt::white), 50) << "the colour waits for the next text";
  EXPECT_EQ(countPixels(parent_, Qt::red), 0);

  osd.setStringValue(QString("MMMM"), kMessage, true);
  EXPECT_GT(countPixels(parent_, Qt::red), 50);
  EXPECT_EQ(countPixels(parent_, Qt::white), 0);

  // Two ticks hide the line, so none of its red is drawn afterwards.
  osd.tryToHide();
  osd.tryToHide();
  EXPECT_EQ(countPixels(parent_, Qt::red), 0) << "hidden";
}

TEST_F(OsdTextTest, MarkupInATextShowsAsWritten) {
  OsdText& osd = makeOsd();
  osd.setActive(true);
  // Read as markup, the tags would vanish and the line would show "Sub: x.srt"
  // in bold; shown as written, the tags take their own room on the line.
  osd.setStringValue("Sub: x.srt", kMessage, true);
  const int withoutTags = osd.sizeHint().width();
  osd.setStringValue("Sub: <b>x</b>.srt", kMessage, true);
  const int tagsWidth = QFontMetrics(osd.font()).horizontalAdvance("<b></b>");
  EXPECT_NEAR(osd.sizeHint().width() - withoutTags, tagsWidth, 2);
}

}  // namespace
