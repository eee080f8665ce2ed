#pragma once
// The decision on a detected charset: a detection whose
// confidence is above "TextSubCharsetConfidenceThresh" stands; otherwise the
// user is asked (when "TextSubCharsetManual" is on) or the fallback
// "TextSubCharsetFallback" is used; 4294967295 (cancel, no fallback) keeps the
// detected name.
//
// The question itself comes through `CharsetQuestion`: the application
// installs the encoding dialog (subtitles_ui/charset_query_controller.h);
// without it, `KeepDetectedCharsetQuestion` answers "cancel".
//
// Threads: `decideCharset` runs on the caller's thread; `CharsetDecider` reads
// the preferences on each call (they may be read from any thread) and calls
// its question on the same thread.

#include <QString>
#include <atomic>
#include <optional>

#include "subtitles/charset_catalogue.h"
#include "subtitles/sub_converter.h"

namespace platform {
class Preferences;
}

namespace subtitles {

inline constexpr const char* kTextSubCharsetConfidenceThreshKey = "TextSubCharsetConfidenceThresh";
inline constexpr const char* kTextSubCharsetManualKey = "TextSubCharsetManual";
inline constexpr const char* kTextSubCharsetFallbackKey = "TextSubCharsetFallback";

// Registers the three keys' defaults: 0.8, YES, 4294967295.
void registerCharsetDefaults(platform::Preferences& preferences);

struct CharsetDecisionSettings {
  float confidenceThreshold = 0.8f;
  bool manual = true;
  EncodingId fallback = kNoEncoding;
};

CharsetDecisionSettings charsetDecisionSettings(const platform::Preferences& preferences);

// The encoding question as seen from here: asks which encoding `path` has;
// returns the chosen identifier or kNoEncoding when cancelled.
class CharsetQuestion {
 public:
  virtual ~CharsetQuestion() = default;
  virtual EncodingId askForSubEncoding(const QString& path, const QString& charsetName,
                                       float confidence) = 0;
};

// Answers every question with "cancel": the detected charset stands.
class KeepDetectedCharsetQuestion final : public CharsetQuestion {
 public:
  EncodingId askForSubEncoding(const QString&, const QString&, float) override {
    return kNoEncoding;
  }
};

// The IANA name that replaces the detected one, or nothing to keep it.
std::optional<QString> decideCharset(const QString& path, const QString& detectedName,
                                     float confidence, const CharsetDecisionSettings& settings,
                                     CharsetQuestion& question);

// The SubConverterDelegate that the player controller installs:
// the decision over the preferences and a question.
class CharsetDecider final : public SubConverterDelegate {
 public:
  CharsetDecider(platform::Preferences& preferences, CharsetQuestion& question)
      : preferences_(preferences), question_(&question) {}
  void setQuestion(CharsetQuestion& question) { question_ = &question; }
  // The question is being asked (it may run an event loop of its own, in
  // which the caller's thread must not start another opening).
  bool isAsking() const { return asking_.load(); }

  std::optional<QString> subConverterDetectedFile(SubConverter& converter, const QString& path,
                                                  const QString& charsetName,
                                                  float confidence) override;

 private:
  platform::Preferences& preferences_;
  CharsetQuestion* question_;
  std::atomic<bool> asking_{false};
};

}  // namespace subtitles
