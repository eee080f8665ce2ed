#pragma once
// Snapshot formats the engine cannot write itself. The engine writes JPEG and
// PNG by the file's extension and anything else as JPEG whatever its name,
// so a PPM or TGA snapshot is taken as PNG and converted here.

#include <QImage>
#include <QString>

namespace app {

// Whether the engine writes files with `extension` itself.
bool engineWritesSnapshotFormat(const QString& extension);

// Writes `image` as an uncompressed 24-bit TGA file (bottom-up rows,
// blue-green-red). False with `*problem` set on failure.
bool writeTga(const QImage& image, const QString& path, QString* problem);

// Reads the PNG at `png` and writes it to `target` in the format of
// `extension` ("ppm" or "tga"); the PNG is removed either way. False with
// `*problem` set when nothing was written.
bool convertSnapshot(const QString& png, const QString& target, const QString& extension,
                     QString* problem);

}  // namespace app
