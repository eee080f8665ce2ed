/*
 * Builds the open panel's four name filters from the classifier's playable and subtitle extension
 * sets: both together, each alone, then all files. Extensions are sorted for a stable order, each
 * listed lower-cased and also upper-cased when casing changes it, so "mkv" gives "*.mkv *.MKV";
 * one without letters appears once.
 */
#include "app/open_panel.h"

#include <algorithm>

#include "platform/localization.h"
#include "player/file_classifier.h"

namespace app {
namespace {

QString patternsOf(const QSet<QString>& extensions) {
  QStringList sorted(extensions.begin(), extensions.end());
  std::sort(sorted.begin(), sorted.end());
  QStringList patterns;
  for (const QString& ext : sorted) {
    patterns << "*." + ext.toLower();
    if (ext.toUpper() != ext.toLower()) patterns << "*." + ext.toUpper();
  }
  return patterns.join(' ');
}

}  // namespace

QStringList openPanelNameFilters(const player::FileClassifier& classifier) {
  const QSet<QString> all = classifier.playableExts() + classifier.subExts();
  return {platform::localized("Media and Subtitle Files") + " (" + patternsOf(all) + ")",
          platform::localized("Media Files") + " (" + patternsOf(classifier.playableExts()) + ")",
          platform::localized("Subtitle Files") + " (" + patternsOf(classifier.subExts()) + ")",
          platform::localized("All Files") + " (*)"};
}

}  // namespace app
