#pragma once
// Asks a web server what an http(s) address is before it is played: a web
// page (HTML) goes to the address finder, anything else to the engine.
// Only the response's header is read; the transfer is then abandoned.
//
// Threads: main thread; the answer comes from the event loop.

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkReply;

namespace network {

class PageProbe : public QObject {
 public:
  PageProbe();
  ~PageProbe() override;

  // Calls `answer` once with whether `url` is a web page. No answer within
  // the time limit, a failure or a server that says nothing of the type:
  // false (the engine then tries the address itself). Replaces a running probe.
  void probe(const QUrl& url, std::function<void(bool isWebPage)> answer);
  void cancel();
  void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

  // Whether a Content-Type header names a web page.
  static bool isWebPageType(const QString& contentType);

 private:
  void decide(QNetworkReply* reply);

  QNetworkAccessManager network_;
  QNetworkReply* reply_ = nullptr;
  std::function<void(bool)> answer_;
  std::chrono::milliseconds timeLimit_{5000};
};

}  // namespace network
