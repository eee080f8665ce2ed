#pragma once
// What a text field needs of a formatter: the text for a number, and the
// number a typed text stands for.
//
// Threads: the formatters are plain values without shared state; each call
// may be made from any thread.

#include <QString>

namespace controls {

class NumberFormatter {
 public:
  virtual ~NumberFormatter() = default;

  // The text shown for `value`.
  virtual QString stringForObjectValue(double value) const = 0;

  // Reads `text` into `*result`. False (and `*result` untouched) when the
  // text cannot be read or `result` is null.
  virtual bool getObjectValue(double* result, const QString& text) const = 0;
};

}  // namespace controls
