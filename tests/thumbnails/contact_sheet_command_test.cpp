// The "--contact-sheet" command, run as the real binary on generated media.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include "media_fixtures.h"
#include "support/temp_home.h"

namespace {

using thumbnails_test::Media;
using thumbnails_test::mediaPath;

struct RunResult {
  int status;
  QString out;
  QString err;
};

RunResult runSolvimedia(const QStringList& args) {
  QProcess process;
  process.start(SOLVIMEDIA_BINARY, args);
  process.waitForFinished(120000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

QString path(Media media) { return QString::fromStdString(mediaPath(media)); }

constexpr int kBorder = 12;
const QRgb kBackground = qRgb(30, 30, 30);
const QRgb kLabel = qRgb(51, 51, 51);

struct SheetRow {
  const char* name;
  Media media;
  QStringList options;
  int columns, rows, cellWidth, cellHeight;
};

// The grid: cells of the asked width and the picture's displayed aspect, the
// gap around them, a picture in every cell, the time label in each cell's
// bottom-right corner.
TEST(ContactSheetCommandTest, WritesTheGrid) {
  const SheetRow rows[] = {
      {"4:3, six in three columns",
       Media::SmallH264,
       {"--count", "6", "--columns", "3", "--width", "96"},
       3,
       2,
       96,
       72},
      {"rotated 90 degrees: portrait cells",
       Media::Rotate90,
       {"--count", "2", "--columns", "4", "--width", "90"},
       2,
       1,
       90,
       120},
  };
  for (const SheetRow& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::TempHome home;
    const QString output = home.path() + "/sheet.png";
    const RunResult run = runSolvimedia(QStringList{"--contact-sheet", path(row.media)} +
                                        row.options + QStringList{"-o", output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Wrote " + output)) << run.out.toStdString();

    const QImage sheet(output);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(sheet.width(), row.columns * (row.cellWidth + kBorder) + kBorder);
    EXPECT_EQ(sheet.height(), row.rows * (row.cellHeight + kBorder) + kBorder);
    EXPECT_EQ(sheet.pixel(kBorder / 2, kBorder / 2), kBackground);
    for (int r = 0; r < row.rows; ++r) {
      for (int c = 0; c < row.columns; ++c) {
        SCOPED_TRACE(QString("cell %1,%2").arg(c).arg(r).toStdString());
        const int x = kBorder + c * (row.cellWidth + kBorder);
        const int y = kBorder + r * (row.cellHeight + kBorder);
        EXPECT_NE(sheet.pixel(x + row.cellWidth / 4, y + row.cellHeight / 4), kBackground);
        // Bottom-right corner of the label, 3 pixels in from the cell's.
        EXPECT_EQ(sheet.pixel(x + row.cellWidth - 4, y + row.cellHeight - 4), kLabel);
      }
    }
  }
}

struct ErrorRow {
  const char* name;
  QStringList args;
  int status;
  const char* message;
};

TEST(ContactSheetCommandTest, BadInputGetsAClearMessage) {
  const ErrorRow rows[] = {
      {"no file", {"--contact-sheet"}, 2, "no video file given"},
      {"count zero",
       {"--contact-sheet", path(Media::SmallH264), "--count", "0"},
       2,
       "--count takes a whole number from 1 to 1000"},
      {"width not a number",
       {"--contact-sheet", path(Media::SmallH264), "--width", "wide"},
       2,
       "--width takes a whole number"},
      {"unknown option",
       {"--contact-sheet", path(Media::SmallH264), "--rows", "3"},
       2,
       "unknown option '--rows'"},
      {"missing file", {"--contact-sheet", "/nonexistent/clip.mp4"}, 1, "no such file"},
      {"audio only",
       {"--contact-sheet", path(Media::AudioOnly)},
       1,
       "no video picture can be read from"},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::TempHome home;
    const RunResult run = runSolvimedia(row.args + QStringList{"-o", home.path() + "/sheet.png"});
    EXPECT_EQ(run.status, row.status);
    EXPECT_TRUE(run.err.contains(row.message)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.path() + "/sheet.png"));
  }
}

}  // namespace
