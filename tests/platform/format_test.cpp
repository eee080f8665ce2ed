/*
 * Table-driven checks of platform::format, a printf-like formatter that also accepts %@ for any
 * argument shown as text. Width, precision, zero padding, star width and positional %n$ forms
 * follow printf. Mismatches are tolerated: a missing argument prints nothing, extras are dropped,
 * unknown conversions and a trailing % stay literal, and each argument is converted to what its
 * conversion asks for. A second test bounds the output size for enormous widths and precisions.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

namespace {

using platform::format;

struct Row {
  const char* name;
  std::string got;
  const char* want;
};

TEST(FormatString, FillsTextsAndPrintfConversions) {
  // Because 2.25 is exact in binary, %.1f meets a true tie and rounds to the even digit, giving
  // 2.2. The %u of -1 gives 2^64 - 1, so the int is taken at 64 bits.
  const std::vector<Row> rows = {
      {"text", format("Track event: %@", "play_media"), "Track event: play_media"},
      {"QString text", format("%@!", QString::fromUtf8("字幕")), "字幕!"},
      {"number as text", format("%@ and %@", 42, 0.85), "42 and 0.85"},
      {"int", format("%d", -7), "-7"},
      {"long", format("%ld files", 100000L), "100000 files"},
      {"one decimal", format("%.1f", 2.25), "2.2"},
      {"width and decimal", format("%2.1f%%", 5.0), "5.0%"},
      {"percent with width", format("%4.2f%%", 3.14159), "3.14%"},
      {"zero padded", format("%02d:%02d", 5, 7), "05:07"},
      {"hex", format("%x", 255u), "ff"},
      // The argument's own width decides, not the length modifier.
      {"unsigned of negative", format("%u", -1), "18446744073709551615"},
      {"string with width", format("[%5s]", "ab"), "[   ab]"},
      {"left aligned", format("[%-4d]", 7), "[7   ]"},
      {"star width", format("[%*d]", 3, 7), "[  7]"},
      {"positional", format("%2$@ %1$@", "world", "hello"), "hello world"},
      {"literal percent", format("100%%"), "100%"},
      {"missing argument", format("a %d b %@ c", 1), "a 1 b  c"},
      {"extra arguments", format("only %d", 1, 2, 3), "only 1"},
      {"unknown conversion kept", format("50%y"), "50%y"},
      {"trailing percent", format("50%"), "50%"},
      {"double for %d", format("%d", 2.9), "2"},
      {"int for %f", format("%.2f", 3), "3.00"},
      {"text for %d", format("%d", "x"), "x"},
      {"char", format("%c%c", 'O', 0x4E2D), "O中"},
      {"null text", format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {"length modifiers ignored", format("%lld %hhd %zu", 1LL, 2, size_t{3}), "1 2 3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.got, row.want);
  }
}

TEST(FormatString, HugeWidthsAreBounded) {
  // A nine-digit width or precision must be capped, not honored, so the result stays within a few
  // kilobytes.
  EXPECT_LE(format("%999999999d", 1).size(), 4097u);
  EXPECT_LE(format("%.999999999f", 1.0).size(), 5000u);
}

}  // namespace
