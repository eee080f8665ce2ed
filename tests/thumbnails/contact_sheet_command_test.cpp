// The "--contact-sheet" command, run as the real binary on generated media.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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

// Starts the binary with the given arguments and waits up to 120 s. It reads standard output and
// standard error only after that wait and decodes both as UTF-8. The status is the exit code when
// QProcess reports a normal exit, and -1 when it reports a crash exit.
RunResult runSolvimedia(const QStringList& args) {
  QProcess process;
  process.start(SOLVIMEDIA_BINARY, args);
  process.waitForFinished(120000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Converts a fixture's path for QProcess. mediaPath builds the file the first time it is asked
// for.
QString path(Media media) { return QString::fromStdString(mediaPath(media)); }

// The gap in pixels around every cell and between cells. A sheet spans columns × (cellWidth +
// kBorder) + kBorder pixels across.
constexpr int kBorder = 12;
// The sheet's background colour. It is expected in the border, and never a quarter of the way into
// a cell.
const QRgb kBackground = qRgb(30, 30, 30);
// The colour expected at the bottom-right corner of each cell's time label.
const QRgb kLabel = qRgb(51, 51, 51);

// One expected grid. The cell height follows from the width and the displayed aspect. 96 wide at
// 4:3 gives 72. A 320x240 picture turned 90 degrees is 3:4, so 90 wide gives 120.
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
  // The second row asks for 4 columns but only 2 pictures. It expects the grid to shrink to 2
  // columns and 1 row.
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
    // A fresh temporary folder per row, so one row's sheet can never satisfy another row's checks.
    testsupport::TempHome home;
    const QString output = home.path() + "/sheet.png";
    const RunResult run = runSolvimedia(QStringList{"--contact-sheet", path(row.media)} +
                                        row.options + QStringList{"-o", output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Wrote " + output)) << run.out.toStdString();

    const QImage sheet(output);
    ASSERT_FALSE(sheet.isNull());
    // For the first row: 3 × (96 + 12) + 12 = 336 wide. The height check below gives 2 × (72 + 12)
    // + 12 = 180.
    EXPECT_EQ(sheet.width(), row.columns * (row.cellWidth + kBorder) + kBorder);
    EXPECT_EQ(sheet.height(), row.rows * (row.cellHeight + kBorder) + kBorder);
    // (6, 6) lies inside the top-left border, before the first cell starts at 12.
    EXPECT_EQ(sheet.pixel(kBorder / 2, kBorder / 2), kBackground);
    for (int r = 0; r < row.rows; ++r) {
      for (int c = 0; c < row.columns; ++c) {
        SCOPED_TRACE(QString("cell %1,%2").arg(c).arg(r).toStdString());
        // Left edge of cell c: one border, then c steps of a cell plus a gap. Column 2 of the
        // first row starts at 12 + 2 × 108 = 228.
        const int x = kBorder + c * (row.cellWidth + kBorder);
        const int y = kBorder + r * (row.cellHeight + kBorder);
        // A quarter of the way in is inside the picture and clear of the bottom-right label, so it
        // must not be background.
        EXPECT_NE(sheet.pixel(x + row.cellWidth / 4, y + row.cellHeight / 4), kBackground);
        // Bottom-right corner of the label, 3 pixels in from the cell's.
        EXPECT_EQ(sheet.pixel(x + row.cellWidth - 4, y + row.cellHeight - 4), kLabel);
      }
    }
  }
}

// An expected failure: the exit status and a piece of text that standard error must contain.
struct ErrorRow {
  const char* name;
  QStringList args;
  int status;
  QString message;
};

TEST(ContactSheetCommandTest, BadInputGetsAClearMessage) {
  // One temporary folder holds every special input the rows below point at.
  testsupport::TempHome places;
  const QString folder = places.path() + "/folder";
  QDir().mkpath(folder);
  const QString empty = places.path() + "/empty.mp4";
  // The QFile is closed when the statement ends, leaving a file of zero bytes.
  QFile(empty).open(QIODevice::WriteOnly);
  const QString fifo = places.path() + "/fifo.mp4";
  // A named pipe, readable only by its owner. The row below expects it to be refused as not a
  // media file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString loop = places.path() + "/loop.mp4";
  // A symbolic link that points at itself, so resolving it never ends.
  QFile::link(loop, loop);
  const QString video = path(Media::SmallH264);
  // Status 2 marks a bad command line and status 1 a problem with a file. The message need only be
  // contained in standard error.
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
      {"missing file",
       {"--contact-sheet", "/nonexistent/clip.mp4"},
       1,
       "cannot read /nonexistent/clip.mp4: does not exist"},
      {"a folder", {"--contact-sheet", folder}, 1, "is a folder"},
      {"an empty file", {"--contact-sheet", empty}, 1, "is empty"},
      {"a fifo", {"--contact-sheet", fifo}, 1, "not a media file"},
      {"a link loop", {"--contact-sheet", loop}, 1, "symbolic link loop"},
      {"output in a missing folder",
       {"--contact-sheet", video, "-o", places.path() + "/missing/sheet.png"},
       1,
       "cannot write the sheet to " + places.path() + "/missing/sheet.png: does not exist"},
      {"output is a folder", {"--contact-sheet", video, "-o", folder}, 1, "is a folder"},
      {"audio only",
       {"--contact-sheet", path(Media::AudioOnly)},
       1,
       "no video picture can be read from"},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::TempHome home;
    // Rows without their own "-o" write into this row's folder. That way the no-sheet check below
    // looks where a sheet would have landed.
    const QStringList args = row.args.contains("-o")
                                 ? row.args
                                 : row.args + QStringList{"-o", home.path() + "/sheet.png"};
    // Each failing row must leave no sheet at the default output path.
    const RunResult run = runSolvimedia(args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_TRUE(run.err.contains(row.message)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.path() + "/sheet.png"));
    // Checked before any decoding.
    EXPECT_FALSE(run.err.contains("rotate degree")) << run.err.toStdString();
  }
}

// SHA-256 of the whole file, or an empty array when it cannot be opened. A video that was removed
// therefore also compares unequal.
QByteArray digestOf(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The video is never overwritten by its own sheet, also through a link.
TEST(ContactSheetCommandTest, RefusesToWriteOverTheVideo) {
  testsupport::TempHome home;
  const QString video = home.path() + "/clip.mp4";
  ASSERT_TRUE(QFile::copy(path(Media::SmallH264), video));
  const QString link = home.path() + "/link.png";
  ASSERT_TRUE(QFile::link(video, link));
  const QByteArray before = digestOf(video);
  // The same target spelled three ways: its absolute path, a symbolic link to it, and a relative
  // name.
  for (const QString& output : {video, link, QStringLiteral("clip.mp4")}) {
    SCOPED_TRACE(output.toStdString());
    QProcess process;
    // Makes the relative "clip.mp4" resolve to the video itself.
    process.setWorkingDirectory(home.path());
    process.start(SOLVIMEDIA_BINARY, {"--contact-sheet", video, "-o", output});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("it is the video file itself"));
    // An unchanged digest shows the video was neither truncated nor replaced.
    EXPECT_EQ(digestOf(video), before);
  }
}

// A write that fails (here: over the file size limit) leaves the sheet that
// stood there whole, and says why.
TEST(ContactSheetCommandTest, AFailedWriteKeepsTheOldSheet) {
  testsupport::TempHome home;
  const QString sheet = home.path() + "/sheet.png";
  {
    // The braces close the file before the run, so the old bytes are on disk.
    QFile old(sheet);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old sheet");
  }
  QProcess process;
  // Without the signal, a write over the limit fails with EFBIG.
  process.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"",
                            SOLVIMEDIA_BINARY, "--contact-sheet", path(Media::SmallH264), "--count",
                            "20", "--width", "320", "-o", sheet});
  ASSERT_TRUE(process.waitForFinished(120000));
  const QString err = QString::fromUtf8(process.readAllStandardError());
  EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
  // The message names the target path, then gives a reason after the colon.
  EXPECT_TRUE(err.contains("cannot write " + sheet + ": ")) << err.toStdString();
  QFile old(sheet);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "the old sheet");
  // QDir::Hidden makes a leftover dot-named temporary file count too.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"sheet.png"});  // no temporary file left behind
}

// Standard output holds the result only; the pipeline's lines go to
// standard error.
TEST(ContactSheetCommandTest, DiagnosticsGoToStandardError) {
  testsupport::TempHome home;
  const QString output = home.path() + "/sheet.png";
  // A raw H.264 stream with no container.
  const RunResult run =
      runSolvimedia({"--contact-sheet", path(Media::RawH264), "--count", "4", "-o", output});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("rotate degree: 0")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("use seek timestamp")) << run.err.toStdString();
  // Every non-empty line of standard output must be a result line.
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    EXPECT_TRUE(line.startsWith("Wrote ") || line.startsWith("The file gave "))
        << line.toStdString();
  }
}

// Fewer distinct pictures than cells: one cell per picture, and the command
// says how many the file gave.
TEST(ContactSheetCommandTest, RepeatedPicturesAreReportedNotDrawn) {
  // Three inputs that yield only one distinct picture.
  const struct {
    const char* name;
    Media media;
  } rows[] = {{"raw h264", Media::TimeCodedRawH264},
              {"one key frame", Media::OneKeyFrame},
              {"one frame", Media::OneFrame}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::TempHome home;
    const QString output = home.path() + "/sheet.png";
    const RunResult run =
        runSolvimedia({"--contact-sheet", path(row.media), "--width", "64", "-o", output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Of the 25 requested cells only 1 is drawn, in a 1 × 1 grid.
    EXPECT_TRUE(run.out.contains(": 1 of 25 thumbnails, 1 x 1 cells")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(
        "The file gave 1 distinct picture; 24 of the 25 times would have repeated a picture"))
        << run.out.toStdString();
    const QImage sheet(output);
    // One 64-pixel cell plus a border on each side: 64 + 24 = 88.
    EXPECT_EQ(sheet.width(), 64 + 2 * kBorder);
  }
}

// A file name that is not UTF-8 is read, and its sheet named, by its bytes.
TEST(ContactSheetCommandTest, ANameThatIsNotUtf8IsThumbnailed) {
  testsupport::TempHome home;
  // The folder's name in the local 8-bit encoding, so raw bytes can be appended to it.
  const QByteArray folder = QFile::encodeName(home.path());
  ASSERT_TRUE(QFile::copy(path(Media::SmallH264), home.path() + "/plain.mp4"));
  ASSERT_EQ(
      ::rename((folder + "/plain.mp4").constData(), (folder + "/bad\xff\xfe.mp4").constData()), 0);
  QProcess process;
  process.setWorkingDirectory(home.path());
  // QProcess would re-encode the argument: the shell passes the bytes.
  process.start("/bin/sh",
                {"-c", "exec \"$0\" --contact-sheet \"$(printf 'bad\\377\\376.mp4')\" --count 2",
                 SOLVIMEDIA_BINARY});
  ASSERT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  struct stat info {};
  // With no -o, the sheet takes the video's byte name, minus ".mp4", plus "-sheet.png", in the
  // same folder. stat finds only that exact byte name.
  EXPECT_EQ(::stat((folder + "/bad\xff\xfe-sheet.png").constData(), &info), 0);
}

// A picture with an extreme sample aspect ratio (1/100) gets a cell at most
// four times as high as wide, not one of 100 times.
TEST(ContactSheetCommandTest, ACellsHeightIsCapped) {
  testsupport::TempHome home;
  const QString output = home.path() + "/sheet.png";
  const RunResult run = runSolvimedia(
      {"--contact-sheet", path(Media::ThinPixels), "--count", "1", "--width", "100", "-o", output});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QImage sheet(output);
  // The cap turns a 100-wide cell into 400 high, not 10000. Adding a border on each side gives
  // 424.
  EXPECT_EQ(sheet.height(), 400 + 2 * kBorder);
  EXPECT_EQ(sheet.width(), 100 + 2 * kBorder);
}

}  // namespace
