/*
 * Checks FloatWrapFormatter in both directions. A value is narrowed to float and shown with one
 * decimal. Text is read as its leading number and narrowed to float. The rows pin down rounding,
 * because the float, not the double, decides which side of a tie a value falls on.
 */
#include "controls/float_wrap_formatter.h"

#include <gtest/gtest.h>

namespace {

using controls::FloatWrapFormatter;

TEST(FloatWrapFormatterTest, TextHasOneDecimalOfTheFloat) {
  struct Row {
    const char* name;
    double value;
    const char* expected;
  };
  const Row rows[] = {
      {"one", 1.0, "1.0"},
      {"zero", 0.0, "0.0"},
      {"one decimal", 1.1, "1.1"},
      // 1.25 is exact in binary: the tie goes to the even digit, as in printf.
      {"exact tie", 1.25, "1.2"},
      // As a float 1.35 is 1.35000002: rounded up.
      {"float above the tie", 1.35, "1.4"},
      // As a float 0.95 is 0.949999988: rounded down.
      {"float below the tie", 0.95, "0.9"},
      {"small negative keeps its sign", -0.04, "-0.0"},
      {"negative", -2.5, "-2.5"},
      {"large value has the float's digits", 1e20, "100000002004087734272.0"},
  };
  const FloatWrapFormatter formatter;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatter.stringForObjectValue(row.value), row.expected);
  }
}

TEST(FloatWrapFormatterTest, EveryTextParsesToItsLeadingNumberAsAFloat) {
  struct Row {
    const char* name;
    QString text;
    double expected;
  };
  const Row rows[] = {
      {"trailing letter", "1.25x", 1.25},
      {"speed text", "1.5x", 1.5},
      {"plain", "-0.3", static_cast<double>(-0.3f)},
      {"float precision", "0.1", static_cast<double>(0.1f)},
      {"no number", "x", 0},
      {"empty", "", 0},
  };
  const FloatWrapFormatter formatter;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts at -7, so a row that expects 0 proves the formatter wrote the value instead of
    // leaving it as it was.
    double value = -7;
    EXPECT_TRUE(formatter.getObjectValue(&value, row.text));
    EXPECT_EQ(value, row.expected);
  }
  // With no place to write to, the formatter answers false even for readable text.
  EXPECT_FALSE(formatter.getObjectValue(nullptr, "1.0"));
}

TEST(FloatWrapFormatterTest, ItsOwnTextReadsBack) {
  const FloatWrapFormatter formatter;
  double value = 0;
  ASSERT_TRUE(formatter.getObjectValue(&value, formatter.stringForObjectValue(2.7)));
  // A round trip: 2.7 goes out as the text 2.7 and comes back as the float 2.7, not the double.
  EXPECT_EQ(value, static_cast<double>(2.7f));
}

}  // namespace
