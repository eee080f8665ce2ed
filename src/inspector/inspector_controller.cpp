/*
 * Builds and refreshes a floating panel that describes the current playback, with a bold name
 * header over a four-row form for source, container, track counts and the playing formats. The
 * controller watches four notifications and maps each one to a bit mask of the sections it
 * touches, which loadMediaInfo then rewrites. The panel is built lazily by loadPanel, so every
 * entry point that touches widgets goes through it first. With nothing playing, the form is hidden
 * and only the header is left. text() turns the labels back into the copied "Label: value" lines.
 */
#include "inspector/inspector_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "adjust/panel_look.h"
#include "engine/movie_info.h"
#include "platform/file_names.h"
#include "platform/localization.h"
#include "platform/usage_events.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace inspector {

// Ends with a newline so that audioLine's text, appended in loadMediaInfo, starts on its own line.
// A bitRate below 1 counts as unknown and drops the kbps part. For example, a bitRate of 1500000
// shows as "1500.0kbps".
QString videoLine(const engine::MovieInfo& info) {
  const engine::VideoInfo* video = info.videoInfoForID(info.playingInfo().currentVideoID());
  if (!video) return {};
  const QString codec = video->codec.value_or(QString()).toUpper();
  if (video->bitRate < 1) {
    return platform::localizedFormat("%@, %d\u00D7%d, %.1ffps\n", codec, video->width,
                                     video->height, static_cast<double>(video->fps));
  }
  return platform::localizedFormat("%@, %.1fkbps, %d\u00D7%d, %.1ffps\n", codec,
                                   static_cast<double>(static_cast<float>(video->bitRate) / 1000),
                                   video->width, video->height, static_cast<double>(video->fps));
}

// Has three forms: without sampleSize, without bit rate, or with both. For example, a sampleRate
// of 48000 becomes 48000 / 1000, printed as "48.0kHz". Unlike videoLine, there is no trailing
// newline.
QString audioLine(const engine::MovieInfo& info) {
  const engine::AudioInfo* audio = info.audioInfoForID(info.playingInfo().currentAudioID());
  if (!audio) return {};
  const QString codec = audio->codec.value_or(QString()).toUpper();
  const double rate = static_cast<float>(audio->sampleRate) / 1000;
  if (audio->sampleSize == 0) {
    return platform::localizedFormat("%@, %.1fkHz, %d channels", codec, rate, audio->channels);
  }
  if (audio->bitRate < 1) {
    return platform::localizedFormat("%@, %.1fkHz %dbit, %d channels", codec, rate,
                                     audio->sampleSize, audio->channels);
  }
  return platform::localizedFormat("%@, %.1fkbps, %.1fkHz %dbit, %d channels", codec,
                                   static_cast<double>(static_cast<float>(audio->bitRate) / 1000),
                                   rate, audio->sampleSize, audio->channels);
}

// For example, one video, two audio and zero subtitle tracks give "Video:1, Audio:2". With no
// tracks at all, the result is an empty string.
QString trackCounts(const engine::MovieInfo& info) {
  QStringList parts;
  if (const auto n = info.videoInfo().size())
    parts << platform::localizedFormat("Video:%d", int(n));
  if (const auto n = info.audioInfo().size())
    parts << platform::localizedFormat("Audio:%d", int(n));
  if (const auto n = info.subInfo().size())
    parts << platform::localizedFormat("Subtitle:%d", int(n));
  return parts.join(QStringLiteral(", "));
}

// Three of the observers listen only to this player, while remote_ passes nullptr as its sender
// and so takes titles from any poster. Each handler returns early while the panel has not been
// built yet.
InspectorController::InspectorController(player::PlayerController& player) : player_(player) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  updated_ = center.addObserver(
      player::kPlayInfoUpdatedNotification, &player_, [this](const platform::Notification& n) {
        // Only these keys refresh the panel, and every other key path is ignored.
        if (!panel_) return;
        const QString key = n.userInfo.value(player::kPlayInfoUpdatedKeyPathKey).toString();
        if (key == QLatin1String("movieInfo.subInfo")) {
          // Subtitles have no line in the format row, so only the counts change.
          loadMediaInfo(kTracks);
        } else if (key == QLatin1String("movieInfo.audioInfo") ||
                   key == QLatin1String("movieInfo.videoInfo")) {
          // The current track's record may only now be there: its line too.
          loadMediaInfo(kTracks | kFormats);
        } else if (key == QLatin1String("movieInfo.playingInfo.currentAudioID") ||
                   key == QLatin1String("movieInfo.playingInfo.currentVideoID")) {
          // A track switch changes only the "Playing" row.
          loadMediaInfo(kFormats);
        }
      });
  started_ = center.addObserver(player::kPlayStartedNotification, &player_,
                                [this](const platform::Notification&) {
                                  // Tracks and formats are not loaded here; they arrive with the
                                  // later kPlayInfoUpdated key paths.
                                  if (panel_) loadMediaInfo(kName | kSource | kContainer);
                                });
  stopped_ = center.addObserver(player::kPlayStoppedNotification, &player_,
                                [this](const platform::Notification&) {
                                  // A mask of 0 shows "No Info" and collapses the form.
                                  if (panel_) loadMediaInfo(0);
                                  // The title is cleared even while the panel is unbuilt, so a
                                  // remote title from this playback cannot name the next one.
                                  title_.clear();
                                });
  remote_ = center.addObserver(
      player::kRemoteMediaInfoNotification, nullptr, [this](const platform::Notification& n) {
        // Stored even when the panel is absent, so that a later loadMediaInfo(kName) can still
        // pick it up.
        title_ = n.userInfo.value(player::kRemoteMediaInfoTitleKey).toString();
        // The title does not overwrite the "No Info" state, so a title arriving after a stop stays
        // hidden.
        if (panel_ && name_->text() != platform::localized("No Info")) name_->setText(title_);
      });
}

// The observer lambdas capture this, so all four must be removed before the object goes away.
InspectorController::~InspectorController() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (auto id : {updated_, started_, stopped_, remote_}) center.removeObserver(id);
}

// The method is idempotent. panel_ owns the window, and every widget made here is a Qt child of
// it, so none of them is deleted by hand.
void InspectorController::loadPanel() {
  if (panel_) return;
  panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  panel_->setWindowTitle(platform::localized("Inspector"));
  panel_->setAccessibleName(platform::localized("Inspector"));
  adjust::applyPanelLook(*panel_);
  panel_->setMinimumWidth(360);
  auto* layout = new QVBoxLayout(panel_.get());
  // With a fixed size constraint, the window takes its layout's size, which lets setExpanded's
  // adjustSize shrink it down to the header.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* header = new QHBoxLayout;
  name_ = new QLabel(panel_.get());
  name_->setAccessibleName(platform::localized("Name"));
  name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  copy_ = new QPushButton(platform::localized("Copy"), panel_.get());
  copy_->setAccessibleName(platform::localized("Copy the media information"));
  copy_->setFocusPolicy(Qt::NoFocus);
  header->addWidget(name_, 1);
  header->addWidget(copy_);
  layout->addLayout(header);

  container_ = new QWidget(panel_.get());
  auto* form = new QFormLayout(container_);
  form->setContentsMargins(0, 0, 0, 0);
  // The same localized label serves both as the form's row caption, followed by a colon, and as
  // the field's accessible name.
  auto row = [&](const char* label, QLabel*& field) {
    field = new QLabel(container_);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    field->setWordWrap(true);
    field->setAccessibleName(platform::localized(label));
    form->addRow(platform::localized(label) + QLatin1Char(':'), field);
  };
  row("Source", source_);
  row("Format", container_format_);
  row("Tracks", tracks_);
  row("Playing", formats_);
  layout->addWidget(container_);

  connect(copy_, &QPushButton::clicked, this, &InspectorController::copyText);
  // A window shortcut, so the copy key copies the whole text while the panel is active.
  auto* shortcut = new QShortcut(QKeySequence::Copy, panel_.get());
  connect(shortcut, &QShortcut::activated, this, &InspectorController::copyText);
}

QWidget& InspectorController::panel() {
  loadPanel();
  return *panel_;
}

void InspectorController::toggleUI() {
  loadPanel();
  // The refresh runs before the visibility test, so the labels are current even on the hiding
  // path.
  loadMediaInfo(kEverything);
  if (panel_->isVisible()) {
    panel_->hide();
    return;
  }
  panel_->show();
  panel_->raise();
  // The usage event is reported only when the panel is shown.
  platform::reportEvent(QStringLiteral("InspectorView"));
}

bool InspectorController::isPanelVisible() const { return panel_ && panel_->isVisible(); }

void InspectorController::autoHide() {
  if (isPanelVisible()) panel_->hide();
}

bool InspectorController::validateToggleUI() const {
  return player_.playerState() != engine::kStateStopped;
}

// This is false until loadPanel has created container_.
bool InspectorController::isExpanded() const { return container_ && !container_->isHidden(); }

void InspectorController::setExpanded(bool expanded) {
  // Repeated calls with the same state return here, so the panel neither resizes nor moves.
  if (isExpanded() == expanded) return;
  // The panel grows and shrinks downwards: its top edge stays.
  const QPoint topLeft = panel_->pos();
  container_->setVisible(expanded);
  panel_->adjustSize();
  // adjustSize can move the window, so a visible one is put back at its old top-left corner.
  if (panel_->isVisible()) panel_->move(topLeft);
}

void InspectorController::loadMediaInfo(int mask) {
  // Callers such as the notification handlers may run first, so the widgets are built here if
  // needed.
  loadPanel();
  const std::optional<QUrl> url = player_.lastPlayedPath();
  // Any of these three cases collapses the panel to "No Info". The other labels keep their old
  // text but stay hidden until the next non-zero refresh.
  if (mask == 0 || player_.playerState() == engine::kStateStopped || !url) {
    name_->setText(platform::localized("No Info"));
    setExpanded(false);
    return;
  }
  const engine::MovieInfo& info = player_.mediaInfo();
  if (mask & kName) {
    // The name is chosen in this order: remote title, local file name, URL file name, host. For
    // example, a web address ending in "/" has an empty fileName and shows its host.
    name_->setText(!title_.isEmpty()           ? title_
                   : url->isLocalFile()        ? QFileInfo(platform::localPathOf(*url)).fileName()
                   : url->fileName().isEmpty() ? url->host()
                                               : url->fileName());
  }
  if (mask & kSource) {
    source_->setText(url->isLocalFile() ? platform::localPathOf(*url)
                                        : url->toString(QUrl::FullyEncoded));
  }
  if (mask & kContainer) container_format_->setText(info.demuxer().toUpper());
  if (mask & kTracks) tracks_->setText(trackCounts(info));
  if (mask & kFormats) formats_->setText(videoLine(info) + audioLine(info));
  // Any non-zero refresh reopens the form, even when only some rows were rewritten.
  setExpanded(true);
}

// Returns an empty string before the panel exists and for kEverything, which matches no single
// section.
QString InspectorController::field(Section section) const {
  switch (section) {
    case kName:
      return name_ ? name_->text() : QString();
    case kSource:
      return source_ ? source_->text() : QString();
    case kContainer:
      return container_format_ ? container_format_->text() : QString();
    case kTracks:
      return tracks_ ? tracks_->text() : QString();
    case kFormats:
      return formats_ ? formats_->text() : QString();
    default:
      return {};
  }
}

QString InspectorController::text() const {
  // A collapsed panel copies only its name line, such as "No Info".
  if (!isExpanded()) return field(kName) + QLatin1Char('\n');
  QString text = field(kName) + QLatin1Char('\n');
  text += platform::localized("Source") + QStringLiteral(": ") + field(kSource) + QLatin1Char('\n');
  text +=
      platform::localized("Format") + QStringLiteral(": ") + field(kContainer) + QLatin1Char('\n');
  text += platform::localized("Tracks") + QStringLiteral(": ") + field(kTracks) + QLatin1Char('\n');
  // trimmed() drops the video line's trailing newline when there is no audio line. The newline
  // between the two lines then becomes "; ", giving for example "H264, 1920×1080, 24.0fps; AAC,
  // 48.0kHz, 2 channels".
  QString formats = field(kFormats).trimmed();
  formats.replace(QLatin1Char('\n'), QStringLiteral("; "));
  text += platform::localized("Playing") + QStringLiteral(": ") + formats + QLatin1Char('\n');
  return text;
}

void InspectorController::copyText() const { QGuiApplication::clipboard()->setText(text()); }

}  // namespace inspector
