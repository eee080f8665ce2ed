#include "app/contact_sheet_command.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cstring>
#include <mutex>
#include <vector>

#include "thumbnails/frame_listener.h"
#include "thumbnails/thumbnail_retriever.h"
#include "thumbnails/video_probe.h"

namespace app {
namespace {

constexpr const char* kOption = "--contact-sheet";
constexpr int kBorder = 12;  // gap between cells and around them, as on the large preview sheet
const QColor kBackground(30, 30, 30);
const QColor kLabelBackground = QColor::fromRgbF(0.2f, 0.2f, 0.2f);  // white 0.2, opaque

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
  if (options.output.isEmpty()) {
    options.output = QFileInfo(options.file).completeBaseName() + QStringLiteral("-sheet.png");
  }
  return {};
}

QString timeText(int64_t timeUs) {
  const int64_t s = timeUs / 1000000;
  return QString::asprintf("%02d:%02d:%02d", static_cast<int>(s / 3600),
                           static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
}

bool isQuarterTurn(int rotation) { return rotation == 90 || rotation == 270; }

struct Layout {
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;  // as displayed (after rotation)
  int cellHeight = 0;
  QSize canvas;
};

Layout layoutFor(const Options& options, const thumbnails::VideoProbe& probe) {
  Layout layout;
  double aspect = probe.displayAspect > 0 ? probe.displayAspect : 16.0 / 9.0;
  if (isQuarterTurn(probe.rotation)) aspect = 1 / aspect;
  layout.columns = std::min(options.columns, options.count);
  layout.rows = (options.count + layout.columns - 1) / layout.columns;
  layout.cellWidth = options.width;
  layout.cellHeight = std::max(1, static_cast<int>(options.width / aspect));
  layout.canvas = QSize(layout.columns * (layout.cellWidth + kBorder) + kBorder,
                        layout.rows * (layout.cellHeight + kBorder) + kBorder);
  return layout;
}

void drawCell(QPainter& painter, const Layout& layout, const thumbnails::VideoFrame& frame) {
  const int column = frame.index % layout.columns;
  const int row = frame.index / layout.columns;
  const QRect cell(kBorder + column * (layout.cellWidth + kBorder),
                   kBorder + row * (layout.cellHeight + kBorder), layout.cellWidth,
                   layout.cellHeight);
  // The frame's pixels are wrapped, not copied; alpha is ignored.
  QImage picture(frame.pixels(), frame.width(), frame.height(), frame.bytesPerLine(),
                 QImage::Format_RGBX8888);
  if (frame.rotation == 90 || frame.rotation == 180 || frame.rotation == 270) {
    picture = picture.transformed(QTransform().rotate(frame.rotation));
  }
  painter.fillRect(cell.translated(4, 4), QColor(0, 0, 0, 110));  // shadow
  painter.drawImage(cell, picture);

  const QString text = timeText(frame.time);
  const QFontMetrics metrics(painter.font());
  const int labelWidth = metrics.horizontalAdvance(text) + 4;
  const int labelHeight = metrics.height();
  const QRect label(cell.x() + cell.width() - labelWidth - 3,
                    cell.y() + cell.height() - labelHeight - 3, labelWidth, labelHeight);
  painter.fillRect(label, kLabelBackground);
  painter.setPen(Qt::white);
  painter.drawText(label, Qt::AlignCenter, text);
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
  const QFileInfo info(options.file);
  if (!info.isFile()) {
    err << "solvimedia: no such file: " << options.file << '\n';
    return 1;
  }
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    err << "solvimedia: --contact-sheet needs a QGuiApplication\n";
    return 1;
  }
  // The pipeline prints its diagnostics straight to standard output.
  out.flush();

  const std::string path = info.absoluteFilePath().toStdString();
  const std::optional<thumbnails::VideoProbe> probe = thumbnails::probeVideo(path);
  if (!probe) {
    err << "solvimedia: no video picture can be read from " << options.file << '\n';
    return 1;
  }
  const Layout layout = layoutFor(options, *probe);

  SheetListener listener;
  {
    thumbnails::ThumbnailRetriever retriever;
    retriever.setPath(path);
    // The decoders produce the stored orientation; the cells show it turned.
    if (isQuarterTurn(probe->rotation)) {
      retriever.setSize(layout.cellHeight, layout.cellWidth);
    } else {
      retriever.setSize(layout.cellWidth, layout.cellHeight);
    }
    retriever.setCount(options.count);
    retriever.setFrameListener(&listener);
    if (!retriever.start()) return 1;
    retriever.waitUntilDone();
    retriever.stop();
  }
  const auto frames = listener.takeFrames();
  if (!listener.done() || frames.empty()) {
    err << "solvimedia: no thumbnails could be taken from " << options.file << '\n';
    return 1;
  }

  QImage sheet(layout.canvas, QImage::Format_RGB32);
  sheet.fill(kBackground);
  {
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(11);
    painter.setFont(font);
    for (const auto& frame : frames) drawCell(painter, layout, *frame);
  }
  if (!sheet.save(options.output, "PNG")) {
    err << "solvimedia: cannot write " << options.output << '\n';
    return 1;
  }
  out << "Wrote " << options.output << ": " << frames.size() << " of " << options.count
      << " thumbnails, " << layout.columns << " x " << layout.rows << " cells of "
      << layout.cellWidth << " x " << layout.cellHeight << '\n';
  return 0;
}

}  // namespace app
