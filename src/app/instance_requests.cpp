#include "app/instance_requests.h"

#include <QTimer>
#include <QWidget>

#include "platform/file_names.h"
#include "platform/paths.h"
#include "player/player_controller.h"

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

void PlayerInstanceRequests::openDocuments(const QList<QUrl>& urls) {
  out_ << "Open request from another launch: " << urls.size() << " items\n";
  out_.flush();
  QVariantList items;
  for (const QUrl& url : urls) items << url;
  // Later, from the event loop: opening may show an alert, and the sender
  // waits for our answer.
  QTimer::singleShot(0, this, [this, items] {
    if (window_) {
      window_->raise();
      window_->activateWindow();
    }
    player_.loadFiles(items, true);
  });
}

QVariant PlayerInstanceRequests::runScriptCommand(const QString& name,
                                                  const std::optional<QVariant>& argument) {
  return commands_.process(name, argument);
}

}  // namespace app
