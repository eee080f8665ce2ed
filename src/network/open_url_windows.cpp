/*
 * Builds the two dialogs that OpenURLController drives: the address panel, with an editable
 * history box and OK/Cancel buttons, and the progress sheet, with a message, a busy bar and
 * Cancel. Both only lay out widgets and expose them, and the controller connects every signal.
 * centre() places either window in the middle of its screen's free area.
 */
#include "network/open_url_windows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/localization.h"

namespace network {

OpenURLPanel::OpenURLPanel(QWidget* parent) : QDialog(parent) {
  setWindowTitle(platform::localized("Open URL"));
  setAccessibleName(platform::localized("Open URL"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(platform::localized("Address of a stream or a web page:"), this);
  layout->addWidget(label);
  urlBox_ = new QComboBox(this);
  urlBox_->setEditable(true);
  // NoInsert keeps Enter from adding typed text to the list, because the controller manages the
  // history itself.
  urlBox_->setInsertPolicy(QComboBox::NoInsert);
  urlBox_->setMinimumContentsLength(48);
  urlBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  urlBox_->setAccessibleName(platform::localized("Address"));
  label->setBuddy(urlBox_);
  layout->addWidget(urlBox_);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QDialogButtonBox::Ok);
  cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  ok_->setAccessibleName(platform::localized("Open"));
  cancel_->setAccessibleName(platform::localized("Cancel"));
  // Makes Enter in the panel trigger OK, which the controller connects to confirmed.
  ok_->setDefault(true);
  layout->addWidget(buttons);
}

URLParsingSheet::URLParsingSheet(QWidget* parent) : QDialog(parent) {
  setWindowTitle(platform::localized("Opening"));
  setAccessibleName(platform::localized("Opening"));
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  message_->setMinimumWidth(360);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setAccessibleName(platform::localized("Progress"));
  layout->addWidget(message_);
  indicator_ = new QProgressBar(this);
  indicator_->setTextVisible(false);
  // A range of 0..1 draws a still bar. isIndicating tells the two states apart by the maximum.
  indicator_->setRange(0, 1);
  indicator_->setAccessibleName(platform::localized("Busy"));
  layout->addWidget(indicator_);
  cancel_ = new QPushButton(platform::localized("Cancel"), this);
  cancel_->setAccessibleName(platform::localized("Cancel"));
  layout->addWidget(cancel_, 0, Qt::AlignRight);
}

void URLParsingSheet::setMessage(const QString& text) { message_->setText(text); }

QString URLParsingSheet::message() const { return message_->text(); }

// A range of 0..0 makes Qt's bar an endless busy animation.
void URLParsingSheet::startIndicator() { indicator_->setRange(0, 0); }

void URLParsingSheet::stopIndicator() { indicator_->setRange(0, 1); }

bool URLParsingSheet::isIndicating() const { return indicator_->maximum() == 0; }

void centre(QWidget& window) {
  // Falls back to the primary screen for a window not yet placed, and returns when there is no
  // screen at all.
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The size must be current before the frame is read, or a window that just grew would be centred
  // by its old size.
  window.adjustSize();
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace network
