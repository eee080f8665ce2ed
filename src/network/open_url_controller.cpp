/*
 * Turns an address typed in the panel or given on the command line into playback. check() accepts
 * or refuses the address, and open() then routes it three ways: non-web schemes go to the player,
 * hosts listed in "URLLookupHosts" go to yt-dlp, and other http(s) addresses go to the page probe,
 * which picks between the two. A yt-dlp result comes back through ytdlGotInfo to
 * processYTDLResult, which plays it and arms a title lookup that fires on the next play-start
 * notification. The combo box doubles as the address history, with "Clear Menu..." always as its
 * last item. The progress sheet is shared with the engine's wait panel, and waitPlayer_ decides
 * what its Cancel stops.
 */
#include "network/open_url_controller.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "network/open_url_windows.h"
#include "platform/alert.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/usage_events.h"
#include "player/bookmark_store.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace network {

// Compared against the lowercased scheme, so "HTTP" is accepted too.
const QStringList OpenURLController::kAcceptedSchemes = {
    QStringLiteral("http"),  QStringLiteral("ftp"), QStringLiteral("rtsp"), QStringLiteral("mms"),
    QStringLiteral("https"), QStringLiteral("rtp"), QStringLiteral("udp"),  QStringLiteral("rtmp")};

QString OpenURLController::defaultYtdlPath() {
  return platform::resourcePath(QStringLiteral("bin/ytdl"));
}

OpenURLController::OpenURLController(player::PlayerController& player,
                                     platform::Preferences& preferences, QString ytdlPath)
    : player_(player),
      ud_(preferences),
      yt_(std::move(ytdlPath)),
      panel_(std::make_unique<OpenURLPanel>()),
      sheet_(std::make_unique<URLParsingSheet>()) {
  // A limit of 0, a negative limit or a missing key leaves YTDL's own time limit in place.
  yt_.setDelegate(this);
  const int limit = ud_.integerForKey(QStringLiteral("URLLookupTimeLimit"));
  if (limit > 0) yt_.setTimeLimit(std::chrono::seconds(limit));
  // This sets up the invariant that urlList, urlSelected and addCurrentURLToMenu rely on: "Clear
  // Menu..." is the box's last item. An index of -1 keeps that item out of the edit field.
  panel_->urlBox()->addItem(platform::localized("Clear Menu..."));
  panel_->urlBox()->setCurrentIndex(-1);
  connect(panel_->okButton(), &QPushButton::clicked, this, &OpenURLController::confirmed);
  connect(panel_->cancelButton(), &QPushButton::clicked, this, &OpenURLController::canceled);
  connect(panel_.get(), &QDialog::rejected, this, &OpenURLController::canceled);
  connect(panel_->urlBox(), &QComboBox::activated, this, &OpenURLController::urlSelected);
  connect(sheet_->cancelButton(), &QPushButton::clicked, this, &OpenURLController::cancelParsing);
  connect(sheet_.get(), &QDialog::rejected, this, &OpenURLController::cancelParsing);
  // The title's lookup waits until the page's media plays: a second yt-dlp
  // starting while the engine opens the media would slow its first frame.
  started_ = platform::NotificationCenter::defaultCenter().addObserver(
      player::kPlayStartedNotification, &player_, [this](const platform::Notification&) {
        // Another playback started instead (the page's media never played):
        // the page's title must not name it.
        const QString page = std::exchange(titlePending_, QString());
        // std::exchange empties titlePending_, so each looked-up page requests its title at most
        // once, and only when the media that started is the one yt-dlp returned.
        if (!page.isEmpty() && player_.lastPlayedPath() == titleMedia_) {
          yt_.getInfoFromURL(page, kYTDLInfoTitle);
        }
      });
}

// The observer is removed first, since its lambda uses this. The delegate is detached before the
// lookup is cancelled.
OpenURLController::~OpenURLController() {
  platform::NotificationCenter::defaultCenter().removeObserver(started_);
  probe_.cancel();
  yt_.setDelegate(nullptr);
  yt_.cancel();
}

// --- the address list --------------------------------------------------------

void OpenURLController::initURLList(const player::BookmarkStore& bookmarks) {
  // clear() also wipes the edit text, so the typed address is saved first and restored afterwards.
  QComboBox* box = panel_->urlBox();
  const QString text = comboText();
  box->clear();
  box->addItems(bookmarks.urlHistory());
  box->addItem(platform::localized("Clear Menu..."));
  box->setCurrentIndex(-1);
  setComboText(text);
}

void OpenURLController::syncToBookmark(player::BookmarkStore& bookmarks) const {
  bookmarks.setUrlHistory(urlList());
}

QStringList OpenURLController::urlList() const {
  QStringList list;
  const QComboBox* box = panel_->urlBox();
  // i + 1 < count skips the final "Clear Menu..." item. For example, with a count of 3, items 0
  // and 1 are returned.
  for (int i = 0; i + 1 < box->count(); ++i) list << box->itemText(i);
  return list;
}

void OpenURLController::urlSelected(int index) {
  QComboBox* box = panel_->urlBox();
  // Picking an ordinary item only fills the edit field; only the last index, "Clear Menu...",
  // empties the history.
  if (index != box->count() - 1) return;
  box->clear();
  box->addItem(platform::localized("Clear Menu..."));
  box->setCurrentIndex(-1);
  setComboText(QString());
}

void OpenURLController::addCurrentURLToMenu() {
  QComboBox* box = panel_->urlBox();
  const QString text = comboText();
  if (text.isEmpty()) return;
  // An exact, case-sensitive match, so addresses that differ only in case stay separate entries.
  const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at == 0) return;
  // Moves an existing entry to the front. For example, [a, b, Clear] with b typed becomes [a,
  // Clear] and then [b, a, Clear]. An entry already at index 0 returned above.
  if (at > 0 && at < box->count() - 1) box->removeItem(at);
  box->insertItem(0, text);
  // Inserting can change the box's current text, so the selection is dropped and the typed text
  // put back.
  box->setCurrentIndex(-1);
  setComboText(text);
}

QString OpenURLController::comboText() const { return panel_->urlBox()->currentText(); }

void OpenURLController::setComboText(const QString& text) { panel_->urlBox()->setEditText(text); }

// --- the panel ---------------------------------------------------------------

void OpenURLController::openURL(bool fromButton) {
  if (!fromButton) {
    showOpenUrlPanel();
    return;
  }
  // A button's click is still being handled: open once it is over.
  if (openUrlPending_) return;
  // The flag folds repeated clicks within one event into a single opening. The zero-delay timer
  // runs after the current event returns.
  openUrlPending_ = true;
  QTimer::singleShot(0, this, [this] {
    openUrlPending_ = false;
    showOpenUrlPanel();
  });
}

void OpenURLController::showOpenUrlPanel() {
  platform::reportEvent(QStringLiteral("OpenUrlPanel"));
  player_.hideAllPanels();
  if (hideStartWindow_) hideStartWindow_();
  centre(*panel_);
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
  panel_->urlBox()->setFocus();
  // Selecting all of the old address means that typing replaces it.
  panel_->urlBox()->lineEdit()->selectAll();
}

void OpenURLController::canceled() { panel_->hide(); }

OpenURLController::Refusal OpenURLController::check(const QString& text, QUrl* url) const {
  // The caller has already trimmed the text. url is written only past this point.
  if (text.isEmpty()) return Refusal::Empty;
  *url = QUrl(text, QUrl::StrictMode);
  if (!url->isValid() || url->isRelative() || !kAcceptedSchemes.contains(url->scheme().toLower())) {
    return Refusal::Unsupported;
  }
  return Refusal::None;
}

void OpenURLController::confirmed() {
  const QString text = comboText().trimmed();
  QUrl url;
  switch (check(text, &url)) {
    case Refusal::Empty:
      platform::showAlertPanelModal(platform::localized("URL can't be empty."));
      return;
    case Refusal::Unsupported:
      platform::showAlertPanelModal(platform::localized("The URL is not supported by Solvimedia."));
      return;
    case Refusal::None:
      break;
  }
  // The fully encoded form goes back into the box because addCurrentURLToMenu later stores the
  // box's text. For example, a space is stored as "%20".
  setComboText(url.toString(QUrl::FullyEncoded));
  open(url);
}

bool OpenURLController::openAddress(const QString& text) {
  // check reads its input from comboText, so the box is filled first. The alert quotes the
  // untrimmed original.
  setComboText(text.trimmed());
  QUrl url;
  if (check(comboText(), &url) != Refusal::None) {
    platform::showAlertPanelModal(platform::localized("The URL is not supported by Solvimedia.") +
                                  QStringLiteral("\n") + text);
    return false;
  }
  setComboText(url.toString(QUrl::FullyEncoded));
  open(url);
  return true;
}

void OpenURLController::open(const QUrl& url) {
  // Only the host is logged, not the full address.
  SV_LOG_INFO("try to open: %s", qUtf8Printable(url.host()));
  const QString scheme = url.scheme().toLower();
  const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
  // Listed hosts skip the probe and go straight to yt-dlp.
  if (web && isLookupHost(url)) {
    platform::reportEvent(QStringLiteral("open_youtube_url"));
    lookUp(url);
    return;
  }
  if (!web) {
    playDirectly(url);
    return;
  }
  // Any other web address: a page goes through yt-dlp too, so every site it
  // knows works; media and servers that say nothing go to the engine.
  panel_->hide();
  // The probe answers later, so the panel is hidden before it runs. url is captured by value
  // because the callback outlives this call.
  probe_.probe(url, [this, url](bool isWebPage) {
    if (isWebPage) {
      platform::reportEvent(QStringLiteral("open_web_page_url"));
      lookUp(url);
    } else {
      playDirectly(url);
    }
  });
}

bool OpenURLController::isLookupHost(const QUrl& url) const {
  return ud_.stringListForKey(QStringLiteral("URLLookupHosts")).contains(url.host());
}

void OpenURLController::playDirectly(const QUrl& url) {
  platform::reportEvent(QStringLiteral("open_network_url"));
  panel_->hide();
  player_.loadFiles(QStringList{url.toString(QUrl::FullyEncoded)}, false);
  // The box already holds the encoded address from confirmed or openAddress, so that address is
  // what enters the history.
  addCurrentURLToMenu();
}

void OpenURLController::lookUp(const QUrl& url) {
  lookingUp_ = url.toString(QUrl::FullyEncoded);
  // Drops an earlier page's pending title, so it cannot fire for this lookup's media.
  titlePending_.clear();
  // Cancel now stops the lookup rather than the player.
  waitPlayer_ = false;
  sheet_->cancelButton()->setEnabled(true);
  sheet_->setMessage(platform::localized("Start parsing the URL..."));
  sheet_->startIndicator();
  panel_->hide();
  centre(*sheet_);
  sheet_->show();
  sheet_->raise();
  yt_.getInfoFromURL(lookingUp_, kYTDLInfoMediaURL);
}

// --- results -----------------------------------------------------------------

void OpenURLController::ytdlGotInfo(YTDL&, const QVariantMap& info) {
  const QString text = info.value(kYTDLInfoContentKey).toString();
  const bool isError = info.value(kYTDLInfoIsErrorKey).toBool();
  // The type key separates the title lookup started by the play-start observer from the media
  // lookup started by lookUp.
  if (info.value(kYTDLInfoTypeKey).toUInt() == kYTDLInfoTitle) {
    // A failed title lookup has no title to show: the window keeps its own.
    if (isError || text.isEmpty()) {
      SV_LOG_INFO("no title for the page: %s", qUtf8Printable(text));
      return;
    }
    // Posted with this as sender. The inspector observes with a nullptr sender, so it receives it.
    platform::NotificationCenter::defaultCenter().post(
        player::kRemoteMediaInfoNotification, this,
        {{QString::fromLatin1(player::kRemoteMediaInfoTitleKey), text}});
    return;
  }
  // Once a result is in, there is nothing left to cancel.
  sheet_->cancelButton()->setEnabled(false);
  if (isError) {
    const QString message = platform::localizedFormat("Can't parse the URL: %@", text);
    sheet_->setMessage(message);
    sheet_->stopIndicator();
    SV_LOG_ERROR("%s", qUtf8Printable(message));
    // The error stays readable for 2000 ms, and then the empty media only closes the sheet.
    QTimer::singleShot(2000, this, [this] { processYTDLResult(QString()); });
    return;
  }
  // Played at once: the engine's own "Loading..." takes over the window.
  sheet_->setMessage(platform::localized("Got the media URL, start to play..."));
  processYTDLResult(text, info.value(kYTDLInfoAudioKey).toString());
}

void OpenURLController::processYTDLResult(const QString& media, const QString& audio) {
  sheet_->stopIndicator();
  sheet_->hide();
  // An empty address, as sent after an error, plays nothing and leaves the history unchanged.
  if (media.isEmpty()) return;
  panel_->hide();
  player_.playRemoteMedia(QUrl(media), audio.isEmpty() ? QUrl() : QUrl(audio));
  // The page address, not the media address yt-dlp returned, goes into the history.
  setComboText(lookingUp_);
  addCurrentURLToMenu();
  // Together with titleMedia_, this arms the constructor's play-start observer.
  titlePending_ = lookingUp_;
  titleMedia_ = QUrl(media);
}

// --- the progress window -----------------------------------------------------

void OpenURLController::cancelParsing() {
  // Disabled at once so a second click does nothing.
  sheet_->cancelButton()->setEnabled(false);
  // While the engine is opening a medium, Cancel stops the player; during a lookup, it stops the
  // probe and yt-dlp.
  if (waitPlayer_) {
    player_.stop();
    waitPlayer_ = false;
  } else {
    probe_.cancel();
    yt_.cancel();
  }
  sheet_->stopIndicator();
  sheet_->hide();
}

void OpenURLController::showWaitPanel(const QString& message) {
  // Switches Cancel over to stopping the player until hideWaitPanel or cancelParsing resets the
  // flag.
  waitPlayer_ = true;
  sheet_->cancelButton()->setEnabled(true);
  sheet_->setMessage(message);
  sheet_->startIndicator();
  centre(*sheet_);
  sheet_->show();
}

void OpenURLController::hideWaitPanel() {
  waitPlayer_ = false;
  if (sheet_->isVisible()) {
    sheet_->stopIndicator();
    sheet_->hide();
  }
}

bool OpenURLController::isPanelVisible() const {
  return panel_->isVisible() || sheet_->isVisible();
}

void OpenURLController::showPanel() {
  // The panel is preferred when visible; otherwise the sheet is taken, and when neither is visible
  // the method returns.
  QDialog* window = panel_->isVisible() ? static_cast<QDialog*>(panel_.get()) : sheet_.get();
  if (!window->isVisible()) return;
  window->raise();
  window->activateWindow();
}

}  // namespace network
