#pragma once
// The leading number of a text, read the way a text field reads its numeric
// value: leading white space is skipped, then an optional sign, decimal digits
// with an optional fraction and an optional exponent are taken, and whatever
// follows is ignored ("1.25x" is 1.25, "01:02:03" is 1). A text that does not
// start with a number is 0. Only ASCII digits count, "." is the decimal
// point whatever the locale, and hexadecimal, "inf" and "nan" are not
// numbers. Too large a value gives an infinity, too small a one 0.
//
// Threads: any.

#include <QStringView>

namespace controls {

double leadingDoubleValue(QStringView text);

}  // namespace controls
