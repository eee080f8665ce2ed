/*
 * Checks leadingDoubleValue, which reads the decimal number at the start of a text and gives 0
 * when no number is there. The rows fix its edges: only ASCII digits, a point and an exponent with
 * digits count, and hex, inf and nan are not read. Exponents beyond range give infinity with the
 * sign kept, or 0.
 */
#include "controls/leading_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Row {
  const char* name;
  QString text;
  double expected;
};

TEST(LeadingNumberTest, ReadsTheNumberAtTheStartOfTheText) {
  // The overflow rows compare with infinity exactly; EXPECT_EQ holds because equal infinities
  // compare equal.
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {"empty", "", 0},
      {"plain integer", "3725", 3725},
      {"time text reads its hours", "01:02:03", 1},
      {"trailing letters", "1.25x", 1.25},
      {"leading white space", " \t\n42", 42},
      {"plus sign", "+3", 3},
      {"negative with exponent", "-2.5e1", -25},
      {"exponent without digits is left over", "1e", 1},
      {"signed exponent without digits", "1e+", 1},
      {"fraction only", ".5", 0.5},
      {"point without fraction", "5.", 5},
      {"lone sign", "-", 0},
      {"lone point", ".", 0},
      {"decimal comma ends the number", "1,5", 1},
      {"hexadecimal is not read", "0x10", 0},
      {"infinity is not a number", "inf", 0},
      {"not-a-number is not a number", "nan", 0},
      {"letters first", "abc12", 0},
      {"Arabic-Indic digits are not ASCII digits", QString::fromUtf8("\u0661\u0662"), 0},
      {"full-width digits are not ASCII digits", QString::fromUtf8("\uFF11\uFF12"), 0},
      {"overflow", "1e400", inf},
      {"negative overflow", "-1e400", -inf},
      {"underflow", "1e-400", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(controls::leadingDoubleValue(row.text), row.expected);
  }
}

}  // namespace
