/*
 * Answers HTTP/1.1 requests from a QTcpServer on the loopback, inside the test's event loop. Each
 * accepted socket calls answer on readyRead. answer gathers the request until the headers end,
 * then looks the path up first in served_ and then under folder_. It writes one response and
 * closes the connection. requests_ counts every request under its decoded path. A Range header
 * whose start lies inside the body gets a 206 with that slice.
 */
#include "support/http_server.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace testsupport {
namespace {

// Chosen by lower-cased suffix; anything unlisted is served as application/octet-stream.
QByteArray typeOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("html")) return "text/html; charset=utf-8";
  if (suffix == QLatin1String("mp4")) return "video/mp4";
  if (suffix == QLatin1String("mkv")) return "video/x-matroska";
  if (suffix == QLatin1String("m4a")) return "audio/mp4";
  return "application/octet-stream";
}

}  // namespace

HttpServer::HttpServer(QString folder) : folder_(std::move(folder)) {
  // Port 0 lets the system pick a free port; url reads it back with serverPort.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // Drains every pending connection, as several may arrive before one signal is handled.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
      // Each socket deletes itself once it disconnects, which answer always triggers.
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QString HttpServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path);
}

void HttpServer::serve(const QString& path, const QByteArray& body, const QByteArray& type) {
  served_.insert(path, {body, type});
}

void HttpServer::answer(QTcpSocket* socket) {
  // A request can arrive over several reads; the bytes so far are kept on the socket as a property
  // until the blank line ending the headers is seen.
  QByteArray request = socket->property("request").toByteArray() + socket->readAll();
  socket->setProperty("request", request);
  if (!request.contains("\r\n\r\n")) return;
  const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  const QByteArray method = first.value(0);
  // Drops the leading slash and any query, then percent-decodes: "GET /a%20b.mp4?x=1" gives "a
  // b.mp4".
  const QString path = QUrl::fromPercentEncoding(first.value(1).mid(1).split('?').value(0));
  requests_[path]++;

  QByteArray body;
  QByteArray type;
  bool found = false;
  if (served_.contains(path)) {
    std::tie(body, type) = served_.value(path);
    found = true;
  } else if (!path.contains(QLatin1String(".."))) {
    QFile file(folder_ + QLatin1Char('/') + path);
    if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
      body = file.readAll();
      type = typeOf(path);
      found = true;
    }
  }
  QByteArray head;
  if (!found) {
    body = "not found\n";
    head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
  } else {
    static const QRegularExpression kRange(QStringLiteral("^range: *bytes=(\\d+)-(\\d*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch range;
    for (const QByteArray& line : lines) {
      range = kRange.match(QString::fromLatin1(line.trimmed()));
      if (range.hasMatch()) break;
    }
    // A start at or past the body size falls back to a 200 with the whole body. With a 1000-byte
    // body, "bytes=100-" gives "bytes 100-999/1000" and 900 bytes, and "bytes=100-5000" clamps the
    // end to 999.
    if (range.hasMatch() && range.captured(1).toLongLong() < body.size()) {
      const qint64 from = range.captured(1).toLongLong();
      const qint64 to = range.captured(2).isEmpty()
                            ? body.size() - 1
                            : std::min<qint64>(range.captured(2).toLongLong(), body.size() - 1);
      head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(from) +
             '-' + QByteArray::number(to) + '/' + QByteArray::number(body.size()) + "\r\n";
      body = body.mid(from, to - from + 1);
    } else {
      head = "HTTP/1.1 200 OK\r\n";
    }
    head += "Content-Type: " + type + "\r\nAccept-Ranges: bytes\r\n";
  }
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  socket->write(head);
  // HEAD gets the same headers, including the full Content-Length, but no body.
  if (method != "HEAD") socket->write(body);
  socket->disconnectFromHost();
}

}  // namespace testsupport
