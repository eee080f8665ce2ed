#pragma once
// A text field whose number steps with the arrow keys: Up adds `stepValue`,
// Down subtracts it, and either sends the field's action (`activated`).
// Every other key does what it does in any line edit. Return sends the
// action too, as it does for any text field with an action.
//
// The number is read and written through the formatter when one is set
// (FloatWrapFormatter for the speed and delay fields), else as the text's
// leading number and Qt's shortest text of the float.
//
// Threads: main thread only. Ownership: a QWidget owned by its parent; the
// formatter is not owned and must outlive the field (or be unset first).

#include <QLineEdit>

#include "controls/number_formatter.h"

namespace controls {

class ArrowTextField : public QLineEdit {
  Q_OBJECT

 public:
  explicit ArrowTextField(QWidget* parent = nullptr);

  float stepValue() const { return stepValue_; }
  void setStepValue(float step) { stepValue_ = step; }

  const NumberFormatter* formatter() const { return formatter_; }
  void setFormatter(const NumberFormatter* formatter) { formatter_ = formatter; }

  // The number the text stands for: 0 when the formatter cannot read it.
  float floatValue() const;
  void setFloatValue(float value);

 signals:
  // The field's action, carrying the field.
  void activated(controls::ArrowTextField* field);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  float stepValue_ = 0;
  const NumberFormatter* formatter_ = nullptr;
};

}  // namespace controls
