/*
 * Checks two choices made when a video starts showing: whether the first picture keeps the
 * window's size, and which ratio a later size announcement fits the window to.
 */
#include "display/display_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using display::FirstDisplaySizing;

TEST(DisplayStart, FirstDisplayKeepsTheSizeOnlyWhenPlayingOnWithoutResizing) {
  struct Row {
    std::string name;
    bool dontResize;
    bool finalized;
    FirstDisplaySizing expected;
  };
  // Only dontResize with an unfinalized playback keeps the size; either a finalized playback or a
  // wish to resize zooms to the initial size.
  const std::vector<Row> rows = {
      {"next file of continuous play", true, false, FirstDisplaySizing::kKeepWindowSize},
      {"first file after a finished playback", true, true, FirstDisplaySizing::kZoomToInitialSize},
      {"resizing wanted", false, false, FirstDisplaySizing::kZoomToInitialSize},
      {"resizing wanted after a finished playback", false, true,
       FirstDisplaySizing::kZoomToInitialSize},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(display::firstDisplaySizing(row.dontResize, row.finalized), row.expected);
  }
}

TEST(DisplayStart, LaterAnnouncementFitsTheForcedRatioWithoutItsBands) {
  // 16:9 forced with both bands of 0.1 (k = 1.2): the video gets 16/9 / 1.2.
  const double ratio = display::laterDisplayRatio(16.0 / 9.0, 1.2);
  EXPECT_DOUBLE_EQ(ratio, 16.0 / 9.0 / 1.2);
  // A positive forced ratio wins over the 4:3 given second; with -1 the fit falls back to that
  // 4:3.
  EXPECT_DOUBLE_EQ(display::laterDisplayFitRatio(ratio, 4.0 / 3.0), ratio);
  // Nothing forced: the video's own ratio.
  EXPECT_EQ(display::laterDisplayRatio(-1, 1.2), -1);
  EXPECT_DOUBLE_EQ(display::laterDisplayFitRatio(display::laterDisplayRatio(-1, 1.2), 4.0 / 3.0),
                   4.0 / 3.0);
}

}  // namespace
