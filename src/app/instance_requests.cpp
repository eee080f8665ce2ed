/*
 * Builds the hand-over list: every -url entry first, parsed strictly, then each item as a URL when
 * it has a scheme of two or more letters, or else as the file URL of its tilde-expanded absolute
 * path.
 */
#include "app/instance_requests.h"

#include "platform/file_names.h"

namespace app {

QList<QUrl> handOverUrls(const QStringList& items, const QStringList& urls) {
  QList<QUrl> result;
  for (const QString& url : urls) result << QUrl(url, QUrl::StrictMode);
  for (const QString& item : items) {
    const QUrl url(item, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1) {
      result << url;
    } else {
      result << platform::fileUrl(platform::absolutePath(platform::expandTilde(item)));
    }
  }
  return result;
}

}  // namespace app
