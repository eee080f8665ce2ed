#pragma once
// Numbers with one decimal: the text is "%.1f" of the value as a 32-bit float
// (always with "." as the decimal point), and any text reads as its leading
// number (leading_number.h) as a 32-bit float: "1.25x" is 1.25, "x" is 0.
//
// Threads: any; the object holds no state.

#include <QString>

#include "controls/number_formatter.h"

namespace controls {

class FloatWrapFormatter : public NumberFormatter {
 public:
  QString stringForObjectValue(double value) const override;

  // True for every text; false only when `result` is null.
  bool getObjectValue(double* result, const QString& text) const override;
};

}  // namespace controls
