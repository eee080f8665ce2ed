#pragma once
// The running player's side of the single-instance service: files handed
// over by later launches, and script commands.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTextStream>
#include <QUrl>

#include "app/script_commands.h"
#include "platform/single_instance.h"

class QWidget;

namespace app {

// The absolute URLs of a launch's items as they are handed over: a text with
// a scheme of two or more letters is a URL; anything else is a path, made
// absolute against this launch's folder (its bytes kept, see fileUrl).
// `urls` ("-url") go first.
QList<QUrl> handOverUrls(const QStringList& items, const QStringList& urls);

// Serves the requests with today's player window: opens go to the player's
// loadFiles (after the call returns, so the sender is answered at once), and
// raise the window; script commands run through `commands`.
class PlayerInstanceRequests : public QObject, public platform::InstanceRequests {
 public:
  PlayerInstanceRequests(player::PlayerController& player, ScriptCommands& commands,
                         QWidget* window, QTextStream& out)
      : player_(player), commands_(commands), window_(window), out_(out) {}

  void openDocuments(const QList<QUrl>& urls) override;
  QVariant runScriptCommand(const QString& name, const std::optional<QVariant>& argument) override;

 private:
  player::PlayerController& player_;
  ScriptCommands& commands_;
  QWidget* window_;
  QTextStream& out_;
};

}  // namespace app
