/*
 * Converts a Color to and from its packed 0xRRGGBBAA value and its "rgba(r g b a)" text. fromText
 * accepts only four space-separated finite numbers inside that frame.
 */
#include "platform/color.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Clamps to 0..1, then truncates: 0.5 gives 127, 1.5 gives 255, and a negative value gives 0.
std::uint32_t byteOf(double unit) {
  if (!(unit > 0)) return 0;  // also NaN
  return static_cast<std::uint32_t>(std::min(unit, 1.0) * 255.0);
}

}  // namespace

std::uint32_t Color::hexValue() const {
  return (byteOf(red) << 24) + (byteOf(green) << 16) + (byteOf(blue) << 8) + byteOf(1.0 - alpha);
}

QString Color::toText() const {
  // 'g' with 17 significant digits round-trips every double exactly.
  auto n = [](double v) { return QString::number(v, 'g', 17); };
  return QStringLiteral("rgba(%1 %2 %3 %4)").arg(n(red), n(green), n(blue), n(alpha));
}

std::optional<Color> Color::fromText(const QString& text) {
  const QString t = text.trimmed();
  if (!t.startsWith(QLatin1String("rgba(")) || !t.endsWith(QLatin1Char(')'))) return std::nullopt;
  // Drops the five-character "rgba(" and the closing parenthesis; repeated spaces yield no empty
  // parts.
  const QStringList parts = t.mid(5, t.size() - 6).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].toDouble(&ok);
    if (!ok || !std::isfinite(v[i])) return std::nullopt;
  }
  return Color{v[0], v[1], v[2], v[3]};
}

}  // namespace platform
