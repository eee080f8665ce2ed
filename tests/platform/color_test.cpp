/*
 * Checks platform::Color's packed hex value and its text form. The rows show each component scaled
 * by 255 and truncated, not rounded: 0.999 gives 0xFE and 0.5 gives 0x7F. Components are clamped
 * to 0..1, and the low byte holds transparency, 1 - alpha, rather than alpha. A color with
 * non-terminating fractions must survive toText and fromText exactly, and empty, short, misnamed,
 * unterminated or NaN text gives no color.
 */
#include "platform/color.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;

TEST(Color, HexValuePacksTruncatedComponentsWithTransparencyLow) {
  struct Row {
    const char* name;
    Color color;
    std::uint32_t want;
  } rows[] = {
      {"opaque white", Color::white(1.0), 0xFFFFFF00},
      {"black at 0.85", Color::white(0.0, 0.85), 0x00000026},  // (1 - 0.85) * 255 = 38.25
      {"truncated not rounded", {0.999, 0.5, 0.0031, 1.0}, 0xFE7F0000},
      {"fully transparent", {0, 0, 0, 0}, 0x000000FF},
      {"out of range clamps", {1.5, -0.2, 2.0, 1.2}, 0xFF00FF00},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.color.hexValue(), row.want);
  }
}

TEST(Color, TextFormRoundTripsExactly) {
  const Color odd{0.1, 1.0 / 3.0, 0.7, 0.85};
  const auto back = Color::fromText(odd.toText());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, odd);
  EXPECT_EQ(back->hexValue(), odd.hexValue());
}

TEST(Color, RejectsMalformedText) {
  for (const char* text :
       {"", "rgba(1 1 1)", "rgba(1 1 1 x)", "rgb(1 1 1 1)", "rgba(nan 0 0 1)", "rgba(1 1 1 1"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Color::fromText(text));
  }
}

}  // namespace
