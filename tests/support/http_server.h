#pragma once
// A small web server for tests: serves the files of one folder on 127.0.0.1
// from the test's own event loop (GET and HEAD, byte ranges, a 404 for
// anything else), so a client in another process can fetch them while the
// test waits on state.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>

namespace testsupport {

class HttpServer : public QObject {
 public:
  // Serves `folder`; listens on a free port at once.
  explicit HttpServer(QString folder);

  // "http://127.0.0.1:<port>/<path>".
  QString url(const QString& path) const;
  // Serves `body` as `type` at "/<path>", ahead of the folder's files.
  void serve(const QString& path, const QByteArray& body, const QByteArray& type);
  // How many requests asked for "/<path>".
  int requestsFor(const QString& path) const { return requests_.value(path); }

 private:
  void answer(class QTcpSocket* socket);

  QString folder_;
  QTcpServer server_;
  QHash<QString, QPair<QByteArray, QByteArray>> served_;
  QHash<QString, int> requests_;
};

}  // namespace testsupport
