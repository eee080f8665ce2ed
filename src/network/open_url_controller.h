#pragma once
// Opening network addresses: the open-URL panel with its history of
// addresses, the look-up of web pages through yt-dlp, and the progress
// window, which also serves the engine as its "Loading..." wait panel while a
// network medium opens (Cancel then stops the player).
//
// Streams of the usual schemes go straight to the player. A page of one of
// the configured video sites ("URLLookupHosts"), or any http(s) address whose
// server answers with a web page, is looked up with yt-dlp first; the page's
// title follows, once its media plays, as "ZIDRemoteMediaInfoNotification".
//
// Threads: main thread.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "network/page_probe.h"
#include "network/ytdl.h"
#include "platform/notification_center.h"

namespace platform {
class Preferences;
}
namespace player {
class BookmarkStore;
class PlayerController;
}  // namespace player

namespace network {

class OpenURLPanel;
class URLParsingSheet;

class OpenURLController : public QObject, public YTDLDelegate {
 public:
  // The schemes played or looked up; anything else is refused.
  static const QStringList kAcceptedSchemes;

  // `ytdlPath` is the lookup program (the shipped "bin/ytdl" by default).
  OpenURLController(player::PlayerController& player, platform::Preferences& preferences,
                    QString ytdlPath = defaultYtdlPath());
  ~OpenURLController() override;

  // The wrapper shipped with the program.
  static QString defaultYtdlPath();

  // Called when the start window should go (the panel takes its place).
  void setHideStartWindow(std::function<void()> hide) { hideStartWindow_ = std::move(hide); }

  // The address history from the bookmark file, and back at quit.
  void initURLList(const player::BookmarkStore& bookmarks);
  void syncToBookmark(player::BookmarkStore& bookmarks) const;
  // The remembered addresses, newest first (without "Clear Menu...").
  QStringList urlList() const;

  // The menu command: shows the panel. From a push button the panel opens
  // once the button's own event is over.
  void openURL(bool fromButton = false);
  void showOpenUrlPanel();
  // The panel's OK: opens the address typed in it.
  void confirmed();
  void canceled();
  // An item of the list was picked; the last one ("Clear Menu...") empties it.
  void urlSelected(int index);
  void addCurrentURLToMenu();

  // Opens `text` as the panel's OK would, with alerts instead of the
  // panel's sheets: the command line's addresses go this way. False when
  // the address is refused.
  bool openAddress(const QString& text);

  // The progress window's Cancel.
  void cancelParsing();
  // The engine's wait panel while a network medium opens.
  void showWaitPanel(const QString& message);
  void hideWaitPanel();
  bool isPanelVisible() const;
  void showPanel();

  // YTDLDelegate
  void ytdlGotInfo(YTDL& ytdl, const QVariantMap& info) override;
  // Plays a looked-up address (with its separate audio, if any); an empty
  // address only closes the progress window.
  void processYTDLResult(const QString& media, const QString& audio = {});

  // For the window's accessibility and the tests.
  OpenURLPanel& panel() const { return *panel_; }
  URLParsingSheet& parsingSheet() const { return *sheet_; }
  YTDL& ytdl() { return yt_; }

 private:
  enum class Refusal { None, Empty, Unsupported };
  Refusal check(const QString& text, QUrl* url) const;
  void open(const QUrl& url);
  void lookUp(const QUrl& url);
  void playDirectly(const QUrl& url);
  bool isLookupHost(const QUrl& url) const;
  void setComboText(const QString& text);
  QString comboText() const;

  player::PlayerController& player_;
  platform::Preferences& ud_;
  YTDL yt_;
  PageProbe probe_;
  std::unique_ptr<OpenURLPanel> panel_;
  std::unique_ptr<URLParsingSheet> sheet_;
  std::function<void()> hideStartWindow_;
  bool waitPlayer_ = false;
  bool openUrlPending_ = false;
  // The address being looked up (the title lookup follows the media's).
  QString lookingUp_;
  // The page whose title is looked up once its media plays.
  QString titlePending_;
  QUrl titleMedia_;  // the media whose start sends the title's lookup
  platform::NotificationCenter::ObserverId started_{};
};

}  // namespace network
