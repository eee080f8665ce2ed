/*
 * Sends a GET for an address and answers through a stored callback, as soon as the response header
 * arrives or the transfer ends, whether it is a web page; the reply is then aborted. probe starts
 * a reply, decide runs from its signals and gives the answer at most once by clearing reply_ and
 * answer_, and cancel drops both without answering.
 */
#include "network/page_probe.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/log.h"

namespace network {

PageProbe::PageProbe() = default;

PageProbe::~PageProbe() { cancel(); }

bool PageProbe::isWebPageType(const QString& contentType) {
  // Only the media type before any parameters counts, and case is ignored: "Text/HTML;
  // charset=utf-8" gives "text/html".
  const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
  return type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml");
}

void PageProbe::probe(const QUrl& url, std::function<void(bool)> answer) {
  cancel();
  answer_ = std::move(answer);
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(timeLimit_.count()));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  // A GET rather than a HEAD: many media servers refuse HEAD. The body is
  // abandoned as soon as the header is in.
  reply_ = network_.get(request);
  QNetworkReply* reply = reply_;
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { decide(reply); });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { decide(reply); });
}

void PageProbe::decide(QNetworkReply* reply) {
  // A reply that was cancelled or replaced, or whose answer is already given, no longer matches
  // reply_ and is ignored.
  if (reply != reply_) return;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 300 && status < 400 && !reply->isFinished()) return;  // followed by Qt
  const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
  // A timeout or a network error leaves the status at 0, so the answer is false.
  const bool page = status >= 200 && status < 300 && isWebPageType(type);
  SV_LOG_INFO("%s answers %d with \"%s\"", qUtf8Printable(reply->url().host()), status,
              qUtf8Printable(type));
  reply_ = nullptr;
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
  if (auto answer = std::exchange(answer_, {})) answer(page);
}

void PageProbe::cancel() {
  answer_ = {};
  if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

}  // namespace network
