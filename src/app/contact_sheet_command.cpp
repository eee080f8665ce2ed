#include "app/contact_sheet_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "thumbnails/diagnostics.h"
#include "thumbnails/frame_listener.h"
#include "thumbnails/sheet_grid.h"
#include "thumbnails/sheet_picture.h"
#include "thumbnails/thumbnail_retriever.h"
#include "thumbnails/video_probe.h"

namespace app {
namespace {

constexpr const char* kOption = "--contact-sheet";
constexpr int kBorder = 12;  // gap between cells and around them, as on the large preview sheet
struct Options {
  QString file;
  int count = 25;
  int columns = 5;
  int width = 288;
  QString output;
};

// Collects the frames of one batch; frames arrive on decoder threads.
class SheetListener : public thumbnails::FrameListener {
 public:
  void onFrame(std::unique_ptr<thumbnails::VideoFrame> frame) override {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.push_back(std::move(frame));
  }
  void onFrameDone(bool) override {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  void onError(const std::string&) override {}

  // Call after the retriever has stopped.
  std::vector<std::unique_ptr<thumbnails::VideoFrame>> takeFrames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(frames_);
  }
  bool done() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<thumbnails::VideoFrame>> frames_;
  bool done_ = false;
};

bool parseNumber(const QString& text, int min, int max, int& value) {
  bool ok = false;
  const int parsed = text.toInt(&ok);
  if (!ok || parsed < min || parsed > max) return false;
  value = parsed;
  return true;
}

// Empty on success, else the usage problem.
QString parseOptions(const QStringList& args, Options& options) {
  struct NumberOption {
    const char* name;
    int* value;
    int min;
    int max;
  };
  const NumberOption numbers[] = {{"--count", &options.count, 1, 1000},
                                  {"--columns", &options.columns, 1, 100},
                                  {"--width", &options.width, 16, 4096}};
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    bool matched = false;
    for (const NumberOption& number : numbers) {
      if (arg != QLatin1String(number.name)) continue;
      matched = true;
      if (!hasValue || !parseNumber(args[++i], number.min, number.max, *number.value)) {
        return QStringLiteral("%1 takes a whole number from %2 to %3")
            .arg(QLatin1String(number.name))
            .arg(number.min)
            .arg(number.max);
      }
    }
    if (matched) continue;
    if (arg == QLatin1String("-o")) {
      if (!hasValue) return QStringLiteral("-o takes the name of the PNG file to write");
      options.output = args[++i];
    } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
      return QStringLiteral("unknown option '%1'").arg(arg);
    } else if (options.file.isEmpty()) {
      options.file = arg;
    } else {
      return QStringLiteral("one file at a time ('%1' is one too many)").arg(arg);
    }
  }
  if (options.file.isEmpty()) return QStringLiteral("no video file given");
  return {};
}

bool isQuarterTurn(int rotation) { return rotation == 90 || rotation == 270; }

// A cell is at most this many times as high as it is wide: a picture with an
// extreme sample aspect ratio (1/100) would otherwise ask for a sheet of
// gigabytes.
constexpr int kMaxCellHeightPerWidth = 4;
// The largest sheet drawn, in pixels (4 bytes each).
constexpr qint64 kMaxSheetPixels = qint64(128) << 20;

// The cells as displayed (turned for a quarter-turn rotation), on the
// preview sheet's grid geometry.
thumbnails::SheetGrid layoutFor(const Options& options, int count,
                                const thumbnails::VideoProbe& probe) {
  thumbnails::SheetGrid layout;
  double aspect = probe.displayAspect > 0 ? probe.displayAspect : 16.0 / 9.0;
  if (isQuarterTurn(probe.rotation)) aspect = 1 / aspect;
  layout.columns = std::min(options.columns, count);
  layout.rows = (count + layout.columns - 1) / layout.columns;
  layout.cellWidth = options.width;
  const double height =
      std::min(double(options.width) * kMaxCellHeightPerWidth, double(options.width) / aspect);
  layout.cellHeight = std::max(1, static_cast<int>(height));
  layout.border = kBorder;
  return layout;
}

// Whether the two paths name the same file (also through links).
bool sameFile(const QByteArray& a, const QByteArray& b) {
  struct stat first {
  }, second{};
  return ::stat(a.constData(), &first) == 0 && ::stat(b.constData(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Why the sheet cannot be written at `path`, checked before any decoding;
// empty when it can be tried.
QString outputProblem(const QByteArray& output, const QByteArray& input) {
  if (sameFile(output, input)) return QStringLiteral("it is the video file itself");
  struct stat info {};
  if (::stat(output.constData(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return platform::reasonForErrno(EISDIR);
    if (!S_ISREG(info.st_mode)) return QStringLiteral("not a regular file");
  } else if (errno != ENOENT) {
    return platform::reasonForErrno(errno);
  }
  const qsizetype slash = output.lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArray(".")
                            : slash == 0 ? QByteArray("/")
                                         : output.left(slash);
  struct stat folderInfo {};
  if (::stat(folder.constData(), &folderInfo) != 0) return platform::reasonForErrno(errno);
  if (!S_ISDIR(folderInfo.st_mode)) return platform::reasonForErrno(ENOTDIR);
  if (::access(folder.constData(), W_OK | X_OK) != 0) return platform::reasonForErrno(errno);
  return {};
}

}  // namespace

int runContactSheet(const QStringList& args, QTextStream& out, QTextStream& err) {
  Options options;
  const QString problem = parseOptions(args, options);
  if (!problem.isEmpty()) {
    err << "solvimedia: " << problem << "\n"
        << "Usage: solvimedia --contact-sheet FILE [--count N] [--columns C] [--width W] "
           "[-o sheet.png]\n";
    return 2;
  }
  // File names are kept as the file system's bytes (they need not be UTF-8).
  const QByteArray input = platform::encodeFileName(options.file);
  if (const auto why = platform::unreadableFileReason(input)) {
    err << "solvimedia: cannot read " << options.file << ": " << *why << '\n';
    return 1;
  }
  QByteArray output;
  if (options.output.isEmpty()) {
    // "clip-sheet.png" in the current folder for "some/where/clip.mp4".
    QByteArray base = input.mid(input.lastIndexOf('/') + 1);
    if (const qsizetype dot = base.lastIndexOf('.'); dot > 0) base.truncate(dot);
    output = base + "-sheet.png";
    options.output = platform::decodeFileName(output);
  } else {
    output = platform::encodeFileName(options.output);
  }
  if (const QString why = outputProblem(output, input); !why.isEmpty()) {
    err << "solvimedia: cannot write the sheet to " << options.output << ": " << why << '\n';
    return 1;
  }
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    err << "solvimedia: --contact-sheet needs a QGuiApplication\n";
    return 1;
  }
  // The pipeline's diagnostics are not the command's result: standard error.
  thumbnails::setDiagnosticSink([](const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  });
  struct SinkReset {
    ~SinkReset() { thumbnails::setDiagnosticSink(nullptr); }
  } sinkReset;

  const std::string path = input.toStdString();
  const std::optional<thumbnails::VideoProbe> probe = thumbnails::probeVideo(path);
  if (!probe) {
    err << "solvimedia: no video picture can be read from " << options.file << '\n';
    return 1;
  }
  const thumbnails::SheetGrid asked = layoutFor(options, options.count, *probe);
  if (qint64(asked.contentWidth()) * asked.contentHeight() > kMaxSheetPixels) {
    err << "solvimedia: a sheet of " << asked.contentWidth() << " x " << asked.contentHeight()
        << " pixels is too large: ask for fewer or narrower cells\n";
    return 1;
  }

  SheetListener listener;
  int repeated = 0;
  {
    // As many targets as asked for, however the cells are laid out.
    thumbnails::SheetGrid batch = asked;
    batch.columns = options.count;
    batch.rows = 1;
    // The decoders produce the stored orientation; the cells show it turned.
    const std::unique_ptr<thumbnails::ThumbnailRetriever> started =
        thumbnails::startSheetRetriever(path, batch, 1.0, probe->rotation, &listener);
    if (!started) return 1;
    thumbnails::ThumbnailRetriever& retriever = *started;
    retriever.waitUntilDone();
    retriever.stop();
    repeated = retriever.repeatedTargets();
  }
  auto frames = listener.takeFrames();
  if (!listener.done() || frames.empty()) {
    err << "solvimedia: no thumbnails could be taken from " << options.file << '\n';
    return 1;
  }
  // In the order of their targets; a file with fewer distinct pictures than
  // cells asked for gets a smaller sheet, never one picture shown twice.
  std::sort(frames.begin(), frames.end(),
            [](const auto& a, const auto& b) { return a->index < b->index; });
  const int count = static_cast<int>(frames.size());
  const thumbnails::SheetGrid layout = layoutFor(options, count, *probe);

  // The frames' pixels are wrapped, not copied; alpha is ignored.
  std::vector<thumbnails::SheetCellPicture> cells;
  cells.reserve(frames.size());
  for (int place = 0; place < count; ++place) {
    const thumbnails::VideoFrame& frame = *frames[place];
    cells.push_back({place,
                     QImage(frame.pixels(), frame.width(), frame.height(), frame.bytesPerLine(),
                            QImage::Format_RGBX8888),
                     frame.rotation, frame.time / 1000000});
  }
  const QImage sheet = thumbnails::drawSheetPicture(layout, cells);
  if (sheet.isNull()) {
    err << "solvimedia: cannot allocate a sheet of " << layout.contentWidth() << " x "
        << layout.contentHeight() << " pixels\n";
    return 1;
  }
  const QByteArray png = thumbnails::encodeSheetPng(sheet);
  if (png.isEmpty()) {
    err << "solvimedia: cannot encode the sheet as PNG\n";
    return 1;
  }
  if (const QString why = thumbnails::writeFileReplacing(output, png); !why.isEmpty()) {
    err << "solvimedia: cannot write " << options.output << ": " << why << '\n';
    return 1;
  }
  out << "Wrote " << options.output << ": " << count << " of " << options.count << " thumbnails, "
      << layout.columns << " x " << layout.rows << " cells of " << layout.cellWidth << " x "
      << layout.cellHeight << '\n';
  if (repeated > 0) {
    out << "The file gave " << count << " distinct picture" << (count == 1 ? "" : "s") << "; "
        << repeated << " of the " << options.count
        << " times would have repeated a picture and have no cell\n";
  }
  return 0;
}

}  // namespace app
