#include "controls/leading_number.h"

#include <locale.h>
#include <stdlib.h>

#include <string>

namespace controls {
namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Appends the run of ASCII digits at `i` to `out`; returns how many there were.
qsizetype takeDigits(QStringView text, qsizetype& i, std::string& out) {
  const qsizetype start = i;
  while (i < text.size() && isAsciiDigit(text[i]))
    out.push_back(static_cast<char>(text[i++].unicode()));
  return i - start;
}

// The "C" locale, so that "." is the decimal point whatever LC_NUMERIC says.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

}  // namespace

double leadingDoubleValue(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;

  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') number.push_back('-');
    ++i;
  }
  qsizetype digits = takeDigits(text, i, number);
  if (i < text.size() && text[i] == u'.') {
    number.push_back('.');
    ++i;
    digits += takeDigits(text, i, number);
  }
  if (digits == 0) return 0.0;

  // An exponent counts only when digits follow it ("1e" is 1).
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
      exponent.push_back(static_cast<char>(text[j].unicode()));
      ++j;
    }
    if (takeDigits(text, j, exponent) > 0) number += exponent;
  }
  // The text handed over is a plain decimal number, so strtod reads all of it.
  return strtod_l(number.c_str(), nullptr, cLocale());
}

}  // namespace controls
