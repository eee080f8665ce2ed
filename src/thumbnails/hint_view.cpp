/*
 * Builds the hover thumbnail's frame widget: a picture view inset by kBorder, a time label pinned
 * to the picture's bottom-right corner and a chapter label at its top-left. Every size or text
 * change goes through placeTimeView, because the label's width depends on its text and its corner
 * depends on the picture's geometry. The whole widget is painted in the frame colour, and a left
 * press emits hintViewClicked.
 */
#include "thumbnails/hint_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/localization.h"

namespace thumbnails {
namespace {

constexpr int kBorder = 2;
const QColor kFrameColour(146, 143, 26);

}  // namespace

HintView::HintView(QWidget* parent)
    : QWidget(parent),
      imageView_(new ClickedImageView(this)),
      timeView_(new QLabel(this)),
      chapterView_(new QLabel(this)) {
  setAccessibleName(platform::localized("Preview"));
  // paintEvent fills the whole rect, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(11);
  timeView_->setFont(font);
  timeView_->setAccessibleName(platform::localized("Time of the picture"));
  timeView_->setAutoFillBackground(true);
  QPalette palette = timeView_->palette();
  palette.setColor(QPalette::Window, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
  palette.setColor(QPalette::WindowText, Qt::white);
  timeView_->setPalette(palette);
  timeView_->setTextInteractionFlags(Qt::NoTextInteraction);
  timeView_->setAlignment(Qt::AlignCenter);
  // The label is drawn over the picture but clicks go to the picture.
  timeView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  chapterView_->setFont(font);
  chapterView_->setPalette(palette);
  chapterView_->setAutoFillBackground(true);
  chapterView_->setAccessibleName(platform::localized("Chapter of the picture"));
  chapterView_->setTextInteractionFlags(Qt::NoTextInteraction);
  chapterView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Stays hidden until setChapterText gets text that is not blank.
  chapterView_->hide();
  imageView_->move(kBorder, kBorder);
  // The default picture of 296x196 gives a 300x200 frame.
  setPictureSize({296, 196});
  // Gives the time label a size and place before any picture comes.
  setTimeText(hintTimeText(0));
}

void HintView::setPictureSize(QSize picture) {
  imageView_->resize(picture);
  resize(picture.width() + 2 * kBorder, picture.height() + 2 * kBorder);
  placeTimeView();
}

void HintView::setTimeText(const QString& text) {
  timeView_->setText(text);
  placeTimeView();
}

void HintView::setChapterText(const QString& text) {
  // One line, cut to the picture's width.
  const QRect picture = imageView_->geometry();
  // Newlines become spaces, and simplified() collapses runs of whitespace, so text that is only
  // whitespace hides the label.
  const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
  chapterView_->setText(
      chapterView_->fontMetrics().elidedText(line, Qt::ElideRight, picture.width() - 8));
  chapterView_->adjustSize();
  chapterView_->move(picture.left() + 3, picture.top() + 3);
  chapterView_->setVisible(!line.isEmpty());
  chapterView_->raise();
}

void HintView::placeTimeView() {
  const QSize text = timeView_->fontMetrics().size(Qt::TextSingleLine, timeView_->text());
  // Four pixels wider than the text, for padding.
  timeView_->resize(text.width() + 4, text.height());
  // On the picture's bottom edge, ending 3 pixels before its right edge.
  const QRect picture = imageView_->geometry();
  // right() is left + width − 1, so +1 gives the edge: a picture at x 2, 296 wide, ends at 298.
  timeView_->move(picture.right() + 1 - timeView_->width() - 3,
                  picture.bottom() + 1 - timeView_->height());
  timeView_->raise();
}

void HintView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kFrameColour); }

void HintView::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit hintViewClicked();
}

}  // namespace thumbnails
