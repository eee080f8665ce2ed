#pragma once
// An RGBA colour with components from 0 to 1, as the preferences store it.

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static Color white(double w, double alpha = 1) { return {w, w, w, alpha}; }

  // Packs the colour into 0xRRGGBBAA: red, green and blue times 255 in the three
  // high bytes and (1 - alpha) times 255 in the low byte (0 for opaque), each
  // truncated toward zero after clamping to 0..1.
  std::uint32_t hexValue() const;

  // Lossless text form "rgba(r g b a)" with every component written exactly.
  QString toText() const;
  static std::optional<Color> fromText(const QString& text);

  bool operator==(const Color&) const = default;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::Color)
