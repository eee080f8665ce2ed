/*
 * Renders a sheet of thumbnails into one RGB32 image and writes bytes to disk through a temporary
 * file. drawSheetPicture fills the background and sets the label font. It then hands each cell
 * whose place lies inside the grid to drawCell, which turns the stored image and paints a shadow,
 * the image and a time label placed by the grid. encodeSheetPng turns the image into PNG bytes in
 * memory. writeFileReplacing puts those bytes beside the target and renames them over it.
 */
#include "thumbnails/sheet_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTransform>
#include <cerrno>

#include "platform/file_problem.h"
#include "platform/write_all.h"
#include "thumbnails/clicked_image_view.h"

namespace thumbnails {
namespace {

const QColor kBackground(30, 30, 30);
const QColor kLabelBackground = QColor::fromRgbF(0.2f, 0.2f, 0.2f);  // white 0.2, opaque

// The shadow is filled before the image and offset 4 points right and down, so the image covers
// all of it but a strip along the lower and right edges; drawImage scales the picture into the
// cell's rect.
void drawCell(QPainter& painter, const SheetGrid& grid, const SheetCellPicture& cell) {
  const SheetPoint origin = grid.cellOrigin(cell.place);
  const QRect rect(origin.x, origin.y, grid.cellWidth, grid.cellHeight);
  QImage picture = cell.image;
  if (cell.rotation == 90 || cell.rotation == 180 || cell.rotation == 270) {
    picture = picture.transformed(QTransform().rotate(cell.rotation));
  }
  painter.fillRect(rect.translated(4, 4), QColor(0, 0, 0, 110));  // shadow
  painter.drawImage(rect, picture);

  const QString text = hintTimeText(cell.seconds);
  const QFontMetrics metrics(painter.font());
  // The label is 4 points wider than its text, the same rule the preview sheet's label widgets
  // use, so saved and shown labels sit alike.
  const int labelWidth = metrics.horizontalAdvance(text) + 4;
  const int labelHeight = metrics.height();
  const SheetPoint corner = grid.timeLabelOrigin(cell.place, labelWidth, labelHeight);
  const QRect label(corner.x, corner.y, labelWidth, labelHeight);
  painter.fillRect(label, kLabelBackground);
  painter.setPen(Qt::white);
  painter.drawText(label, Qt::AlignCenter, text);
}

}  // namespace

QImage drawSheetPicture(const SheetGrid& grid, const std::vector<SheetCellPicture>& cells) {
  QImage sheet(QSize(grid.contentWidth(), grid.contentHeight()), QImage::Format_RGB32);
  // A zero or unallocatable size gives a null image, returned as it is so the caller can test
  // isNull.
  if (sheet.isNull()) return sheet;
  sheet.fill(kBackground);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(11);
  painter.setFont(font);
  for (const SheetCellPicture& cell : cells) {
    // Cells with a place outside 0 … count−1 are skipped, so they are never drawn off the grid.
    if (cell.place >= 0 && cell.place < grid.count()) drawCell(painter, grid, cell);
  }
  return sheet;
}

QByteArray encodeSheetPng(const QImage& sheet) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!sheet.save(&buffer, "PNG")) return {};
  return png;
}

QString writeFileReplacing(const QByteArray& path, const QByteArray& bytes) {
  // The temporary goes in the target's own folder so the final rename stays on one file system:
  // "a.png" gives ".", "/a.png" gives "/", "dir/a.png" gives "dir".
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArray(".")
                            : slash == 0 ? QByteArray("/")
                                         : path.left(slash);
  QByteArray temp = folder + "/.solvimedia-sheet-XXXXXX";
  // mkstemp fills in the XXXXXX in place, so temp then holds the real name used by rename and
  // unlink.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return platform::reasonForErrno(errno);
  int error = platform::writeAll(fd, bytes);
  // The mode a new file gets (mkstemp makes it private); an old file keeps its own.
  struct stat old {};
  mode_t mode = 0666;
  if (::stat(path.constData(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put back at once; 0666 under
    // a umask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (!error && ::fchmod(fd, mode) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  // close is tried even after an error so the descriptor is released; its own error counts only
  // when nothing failed before.
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.constData(), path.constData()) != 0) error = errno;
  // On any failure the temporary is removed, so the target keeps what stood there.
  if (error) {
    ::unlink(temp.constData());
    return platform::reasonForErrno(error);
  }
  return {};
}

}  // namespace thumbnails
