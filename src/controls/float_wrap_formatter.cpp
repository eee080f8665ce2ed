#include "controls/float_wrap_formatter.h"

#include <charconv>

#include "controls/leading_number.h"

namespace controls {

QString FloatWrapFormatter::stringForObjectValue(double value) const {
  // to_chars rounds like printf's "%.1f" but never uses the locale's decimal
  // comma, so the text always reads back.
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value),
                                          std::chars_format::fixed, 1);
  if (error != std::errc()) return {};
  return QString::fromLatin1(buffer, end - buffer);
}

bool FloatWrapFormatter::getObjectValue(double* result, const QString& text) const {
  if (result == nullptr) return false;
  *result = static_cast<float>(leadingDoubleValue(text));
  return true;
}

}  // namespace controls
