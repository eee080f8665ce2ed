/*
 * Checks TimeFormatter's time text through tables. Whole seconds become hours, minutes and
 * seconds, with a leading minus for negative values and hours that never wrap. Numbers are cut
 * toward zero first, and parsing takes the leading number of a text.
 */
#include "controls/time_formatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using controls::TimeFormatter;

TEST(TimeFormatterTest, IntegerSecondsShowAsHoursMinutesSeconds) {
  struct Row {
    const char* name;
    std::int64_t seconds;
    const char* expected;
  };
  // int64 max is 2562047788015215 hours and 1807 seconds, shown as 30:07; the most negative value
  // is one second larger in size, giving 30:08.
  const Row rows[] = {
      {"one hour two minutes five seconds", 3725, "01:02:05"},
      {"negative under a minute", -59, "-00:00:59"},
      {"zero", 0, "00:00:00"},
      {"last second of a minute", 59, "00:00:59"},
      {"one minute", 60, "00:01:00"},
      {"last second of an hour", 3599, "00:59:59"},
      {"hours do not wrap at 100", 100 * 3600, "100:00:00"},
      {"negative hours", -3725, "-01:02:05"},
      {"largest value", std::numeric_limits<std::int64_t>::max(), "2562047788015215:30:07"},
      {"most negative value", std::numeric_limits<std::int64_t>::min(), "-2562047788015215:30:08"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TimeFormatter::stringForIntegerValue(row.seconds), row.expected);
  }
}

TEST(TimeFormatterTest, NumbersAreTruncatedTowardZero) {
  struct Row {
    const char* name;
    double value;
    const char* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // NaN gives zero, and values past the int64 range, infinity included, take its nearest end; -0.5
  // cuts to 0 and loses its sign.
  const Row rows[] = {
      {"fraction below a minute", 59.9, "00:00:59"},
      {"negative fraction", -59.9, "-00:00:59"},
      {"negative fraction of a second has no sign", -0.5, "00:00:00"},
      {"whole number", 3725.0, "01:02:05"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
      {"beyond the 64-bit range", 1e30, "2562047788015215:30:07"},
      {"negative infinity", -inf, "-2562047788015215:30:08"},
  };
  const TimeFormatter formatter;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatter.stringForObjectValue(row.value), row.expected);
  }
}

TEST(TimeFormatterTest, ParsingReadsTheLeadingNumber) {
  struct Row {
    const char* name;
    QString text;
    bool ok;
    double expected;  // when ok
  };
  const Row rows[] = {
      {"a typed time reads as its hours", "01:02:03", true, 1},
      {"plain seconds", "3725", true, 3725},
      {"fraction", "12.5", true, 12.5},
      {"no number reads as zero", "abc", true, 0},
      {"white space only", " ", true, 0},
      {"empty text fails", "", false, 0},
  };
  const TimeFormatter formatter;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // -7 marks the slot, so a failed parse must leave it as it was.
    double value = -7;
    EXPECT_EQ(formatter.getObjectValue(&value, row.text), row.ok);
    EXPECT_EQ(value, row.ok ? row.expected : -7);
  }
}

TEST(TimeFormatterTest, ParsingWithoutAResultSlotFails) {
  // A null result pointer makes even a readable number fail.
  EXPECT_FALSE(TimeFormatter().getObjectValue(nullptr, "12"));
}

}  // namespace
