#include "controls/arrow_text_field.h"

#include <QKeyEvent>

#include "controls/leading_number.h"

namespace controls {

ArrowTextField::ArrowTextField(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::returnPressed, this, [this] { emit activated(this); });
}

float ArrowTextField::floatValue() const {
  if (formatter_ == nullptr) return static_cast<float>(leadingDoubleValue(text()));
  double value = 0;
  return formatter_->getObjectValue(&value, text()) ? static_cast<float>(value) : 0.0f;
}

void ArrowTextField::setFloatValue(float value) {
  setText(formatter_ != nullptr ? formatter_->stringForObjectValue(value) : QString::number(value));
}

void ArrowTextField::keyPressEvent(QKeyEvent* event) {
  // Only the bare arrows step; with Shift, Ctrl or Alt they move and select
  // as usual. Arrows from the keypad carry the keypad flag.
  const bool bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const bool up = event->key() == Qt::Key_Up;
  if (!isReadOnly() && bare && (up || event->key() == Qt::Key_Down)) {
    setFloatValue(up ? floatValue() + stepValue_ : floatValue() - stepValue_);
    event->accept();
    emit activated(this);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace controls
