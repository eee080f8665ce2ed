#pragma once
// The per-user preference store.
//
// Three domains are searched in order: the argument domain (launch arguments
// "-key value", never written), the user domain (an INI file through
// QSettings), and the registration domain (defaults kept in memory, never
// written). Typed getters convert what they find and return the zero of their
// type (false, 0, 0.0, empty, none) for a key that no domain holds or whose
// value cannot be read as that type. Removing a user value brings the
// registered default back.
//
// Threads: every member may be called from any thread (one mutex guards all).
// Writes reach the file at `synchronize()`, at destruction, and from QSettings'
// own periodic sync.

#include <QList>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/color.h"

namespace platform {

class Preferences {
 public:
  // The application's store, "Solvimedia.conf" in $XDG_CONFIG_HOME/Solvimedia.
  static Preferences& standard();

  // A store kept in the INI file at `filePath` (created on the first write).
  explicit Preferences(const QString& filePath);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  QString filePath() const;

  // Adds defaults to the registration domain; a key registered again gets the
  // new default. Colours are given as QVariant::fromValue(Color).
  void registerDefaults(const QVariantMap& defaults);
  // Replaces the argument domain.
  void setArgumentDomain(const QVariantMap& domain);
  QVariantMap argumentDomain() const;

  // The raw value of the first domain that holds `key`; invalid when none.
  QVariant object(const QString& key) const;
  // True when the user domain holds `key`.
  bool hasUserValue(const QString& key) const;

  bool boolForKey(const QString& key) const;
  qint64 integerForKey(const QString& key) const;
  quint64 unsignedForKey(const QString& key) const;
  float floatForKey(const QString& key) const;
  double doubleForKey(const QString& key) const;
  QString stringForKey(const QString& key) const;
  QStringList stringListForKey(const QString& key) const;
  QVariantMap dictionaryForKey(const QString& key) const;
  QList<double> numberListForKey(const QString& key) const;
  std::optional<Color> colorForKey(const QString& key) const;

  // Writes a user value. A Color is stored in its lossless text form.
  void setValue(const QString& key, const QVariant& value);
  void setColor(const QString& key, const Color& color);
  void removeObject(const QString& key);

  // Writes pending changes to the file and reads changes made by others.
  // False when the file cannot be written.
  bool synchronize();

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<QSettings> settings_;  // guarded by mutex_
  QVariantMap registered_;               // guarded by mutex_
  QVariantMap arguments_;                // guarded by mutex_
};

}  // namespace platform
