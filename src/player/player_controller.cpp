// The player controller: start-up, opening media and the playback
// notifications.
#include "player/player_controller.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <exception>

#include "engine/engine_extensions.h"
#include "parameters/preference_parameters.h"
#include "platform/alert.h"
#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/recent_documents.h"
#include "player/file_classifier.h"
#include "player/folder_media.h"
#include "player/media_length.h"
#include "player/play_list_controller.h"
#include "player/playback_notifications.h"

namespace player {
namespace {

// The key paths of the media model that are re-broadcast.
const char* const kObservedKeyPaths[] = {
    "movieInfo.length",
    "movieInfo.playingInfo.currentTime",
    "movieInfo.seekable",
    "movieInfo.playingInfo.speed",
    "movieInfo.playingInfo.subDelay",
    "movieInfo.playingInfo.audioDelay",
    "movieInfo.subInfo",
    "movieInfo.playingInfo.cachingPercent",
    "movieInfo.audioInfo",
    "movieInfo.videoInfo",
    "movieInfo.playingInfo.currentAudioID",
    "movieInfo.playingInfo.currentVideoID",
    "movieInfo.chapterInfo",
};

bool isObserved(const QString& keyPath) {
  for (const char* path : kObservedKeyPaths) {
    if (keyPath == QLatin1String(path)) return true;
  }
  return false;
}

}  // namespace

QString absoluteString(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

PlayerController::PlayerController(platform::Preferences& preferences, BookmarkStore& bookmarks,
                                   std::unique_ptr<platform::SleepInhibitor> sleepInhibitor)
    : ud_(preferences),
      notifCenter_(platform::NotificationCenter::defaultCenter()),
      bookmarks_(bookmarks),
      core_(std::make_unique<engine::CoreController>()),
      sleep_(std::move(sleepInhibitor)),
      charsetDecider_(preferences, keepDetected_) {
  core_->setDelegate(this);
  // No work folder: the subtitle copies cannot be made, playback goes on.
  if (const std::optional<QString> work = platform::workFolder()) core_->setWorkDirectory(*work);
  core_->setSubConverterDelegate(&charsetDecider_);
  setMultiThreadMode();
  const bool debug = ud_.boolForKey("LogMode");
  core_->setDebug(debug);
  core_->pm().setDebug(debug);
  remoteInfoObserver_ =
      notifCenter_.addObserver(kRemoteMediaInfoNotification, nullptr,
                               [this](const platform::Notification& n) { gotRemoteMediaInfo(n); });
}

PlayerController::~PlayerController() {
  notifCenter_.removeObserver(remoteInfoObserver_);
  if (kvoSetuped_) core_->setModelObserver(nullptr);
  if (sleep_->isHoldingAssertion()) sleep_->enablePowerSave(true, false);
  core_->setDelegate(nullptr);
  core_.reset();
}

void PlayerController::setAppHooks(AppHooks* app) { app_ = app ? app : &defaultApp_; }

void PlayerController::setCharsetQuestion(subtitles::CharsetQuestion* question) {
  charsetDecider_.setQuestion(question ? *question : keepDetected_);
}

engine::CoreController& PlayerController::setDisplayDelegateForCore(
    engine::CoreDisplayDelegate* display) {
  core_->setDispDelegate(display);
  return *core_;
}

std::optional<QString> PlayerController::getMediaPath() const {
  if (!lastPlayedPath_) return std::nullopt;
  return lastPlayedPath_->isLocalFile() ? platform::localPathOf(*lastPlayedPath_)
                                        : absoluteString(*lastPlayedPath_);
}

void PlayerController::reportUnopenable(const QString& path, const QString& reason) {
  SV_LOG_ERROR("Can't open %@: %@", path, reason);
  const QString headline = reason == QLatin1String("does not exist")
                               ? platform::localized("The file does not exist")
                               : platform::localized("Solvimedia can't open the file.");
  listAlert(headline + "\n" + path + ": " + reason);
}

void PlayerController::listAlert(const QString& text) { listAlerts_ << text; }

void PlayerController::flushListAlerts() {
  if (listAlerts_.isEmpty()) return;
  const QStringList alerts = std::exchange(listAlerts_, {});
  QStringList distinct = alerts;
  distinct.removeDuplicates();
  // The first few different messages, and how many more there were.
  constexpr qsizetype kShown = 5;
  QString text = distinct.mid(0, kShown).join(QStringLiteral("\n\n"));
  if (distinct.size() > kShown) {
    text += "\n\n" + platform::localizedFormat("...and %d more.",
                                               static_cast<int>(distinct.size() - kShown));
  } else if (distinct.size() == 1 && alerts.size() > 1) {
    text += "\n" + platform::localizedFormat("(%d files)", static_cast<int>(alerts.size()));
  }
  platform::showAlertPanelModal(text);
}

void PlayerController::setMultiThreadMode() {
  const std::uint32_t threads = parameters::boundedThreadCount(ud_);
  core_->pm().setThreads(threads);
  ud_.setValue("NumberOfThreads", static_cast<qint64>(threads));
}

void PlayerController::gotRemoteMediaInfo(const platform::Notification& notification) {
  mediaInfo().setMetaDataValue("title", notification.userInfo.value(kRemoteMediaInfoTitleKey));
}

// --- opening -----------------------------------------------------------------

void PlayerController::loadFiles(const QStringList& items, bool fromLocal) {
  QVariantList list;
  for (const QString& item : items) list << item;
  loadFiles(list, fromLocal);
}

void PlayerController::loadFiles(const QVariantList& items, bool fromLocal) {
  listItems_ = items;
  listFromLocal_ = fromLocal;
  walkOpenedFolder_ = false;
  walkList();
}

void PlayerController::walkList() {
  const FileClassifier& classifier = FileClassifier::standard();
  // However the walk ends (a playback or the end of the list).
  const struct FlushAlerts {
    PlayerController* player;
    ~FlushAlerts() { player->flushListAlerts(); }
  } flushAlerts{this};
  // Whether `url` led to a playback: it opened, or waits for the running one
  // to stop (or is that one already).
  auto play = [this](const QUrl& url) {
    playMedia(url);
    const bool playing =
        playerState() != engine::kStateStopped || core_->pendingMediaPath().has_value();
    if (playing) playsListFile_ = continuingList_ || walkOpenedFolder_ || !listItems_.isEmpty();
    return playing;
  };
  try {
    while (!listItems_.isEmpty()) {
      const QVariant item = listItems_.takeFirst();
      QUrl url;
      if (item.metaType().id() == QMetaType::QUrl) {
        url = item.toUrl();
      } else if (item.metaType().id() == QMetaType::QString) {
        const QString text = item.toString();
        url = listFromLocal_ ? platform::fileUrl(platform::absolutePath(text))
                             : QUrl(text, QUrl::StrictMode);
        if (!listFromLocal_ && url.scheme().isEmpty()) continue;  // not a URL
      }
      if (!url.isValid() || url.isEmpty()) continue;
      if (!url.isLocalFile()) {
        if (play(url)) return;
        continue;
      }
      const QString path = platform::localPathOf(url);
      struct stat st {};
      if (::stat(platform::encodeFileName(path).constData(), &st) != 0) {
        reportUnopenable(path, platform::reasonForErrno(errno));
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        // A folder is its media files, walked in place of it.
        const QStringList files = mediaFilesInFolder(path, classifier);
        if (files.isEmpty()) {
          listAlert(platform::localized("The folder has no media to play."));
        }
        QVariantList expanded;
        for (const QString& file : files) expanded << platform::fileUrl(file);
        listItems_ = expanded + listItems_;
        walkOpenedFolder_ = true;
        continue;
      }
      // A file of a supported type goes further only when it can be read;
      // what stands in the way is said with its reason.
      const bool playable = classifier.isFilePlayable(path);
      if (playable || classifier.isFileSubtitle(path)) {
        if (const std::optional<QString> reason = platform::unreadableFileReason(path)) {
          reportUnopenable(path, *reason);
          continue;
        }
      }
      if (playable) {
        if (play(url)) return;
        continue;
      }
      if (classifier.isFileSubtitle(path)) {
        if (playerState() < engine::kStatePlaying) {
          if (const std::optional<QUrl> movie = findFirstMediaFileFromSubFile(path)) {
            if (play(*movie)) return;
          } else {
            listAlert(platform::localized("Can't find a proper file to play"));
          }
          break;
        }
        loadSubFile(path);
        continue;
      }
      if (app_->controlKeyHeld()) {
        if (play(url)) return;
        continue;
      }
      listAlert(platform::localized("The file is not supported by Solvimedia."));
    }
  } catch (const std::exception&) {
    SV_LOG_ERROR("Exception occured when loadFiles");
  } catch (...) {
    SV_LOG_ERROR("Exception occured when loadFiles");
  }
  // The walk ended without a playback: nothing of it is left to follow.
  listItems_.clear();
}

void PlayerController::continueList() {
  continuingList_ = true;
  walkList();
  continuingList_ = false;
  if (playerState() == engine::kStateStopped && !core_->pendingMediaPath()) {
    finalizePlayback(false);
  }
}

std::optional<QUrl> PlayerController::findFirstMediaFileFromSubFile(const QString& subtitlePath) {
  const std::int64_t rule = ud_.integerForKey("SubFileNameRule");
  core_->pm().setSubNameRule(static_cast<std::int32_t>(rule));
  const QFileInfo subtitle(subtitlePath);
  const QString name = subtitle.completeBaseName().toLower();
  const QString folder = subtitle.absolutePath();
  const FileClassifier& classifier = FileClassifier::standard();
  // The folder's own order, unsorted, without descending.
  QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
  while (entries.hasNext()) {
    const QString path = entries.next();
    const QFileInfo candidate = entries.fileInfo();
    if (!candidate.isFile() || !classifier.isFilePlayable(path)) continue;
    const QString c = candidate.completeBaseName().toLower();
    const bool wins = (rule == 0 && c == name) || (rule == 1 && name.contains(c)) || rule == 2;
    if (wins) return QUrl::fromLocalFile(QDir(folder).filePath(candidate.fileName()));
  }
  return std::nullopt;
}

void PlayerController::playMedia(const QUrl& url) {
  // The opening under way may be asking about a subtitle's encoding in a
  // dialog of its own: what would open meanwhile (an episode key, a script
  // command) waits for the answer.
  if (charsetDecider_.isAsking()) {
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(100, QCoreApplication::instance(), [this, alive, url] {
      if (alive.lock()) playMedia(url);
    });
    return;
  }
  if (playerState() >= engine::kStatePlaying && lastPlayedPath_ &&
      absoluteString(*lastPlayedPath_) == absoluteString(url)) {
    SV_LOG_INFO("Open the same file, return");
    return;
  }
  ++openCount_;
  playsListFile_ = false;  // the walk marks its own files once they open
  // A file that played to its end and is replaced before its end-of-file
  // step ran starts from the beginning next time, as after its stop.
  const bool ended = endOfFile_.exchange(false);
  if (playerState() != engine::kStateStopped) stoppedAtEnd_ = ended;
  if (ended && lastPlayedPath_ && lastPlayedPath_->isLocalFile() &&
      !ud_.boolForKey("DisableLastStopBookmark")) {
    bookmarks_.remove(absoluteString(*lastPlayedPath_));
    saveBookmarks();
  }
  // An episode switch and the list's next file play at once; the parameters
  // are filled now, and the engine may open them later from its pending path.
  PlayListController& playList = PlayListController::sharedPlayListController();
  const bool continuation = continuingList_ || playList.openingEpisode();
  // Any other open replaces an episode switch still waiting for its stop.
  if (!continuation) playList.setRequestingNextOrPrev(false);
  engine::ForceUseCompatibleRenderer(ud_.boolForKey("UseCompatibleRenderer"));
  parameters::ParameterManager& pm = core_->pm();
  parameters::fillParametersFromPreferences(
      pm, ud_, {app_->outputIsDigital(), continuation ? 1 : autoPlayState_});

  lastPlayedPathPre_ = url;
  if (!remoteAudio_.isEmpty()) pm.setAudioFilePath(absoluteString(std::exchange(remoteAudio_, {})));
  pm.setCache(parameters::cacheSizeForMedia(url, ud_));
  const QString media = url.isLocalFile() ? platform::localPathOf(url) : absoluteString(url);
  if (url.isLocalFile() && ud_.boolForKey("EnableOpenRecentMenu")) {
    // By the name only: reading the file here could block the main thread.
    platform::addRecentDocument(
        url, QMimeDatabase().mimeTypeForFile(media, QMimeDatabase::MatchExtension).name());
  }

  // A resume lands five seconds before the stop, so the user sees where it was.
  openingBookmark_ = usableBookmark(url);
  const bool resume = openingBookmark_ && autoResume_ && ud_.boolForKey("AutoResume");
  pm.setStartTime(resume ? static_cast<float>(*openingBookmark_ - 5.0) : -1.0f);

  core_->playMedia(media);
  lastPlayedPath_ = lastPlayedPathPre_;
  lastPlayedPathPre_.reset();
  openingBookmark_.reset();
}

void PlayerController::playRemoteMedia(const QUrl& media, const QUrl& audio) {
  remoteAudio_ = audio;
  loadFiles(QVariantList{media}, false);
  remoteAudio_.clear();
}

std::optional<double> PlayerController::usableBookmark(const QUrl& url) const {
  const std::optional<double> bookmark = bookmarks_.position(absoluteString(url));
  if (!bookmark) return std::nullopt;
  // A length the media does not state: a day is longer than any recording
  // a player is asked to resume.
  constexpr double kUnknownLengthLimit = 24 * 60 * 60;
  const std::optional<double> length =
      url.isLocalFile() ? mediaLengthSeconds(url.toLocalFile()) : std::nullopt;
  const double limit = length.value_or(kUnknownLengthLimit);
  if (!std::isfinite(*bookmark) || *bookmark < 0 || *bookmark > limit) {
    SV_LOG_INFO("Bookmark %f is outside the media, start from the beginning", *bookmark);
    return std::nullopt;
  }
  return bookmark;
}

void PlayerController::enablePowerSave(bool allowSleep) {
  sleep_->enablePowerSave(allowSleep, !mediaInfo().videoInfo().isEmpty());
}

// --- notifications -----------------------------------------------------------

void PlayerController::post(const char* name, const QVariantMap& userInfo) {
  notifCenter_.post(name, this, userInfo);
}

void PlayerController::setupKVO() {
  if (kvoSetuped_) return;
  kvoSetuped_ = true;
  core_->setModelObserver([this](const QString& keyPath, const QVariant& value, int kind) {
    rebroadcast(keyPath, value, kind);
  });
  for (const char* keyPath : kObservedKeyPaths) {
    rebroadcast(keyPath, mediaInfo().valueForKeyPath(keyPath), engine::kChangeSetting);
  }
}

void PlayerController::rebroadcast(const QString& keyPath, const QVariant& value, int kind) {
  if (!isObserved(keyPath)) return;
  post(kPlayInfoUpdatedNotification,
       {{kPlayInfoUpdatedKeyPathKey, keyPath},
        {kPlayInfoUpdatedChangeDictKey, QVariantMap{{"new", value}, {"kind", kind}}}});
}

void PlayerController::playbackOpened(engine::CoreController*) {
  stopping_ = false;  // whatever stopped before is over
  autoPlayState_ = autoPlayState_ == 1 ? 2 : 0;
  std::optional<double> bookmark;
  if (lastPlayedPathPre_) {
    bookmark = openingBookmark_;
  } else if (const std::optional<QString> pending = core_->pendingMediaPath()) {
    // The engine opens the media it was asked for while it was stopping.
    // A path keeps its bytes (QUrl::fromLocalFile would turn those that are
    // not UTF-8 into other characters).
    const QUrl url(*pending);
    lastPlayedPathPre_ = url.scheme().size() > 1 ? url : platform::fileUrl(*pending);
  }
  QVariantMap info{
      {kPlayOpenedURLKey, lastPlayedPathPre_ ? QVariant(*lastPlayedPathPre_) : QVariant()}};
  if (bookmark) info.insert(kPlayLastStoppedTimeKey, *bookmark);
  post(kPlayOpenedNotification, info);
}

void PlayerController::playbackStarted(engine::CoreController*) {
  const engine::MovieInfo& info = mediaInfo();
  bool audioOnly = info.videoInfo().isEmpty();
  if (!audioOnly && lastPlayedPath_) {
    const QString extension = QFileInfo(lastPlayedPath_->path()).suffix();
    audioOnly = extension == "m4a" || extension == "mp3";
  }
  post(kPlayStartedNotification, {{kPlayStartedAudioOnlyKey, audioOnly}});
  if (!core_->pm().pauseAtStart()) enablePowerSave(false);
  SV_LOG_INFO("vc:%lu, ac:%lu", info.videoInfo().size(), info.audioInfo().size());
}

void PlayerController::playbackWillStop(engine::CoreController*) {
  post(kPlayWillStopNotification);
}

}  // namespace player
