#include "controls/time_formatter.h"

#include <cmath>
#include <limits>

#include "controls/leading_number.h"
#include "platform/format.h"

namespace controls {
namespace {

// Truncation toward zero that stays defined for every double.
std::int64_t truncatedSeconds(double value) {
  using Limits = std::numeric_limits<std::int64_t>;
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; everything below it converts.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (value >= kTwoTo63) return Limits::max();
  if (value <= -kTwoTo63) return Limits::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

QString TimeFormatter::stringForIntegerValue(std::int64_t seconds) {
  return QString::fromStdString(platform::hoursMinutesSeconds(seconds));
}

QString TimeFormatter::stringForObjectValue(double value) const {
  return stringForIntegerValue(truncatedSeconds(value));
}

bool TimeFormatter::getObjectValue(double* result, const QString& text) const {
  if (result == nullptr || text.isEmpty()) return false;
  *result = leadingDoubleValue(text);
  return true;
}

}  // namespace controls
