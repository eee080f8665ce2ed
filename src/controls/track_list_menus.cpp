/*
 * Owns four menus without a parent widget and fills them with checkable actions, each action's
 * data holding an index, an ID or a start time. The `got…Info` calls rebuild a list from the media
 * model and check the current item. The `set…With…` calls, which are also the menus' triggered
 * slots, move the check, tell the player and post an OSD message. The `step…` calls pick the next
 * action and go through those same calls. Every rebuild emits `listsChanged`, which greys out
 * lists with nothing to choose. The player and the message callback may be unset, and every use
 * checks for that.
 */
#include "controls/track_list_menus.h"

#include <QAction>

#include "platform/localization.h"
#include "player/player_controller.h"

namespace controls {
namespace {

// The data of the "Disable" item; it can never match a track index, since indexes start at 0.
constexpr qint64 kDisable = -1;
// The separator's data is set apart as well, so that it matches no track and is not taken for
// "Disable".
constexpr qint64 kSeparator = -2;

// Empties `menu`; its items go once control is back in the event loop, as
// one of them may be the item being chosen right now.
void clearMenu(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    // The items leave `actions()` at once, so a list rebuilt right after this sees only its new
    // items.
    menu->removeAction(a);
    a->deleteLater();
  }
}

// The item's title as written, without the menu's ampersand escapes.
QString shownTitle(const QAction* item) {
  // Undoes `menuItemTitle`'s doubling, so that "A && B" reads as "A & B" in the OSD messages.
  return QString(item->text()).replace(QLatin1String("&&"), QLatin1String("&"));
}

}  // namespace

QString menuItemTitle(const QString& title, int limit) {
  QString line = title;
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  line = line.simplified();
  // For example, a 100-character title with the default limit keeps 79 characters plus the
  // ellipsis, 80 in all.
  if (line.size() > limit) line = line.left(limit - 1) + QChar(0x2026);
  // A single ampersand would mark a mnemonic.
  line.replace(QLatin1Char('&'), QLatin1String("&&"));
  return line;
}

TrackListMenus::TrackListMenus(QObject* parent)
    : QObject(parent),
      sub_(new QMenu(platform::localized("Subtitle Track"))),
      audio_(new QMenu(platform::localized("Audio Track"))),
      video_(new QMenu(platform::localized("Video Track"))),
      chapter_(new QMenu(platform::localized("Chapters"))) {
  sub_->setObjectName("SubListMenu");
  audio_->setObjectName("AudioListMenu");
  video_->setObjectName("VideoListMenu");
  chapter_->setObjectName("ChapterListMenu");
  for (QMenu* menu : {sub_, audio_, video_, chapter_}) {
    menu->setAccessibleName(menu->title());
    // Long lists (a film with hundreds of chapters) scroll.
    menu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
  }
  // A list with nothing to choose from is greyed out.
  connect(this, &TrackListMenus::listsChanged, this, [this] {
    // The subtitle list always holds the separator and "Disable", so it only counts as having a
    // choice with at least one track.
    sub_->menuAction()->setEnabled(sub_->actions().size() > 2);
    for (QMenu* menu : {audio_, video_, chapter_}) menu->menuAction()->setEnabled(!menu->isEmpty());
  });
  connect(sub_, &QMenu::triggered, this, &TrackListMenus::setSubWithID);
  connect(audio_, &QMenu::triggered, this, &TrackListMenus::setAudioWithID);
  connect(video_, &QMenu::triggered, this, &TrackListMenus::setVideoWithID);
  connect(chapter_, &QMenu::triggered, this, &TrackListMenus::setChapterWithTime);
  // Builds the subtitle list's fixed tail and sets the enabled states from the start.
  reset();
}

TrackListMenus::~TrackListMenus() {
  // Menus without a parent widget: deleted here, after any that show them.
  for (QMenu* menu : {sub_, audio_, video_, chapter_}) delete menu;
}

QAction* TrackListMenus::addItem(QMenu* menu, const QString& title, qint64 data, QAction* before) {
  auto* item = new QAction(menuItemTitle(title), menu);
  item->setData(data);
  item->setCheckable(true);
  // With a null `before`, the item is appended at the end.
  menu->insertAction(before, item);
  return item;
}

QAction* TrackListMenus::checkedItem(const QMenu* menu) {
  for (QAction* a : menu->actions()) {
    // Separators are skipped, so only a real item can be reported as checked.
    if (a->isChecked() && !a->isSeparator()) return a;
  }
  return nullptr;
}

void TrackListMenus::resetSubtitleMenu() {
  clearMenu(sub_);
  QAction* separator = sub_->addSeparator();
  separator->setData(kSeparator);
  addItem(sub_, platform::localized("Disable"), kDisable);
}

void TrackListMenus::reset() {
  resetSubtitleMenu();
  clearMenu(audio_);
  clearMenu(video_);
  clearMenu(chapter_);
  emit listsChanged();
}

void TrackListMenus::gotSubInfo(const QStringList& names, bool replaced) {
  if (replaced) resetSubtitleMenu();
  if (names.isEmpty()) {
    emit listsChanged();
    return;
  }
  // The separator and "Disable" stay last.
  const QList<QAction*> items = sub_->actions();
  // After `resetSubtitleMenu` the list is at least the separator and "Disable", so `size - 2` is
  // the separator and `base` is the number of tracks already listed. For example, with [t0, t1,
  // separator, Disable], `base` is 2, and a list of three names adds only names[2], with data 2,
  // before the separator.
  QAction* separator = items.value(items.size() - 2);
  const qint64 base = items.size() - 2;
  // An addition reports the whole list: only the names beyond those listed
  // are new.
  QAction* last = nullptr;
  for (qsizetype i = replaced ? 0 : base; i < names.size(); ++i) {
    last = addItem(sub_, names[i], i, separator);
  }
  if (replaced) {
    // With no current subtitle, or no player, -1 checks "Disable".
    const qint64 current =
        player_ ? player_->mediaInfo().playingInfo().currentSubID().value_or(kDisable) : kDisable;
    for (QAction* a : sub_->actions()) {
      if (!a->isSeparator() && a->data().toLongLong() == current) {
        a->setChecked(true);
        // The message is shown only while an external subtitle is loading, and never for
        // "Disable".
        if (current >= 0 && player_ && player_->isLoadingExtSub() && message_) {
          message_(platform::localizedFormat("Sub: %@", shownTitle(a)));
        }
      }
    }
  } else if (last) {
    // A file added while playing: show it at once.
    setSubWithID(last);
    if (player_ && player_->playerState() == engine::kStatePaused) player_->togglePlayPause();
  }
  emit listsChanged();
}

void TrackListMenus::gotAudioInfo(const QList<engine::AudioInfo>& tracks) {
  clearMenu(audio_);
  const auto current = player_ ? player_->mediaInfo().playingInfo().currentAudioID() : std::nullopt;
  for (const engine::AudioInfo& t : tracks) {
    addItem(audio_, t.description(), t.ID)->setChecked(current && *current == t.ID);
  }
  // When no item matches the current ID, the first item is checked instead.
  if (!checkedItem(audio_) && !audio_->actions().isEmpty()) audio_->actions()[0]->setChecked(true);
  emit listsChanged();
}

void TrackListMenus::gotVideoInfo(const QList<engine::VideoInfo>& tracks) {
  clearMenu(video_);
  const auto current = player_ ? player_->mediaInfo().playingInfo().currentVideoID() : std::nullopt;
  for (const engine::VideoInfo& t : tracks) {
    addItem(video_, t.description(), t.ID)->setChecked(current && *current == t.ID);
  }
  if (!checkedItem(video_) && !video_->actions().isEmpty()) video_->actions()[0]->setChecked(true);
  emit listsChanged();
}

void TrackListMenus::gotChapterInfo(const QList<engine::ChapterItem>& chapters) {
  clearMenu(chapter_);
  for (const engine::ChapterItem& c : chapters) {
    QAction* item = addItem(chapter_, c.description(), c.start);
    // Chapter items cannot be checked, so `checkedItem` never finds one in this list.
    item->setCheckable(false);
    // Kept for the OSD message in `setChapterWithTime`; it is empty for a chapter without a name.
    item->setProperty("chapterName", c.name.value_or(QString()));
  }
  emit listsChanged();
}

void TrackListMenus::followCurrent(QMenu* menu, std::optional<std::int32_t> id) {
  if (!id) return;
  for (QAction* a : menu->actions()) {
    // An ID that is absent or not listed leaves the check where it is.
    if (a->data().toLongLong() == *id) return choose(menu, a);
  }
}

void TrackListMenus::choose(QMenu* menu, QAction* item) {
  // Unchecking the previous item first keeps at most one item checked.
  if (QAction* checked = checkedItem(menu)) checked->setChecked(false);
  item->setChecked(true);
}

void TrackListMenus::setSubWithID(QAction* item) {
  // Without a player, nothing changes, not even the check mark.
  if (!item || item->isSeparator() || !player_) return;
  const QString title = shownTitle(item);
  choose(sub_, item);
  player_->setSubtitle(static_cast<std::int32_t>(item->data().toLongLong()));
  if (message_) message_(platform::localizedFormat("Sub: %@", title));
}

void TrackListMenus::setAudioWithID(QAction* item) {
  if (!item || !player_) return;
  const QString title = shownTitle(item);
  choose(audio_, item);
  player_->setAudio(static_cast<std::int32_t>(item->data().toLongLong()));
  if (message_) message_(platform::localizedFormat("Audio %@", title));
}

void TrackListMenus::setVideoWithID(QAction* item) {
  if (!item || !player_) return;
  const QString title = shownTitle(item);
  choose(video_, item);
  player_->setVideo(static_cast<std::int32_t>(item->data().toLongLong()));
  if (message_) message_(platform::localizedFormat("Video %@", title));
}

void TrackListMenus::setChapterWithTime(QAction* item) {
  if (!item || !player_) return;
  // Whole seconds, as the chapter list shows them.
  player_->seekTo(static_cast<float>(item->data().toLongLong() / 1000), 0);
  if (message_) {
    message_(platform::localizedFormat("Chapter: %@", item->property("chapterName").toString()));
  }
}

void TrackListMenus::stepSubtitles() {
  const QAction* checked = checkedItem(sub_);
  // The next index after the checked one. "Disable" (-1) leads to track 0, and the index after the
  // last track matches nothing, so the loop falls back to "Disable". With nothing checked, -1
  // selects "Disable" itself.
  const qint64 next = checked ? checked->data().toLongLong() + 1 : kDisable;
  QAction* disable = nullptr;
  for (QAction* a : sub_->actions()) {
    if (a->isSeparator()) continue;
    const qint64 data = a->data().toLongLong();
    if (data == next) return setSubWithID(a);
    if (data == kDisable) disable = a;
  }
  setSubWithID(disable);
}

void TrackListMenus::stepAudios() {
  const QList<QAction*> items = audio_->actions();
  if (items.isEmpty()) return;
  // With nothing checked, `indexOf` gives -1, so the first item is chosen; after the last item,
  // the choice wraps to the first.
  const qsizetype at = items.indexOf(checkedItem(audio_)) + 1;
  setAudioWithID(items[at >= items.size() ? 0 : at]);
}

void TrackListMenus::stepVideos() {
  const QList<QAction*> items = video_->actions();
  if (items.isEmpty()) return;
  const qsizetype at = items.indexOf(checkedItem(video_)) + 1;
  setVideoWithID(items[at >= items.size() ? 0 : at]);
}

}  // namespace controls
