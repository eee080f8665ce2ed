#pragma once
// Whole seconds as hours, minutes and seconds: "01:02:05", "-00:00:59",
// "100:00:00" (hours are not wrapped).
//
// Threads: any; the object holds no state.

#include <QString>
#include <cstdint>

#include "controls/number_formatter.h"

namespace controls {

class TimeFormatter : public NumberFormatter {
 public:
  // "%02d:%02d:%02d" of |n| / 3600, (|n| / 60) mod 60 and |n| mod 60, with a
  // leading "-" when n < 0. Every 64-bit value is accepted.
  static QString stringForIntegerValue(std::int64_t seconds);

  // The text of `value` truncated toward zero (59.9 is "00:00:59"). Values
  // beyond the 64-bit range are taken as its ends, not-a-number as 0.
  QString stringForObjectValue(double value) const override;

  // False for an empty text or a null `result`. Otherwise `*result` is the
  // text's leading number (leading_number.h) and the answer is true: a time
  // typed as "01:02:03" reads as 1, a text without a number as 0.
  bool getObjectValue(double* result, const QString& text) const override;
};

}  // namespace controls
