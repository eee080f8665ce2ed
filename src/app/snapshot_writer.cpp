/*
 * Produces snapshot formats the engine does not write. The engine is asked for a PNG;
 * convertSnapshot loads it, deletes it, and hands the image to writeTga or to Qt's PPM writer.
 * Both writers go through QSaveFile, so a failed write leaves no partial target.
 */
#include "app/snapshot_writer.h"

#include <QFile>
#include <QSaveFile>

#include "platform/file_names.h"

namespace app {

bool engineWritesSnapshotFormat(const QString& extension) {
  return extension == QLatin1String("jpg") || extension == QLatin1String("png");
}

bool writeTga(const QImage& image, const QString& path, QString* problem) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  // The 18-byte header starts zeroed, so the ID length, colour map fields and origin stay 0. Width
  // and height are stored low byte first in two bytes each: 1920 gives 0x80 then 0x07.
  QByteArray bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<char>(rgb.width() & 0xFF);
  bytes[13] = static_cast<char>(rgb.width() >> 8);
  bytes[14] = static_cast<char>(rgb.height() & 0xFF);
  bytes[15] = static_cast<char>(rgb.height() >> 8);
  bytes[16] = 24;  // bits per pixel; descriptor 0: rows from the bottom
  bytes.reserve(18 + rgb.width() * rgb.height() * 3);
  // Rows go from the last scan line up to match descriptor 0, and each RGB888 pixel is written as
  // blue, green, red.
  for (int y = rgb.height() - 1; y >= 0; --y) {
    const uchar* row = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const uchar* p = row + 3 * x;
      bytes.append(static_cast<char>(p[2]))
          .append(static_cast<char>(p[1]))
          .append(static_cast<char>(p[0]));
    }
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (problem) *problem = path + ": " + file.errorString();
    return false;
  }
  return true;
}

bool convertSnapshot(const QString& png, const QString& target, const QString& extension,
                     QString* problem) {
  QImage image;
  const bool loaded = image.load(png, "PNG");
  // The temporary PNG is removed before the load result is checked, so it is gone even when
  // loading failed.
  QFile::remove(png);
  if (!loaded) {
    if (problem) *problem = target + ": the engine wrote no picture";
    return false;
  }
  if (extension == QLatin1String("tga")) return writeTga(image, target, problem);
  // Any extension other than "tga" is written as PPM.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PPM") || !file.commit()) {
    if (problem) *problem = target + ": " + file.errorString();
    return false;
  }
  return true;
}

}  // namespace app
