/*
 * Runs the encoding question as one reused modal dialog. loadDialog builds it once, prepare fills
 * it for a question, and askOnMainThread parents it, runs it and reads the pop-up's selection.
 * Changes of selection drive redrawPreview through the pop-up's signal. confirmed and canceled end
 * the dialog's event loop. The asking_ flag keeps a second question from opening while one runs.
 */
#include "subtitles_ui/charset_query_controller.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "platform/localization.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "subtitles/charset_catalogue.h"
#include "subtitles_ui/charset_list.h"
#include "subtitles_ui/subtitle_preview.h"

namespace subtitles_ui {
namespace {

using subtitles::EncodingId;
using subtitles::kNoEncoding;

// "/movies/a.srt" gives "a.srt"; a path without a slash comes back whole, and one ending in a
// slash gives an empty string.
QString lastComponent(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace

CharsetQueryController::CharsetQueryController(std::function<QWidget*()> window)
    : window_(std::move(window)) {}

// A parent window may delete the dialog first; the QPointer then holds null, and deleting null
// does nothing.
CharsetQueryController::~CharsetQueryController() { delete encodingWindow_.data(); }

QString CharsetQueryController::message(const QString& path, const QString& charsetName,
                                        float confidence) {
  return platform::localizedFormat("Detected file:\t%@\nEncoding:\t\t%@\nconfidence:\t%2.1f%%",
                                   lastComponent(path), charsetName,
                                   static_cast<double>(confidence) * 100.0);
}

void CharsetQueryController::loadDialog() {
  // Built once and kept, which is why the pop-up keeps the last choice between questions.
  if (encodingWindow_) return;
  // Made without a parent; askOnMainThread picks the owner window at each question.
  auto* dialog = new QDialog(nullptr, Qt::Dialog);
  dialog->setObjectName(QStringLiteral("encodingWindow"));
  dialog->setWindowTitle(platform::localized("Subtitle Encoding"));
  dialog->setAccessibleName(platform::localized("Subtitle Encoding"));
  dialog->setWindowModality(Qt::ApplicationModal);

  outputText_ = new QLabel(dialog);
  outputText_->setObjectName(QStringLiteral("outputText"));
  outputText_->setTextFormat(Qt::PlainText);
  outputText_->setAccessibleName(platform::localized("Detected encoding"));

  auto* choose = new QLabel(platform::localized("Encoding of the subtitle file:"), dialog);
  charsetListPopup_ = new QComboBox(dialog);
  charsetListPopup_->setObjectName(QStringLiteral("charsetListPopup"));
  charsetListPopup_->setAccessibleName(platform::localized("Encoding of the subtitle file"));
  charsetListPopup_->setMaxVisibleItems(20);
  charsetListPopup_->clear();
  appendCharsetList(*charsetListPopup_);
  choose->setBuddy(charsetListPopup_);

  auto* previewCaption = new QLabel(platform::localized("The file in this encoding:"), dialog);
  preview_ = new QPlainTextEdit(dialog);
  preview_->setObjectName(QStringLiteral("previewText"));
  preview_->setReadOnly(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  preview_->setAccessibleName(platform::localized("Subtitle text in the chosen encoding"));
  preview_->setPlaceholderText(platform::localized("No text to show"));
  const QFontMetrics metrics(preview_->font());
  // Wide enough for about 60 average characters and tall enough for kPreviewMaxLines plus one
  // lines, so 13 line heights for 12 lines.
  preview_->setMinimumSize(metrics.averageCharWidth() * 60,
                           metrics.lineSpacing() * (kPreviewMaxLines + 1));
  previewCaption->setBuddy(preview_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(platform::localized("OK"));
  ok->setAccessibleName(platform::localized("OK"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  cancel->setText(platform::localized("Cancel"));
  cancel->setAccessibleName(platform::localized("Cancel"));
  // The dialog is the connection context, so these lambdas, which hold `this`, are dropped along
  // with the dialog.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [this] { confirmed(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [this] { canceled(); });
  QObject::connect(charsetListPopup_, &QComboBox::currentIndexChanged, dialog,
                   [this] { redrawPreview(); });

  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(outputText_);
  layout->addWidget(choose);
  layout->addWidget(charsetListPopup_);
  layout->addWidget(previewCaption);
  layout->addWidget(preview_, 1);
  layout->addWidget(buttons);

  encodingWindow_ = dialog;
  nibLoaded_ = true;
}

void CharsetQueryController::prepare(const QString& path, const QString& charsetName,
                                     float confidence) {
  loadDialog();
  outputText_->setText(message(path, charsetName, confidence));
  // Read before the selection changes below, since that change redraws the preview from head_.
  head_ = readHead(path);
  // A name the catalogue does not know maps to kNoEncoding, and the previous selection stays.
  const EncodingId detected = subtitles::encodingForIanaName(charsetName);
  if (detected != kNoEncoding) {
    const int index = charsetListPopup_->findData(QVariant::fromValue(detected));
    // Selecting redraws the preview when the selection changes.
    if (index >= 0) charsetListPopup_->setCurrentIndex(index);
  }
  // Still needed when the index did not change: then no signal fires, but head_ belongs to a new
  // file.
  redrawPreview();
}

void CharsetQueryController::redrawPreview() {
  // Until loadDialog has run there is no preview to fill.
  if (!preview_) return;
  const EncodingId chosen = charsetListPopup_->currentData().value<EncodingId>();
  preview_->setPlainText(previewLines(head_, chosen).join(QLatin1Char('\n')));
}

// done() ends the loop that exec runs in askOnMainThread with this result; with no dialog yet
// there is nothing to end.
void CharsetQueryController::confirmed() {
  if (!encodingWindow_) return;
  encodingWindow_->done(QDialog::Accepted);
  encodingWindow_->hide();
}

void CharsetQueryController::canceled() {
  if (!encodingWindow_) return;
  encodingWindow_->done(QDialog::Rejected);
  encodingWindow_->hide();
}

EncodingId CharsetQueryController::askForSubEncoding(const QString& path,
                                                     const QString& charsetName, float confidence) {
  if (platform::isMainThread()) return askOnMainThread(path, charsetName, confidence);
  // The answer lives on the heap: this thread's frame is left the moment the
  // wait is over.
  auto answer = std::make_shared<EncodingId>(kNoEncoding);
  // The lambda holds path and charsetName by reference; that holds up because this thread blocks
  // until the lambda has run.
  platform::runOnMainAndWait(
      [&, answer] { *answer = askOnMainThread(path, charsetName, confidence); });
  return *answer;
}

EncodingId CharsetQueryController::askOnMainThread(const QString& path, const QString& charsetName,
                                                   float confidence) {
  // exec below runs a nested event loop, so another question can reach the main thread while this
  // one is open.
  if (asking_) {
    SV_LOG_INFO("Encoding question for %@ while another is open: the detected %@ stands", path,
                charsetName);
    return kNoEncoding;
  }
  asking_ = true;
  prepare(path, charsetName, confidence);
  QDialog* dialog = encodingWindow_;

  // Over the player window when it shows (also in full screen); on its own
  // when that window is hidden or minimised, where it would not be seen.
  QWidget* owner = window_ ? window_() : nullptr;
  // A hidden or minimised player window gives way to a parentless, top-level dialog.
  if (owner && (!owner->isVisible() || owner->isMinimized())) owner = nullptr;
  if (dialog->parentWidget() != owner) {
    // setParent resets the window flags, so Qt::Dialog is passed again and the modality is set
    // once more.
    dialog->setParent(owner, Qt::Dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
  }
  // Queued to run after exec has shown the dialog, bringing it to the front with focus; it is
  // skipped if the dialog is gone.
  QTimer::singleShot(0, dialog, [dialog] {
    dialog->raise();
    dialog->activateWindow();
  });
  // Detects the dialog being deleted during exec, for instance together with its parent window.
  const QPointer<QDialog> alive(dialog);
  const int result = dialog->exec();
  EncodingId answer = kNoEncoding;
  // Cancel, Escape and closing the window all give Rejected, which answers kNoEncoding.
  if (alive && result == QDialog::Accepted) {
    answer = charsetListPopup_->currentData().value<EncodingId>();
  }
  if (alive) dialog->hide();
  // Cleared only after the answer is read, so isAsking stays true for the whole of exec.
  asking_ = false;
  return answer;
}

}  // namespace subtitles_ui
