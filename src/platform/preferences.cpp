/*
 * Implements the three-domain preference store over a QSettings INI file and two in-memory maps.
 * object looks a key up in the argument map, then the file, then the registered defaults, all
 * under the mutex. Each typed getter calls object and then converts the value outside the lock
 * with the helpers below, which accept numbers, booleans and text alike. Writes go only to the
 * QSettings file, so removing a key lets the registered default show through again.
 */
#include "platform/preferences.h"

#include <QMetaType>
#include <cmath>
#include <limits>

#include "platform/paths.h"

namespace platform {
namespace {

// Bool is not counted as a number; each caller tests it on its own before this.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

bool isText(const QVariant& v) {
  return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// A number read from text the way the C locale writes it.
std::optional<double> numberFromText(const QString& text) {
  bool ok = false;
  // A result that is not finite is refused, so only ordinary numbers come back.
  const double d = text.trimmed().toDouble(&ok);
  if (ok && std::isfinite(d)) return d;
  return std::nullopt;
}

// "YES", "true", "Y", "t" and non-zero numbers are true.
std::optional<bool> boolFromText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Only the first character decides: "yes", "Yup" and "t" are true, "no" and "false" are false;
  // "0.0" falls through to the number test and is false, "2" is true.
  const QChar first = t[0].toLower();
  if (first == QLatin1Char('y') || first == QLatin1Char('t')) return true;
  if (first == QLatin1Char('n') || first == QLatin1Char('f')) return false;
  if (auto n = numberFromText(t)) return *n != 0;
  return std::nullopt;
}

std::optional<double> asDouble(const QVariant& v) {
  // Tried in order: bool, number, text as a number, text as a bool; "12.5" gives 12.5, "yes" gives
  // 1.0, and a list or map gives none.
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
  if (isNumber(v)) return v.toDouble();
  if (isText(v)) {
    const QString text = v.toString();
    if (auto n = numberFromText(text)) return n;
    if (auto b = boolFromText(text)) return *b ? 1.0 : 0.0;
  }
  return std::nullopt;
}

qint64 clampToInt64(double d) {
  // The bounds are 2^63; a double at or beyond them cannot be cast to qint64, so it saturates
  // instead, for example 1e19 gives the largest qint64.
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(d);
}

QVariantList asList(const QVariant& v) {
  if (v.typeId() == QMetaType::QVariantList) return v.toList();
  if (v.typeId() == QMetaType::QStringList) {
    QVariantList out;
    for (const QString& s : v.toStringList()) out << s;
    return out;
  }
  // An INI file reads a one-element list back as a plain value.
  if (isText(v) || isNumber(v)) return {v};
  return {};
}

QString preferencesFile() { return configFolder() + QStringLiteral("/Solvimedia.conf"); }

}  // namespace

Preferences& Preferences::standard() {
  // A function-local static, built once on the first call with the file path under configFolder;
  // C++ makes that first initialisation thread-safe.
  static Preferences prefs(preferencesFile());
  return prefs;
}

Preferences::Preferences(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

// Flushes pending writes, so the standard() store is written when static objects are destroyed at
// exit.
Preferences::~Preferences() { synchronize(); }

QString Preferences::filePath() const {
  std::lock_guard lock(mutex_);
  return settings_->fileName();
}

void Preferences::registerDefaults(const QVariantMap& defaults) {
  std::lock_guard lock(mutex_);
  registered_.insert(defaults);
}

void Preferences::setArgumentDomain(const QVariantMap& domain) {
  std::lock_guard lock(mutex_);
  arguments_ = domain;
}

QVariantMap Preferences::argumentDomain() const {
  std::lock_guard lock(mutex_);
  return arguments_;
}

QVariant Preferences::object(const QString& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = arguments_.constFind(key); it != arguments_.constEnd()) return *it;
  // contains is checked first because value() on a missing key gives an invalid variant, which
  // would hide the registered default.
  if (settings_->contains(key)) return settings_->value(key);
  return registered_.value(key);
}

bool Preferences::hasUserValue(const QString& key) const {
  std::lock_guard lock(mutex_);
  return settings_->contains(key);
}

bool Preferences::boolForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (isNumber(v)) return v.toDouble() != 0;
  if (isText(v)) return boolFromText(v.toString()).value_or(false);
  return false;
}

qint64 Preferences::integerForKey(const QString& key) const {
  const QVariant v = object(key);
  // Int and LongLong are returned exactly; text is tried as an exact 64-bit integer first, so
  // "9007199254740993" keeps its last digit instead of being rounded through a double.
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
  if (isText(v)) {
    bool ok = false;
    const qint64 exact = v.toString().trimmed().toLongLong(&ok);
    if (ok) return exact;
  }
  // Everything else goes through a double and is truncated toward zero: 2.9 gives 2, the text
  // "-2.9" gives -2, true gives 1, and an unreadable value gives 0.
  return clampToInt64(asDouble(v).value_or(0));
}

quint64 Preferences::unsignedForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt) return v.toULongLong();
  if (isText(v)) {
    bool ok = false;
    const quint64 exact = v.toString().trimmed().toULongLong(&ok);
    if (ok) return exact;
  }
  // Negative values wrap the way a signed machine integer read as unsigned does.
  return static_cast<quint64>(integerForKey(key));
}

float Preferences::floatForKey(const QString& key) const {
  return static_cast<float>(doubleForKey(key));
}

double Preferences::doubleForKey(const QString& key) const {
  return asDouble(object(key)).value_or(0.0);
}

QString Preferences::stringForKey(const QString& key) const {
  const QVariant v = object(key);
  if (isText(v)) return v.toString();
  // Booleans come back as "1" and "0", not as "true" and "false".
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (isNumber(v)) return v.toString();
  return {};
}

QStringList Preferences::stringListForKey(const QString& key) const {
  QStringList out;
  for (const QVariant& item : asList(object(key))) {
    // A single item that is not text or a number, such as a nested list or map, empties the whole
    // result rather than being skipped.
    if (!isText(item) && !isNumber(item)) return {};
    out << item.toString();
  }
  return out;
}

QVariantMap Preferences::dictionaryForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QVariantMap) return v.toMap();
  if (v.typeId() == QMetaType::QVariantHash) {
    QVariantMap out;
    const QVariantHash hash = v.toHash();
    for (auto it = hash.begin(); it != hash.end(); ++it) out.insert(it.key(), it.value());
    return out;
  }
  return {};
}

QList<double> Preferences::numberListForKey(const QString& key) const {
  QList<double> out;
  for (const QVariant& item : asList(object(key))) {
    auto n = isNumber(item) ? std::optional<double>(item.toDouble())
                            : (isText(item) ? numberFromText(item.toString()) : std::nullopt);
    // Numbers and numeric text are kept; one unreadable item empties the whole result, so ["1",
    // "2.5"] gives 1.0 and 2.5, but ["1", "x"] gives an empty list.
    if (!n) return {};
    out << *n;
  }
  return out;
}

std::optional<Color> Preferences::colorForKey(const QString& key) const {
  const QVariant v = object(key);
  // Only a variant that actually holds a Color, as registered defaults do, is taken as it is;
  // values read from the file are text and go through Color::fromText.
  if (v.canConvert<Color>() && v.metaType() == QMetaType::fromType<Color>())
    return v.value<Color>();
  if (isText(v)) return Color::fromText(v.toString());
  return std::nullopt;
}

void Preferences::setValue(const QString& key, const QVariant& value) {
  // A Color inside a QVariant is routed to setColor, so the file receives its text form, which
  // colorForKey can read back.
  if (value.metaType() == QMetaType::fromType<Color>()) {
    setColor(key, value.value<Color>());
    return;
  }
  std::lock_guard lock(mutex_);
  settings_->setValue(key, value);
}

void Preferences::setColor(const QString& key, const Color& color) {
  std::lock_guard lock(mutex_);
  settings_->setValue(key, color.toText());
}

void Preferences::removeObject(const QString& key) {
  std::lock_guard lock(mutex_);
  settings_->remove(key);
}

bool Preferences::synchronize() {
  std::lock_guard lock(mutex_);
  // sync both writes pending changes and rereads the file; the status it leaves, such as an access
  // or format error, decides the result.
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

}  // namespace platform
