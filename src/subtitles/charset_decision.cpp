/*
 * Decides whether a detected subtitle charset is replaced. charsetDecisionSettings reads the three
 * preferences fresh on each call. decideCharset lets a confident detection stand; otherwise it
 * asks the question or uses the fallback, then turns the chosen identifier into an IANA name.
 * CharsetDecider is the converter's delegate and runs that decision with a flag that shows the
 * question is in progress.
 */
#include "subtitles/charset_decision.h"

#include <QVariantMap>

#include "parameters/preference_catalogue.h"
#include "platform/preferences.h"

namespace subtitles {

void registerCharsetDefaults(platform::Preferences& preferences) {
  // The defaults live in the preference catalogue with every other group.
  parameters::registerCharsetQueryDefaults(preferences);
}

CharsetDecisionSettings charsetDecisionSettings(const platform::Preferences& preferences) {
  CharsetDecisionSettings settings;
  settings.confidenceThreshold =
      preferences.floatForKey(QString::fromLatin1(kTextSubCharsetConfidenceThreshKey));
  settings.manual = preferences.boolForKey(QString::fromLatin1(kTextSubCharsetManualKey));
  settings.fallback =
      EncodingId(preferences.unsignedForKey(QString::fromLatin1(kTextSubCharsetFallbackKey)));
  return settings;
}

std::optional<QString> decideCharset(const QString& path, const QString& detectedName,
                                     float confidence, const CharsetDecisionSettings& settings,
                                     CharsetQuestion& question) {
  // Only a confidence strictly above the threshold stands: with 0.8 and a confidence of exactly
  // 0.8, the question or fallback still runs.
  if (confidence > settings.confidenceThreshold) return std::nullopt;
  const EncodingId chosen = settings.manual
                                ? question.askForSubEncoding(path, detectedName, confidence)
                                : settings.fallback;
  if (chosen == kNoEncoding) return std::nullopt;
  const QString name = ianaNameForEncoding(chosen);
  // An identifier in neither the catalogue nor the extras has no name, so the detected charset is
  // kept.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> CharsetDecider::subConverterDetectedFile(SubConverter&, const QString& path,
                                                                const QString& charsetName,
                                                                float confidence) {
  // The flag is held across the whole decision, so isAsking is true while the question runs its
  // own event loop.
  asking_ = true;
  std::optional<QString> name = decideCharset(path, charsetName, confidence,
                                              charsetDecisionSettings(preferences_), *question_);
  asking_ = false;
  return name;
}

}  // namespace subtitles
