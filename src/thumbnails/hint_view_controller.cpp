#include "thumbnails/hint_view_controller.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <chrono>

#include "engine/movie_info.h"
#include "parameters/preference_catalogue.h"
#include "platform/main_thread.h"
#include "player/player_controller.h"
#include "thumbnails/hint_view_manager.h"

namespace thumbnails {
namespace {

using std::chrono::milliseconds;

// Two updates closer than this count as one, the later one winning.
constexpr std::int64_t kMinUpdateGapMs = 20;
// How long a position must stay the newest before it is requested.
constexpr milliseconds kDebounce{100};
// An intermediate picture is asked for no sooner than this after the last.
constexpr std::int64_t kMinPictureGapMs = 151;
// A click's seek shows before the picture goes.
constexpr int kHideAfterClickMs = 400;

std::int64_t nowMs() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A point packed into one atomic word; (0, 0) means none.
std::uint64_t pack(QPoint p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x())) << 32) |
         static_cast<std::uint32_t>(p.y());
}

QPoint unpack(std::uint64_t v) {
  return {static_cast<std::int32_t>(v >> 32), static_cast<std::int32_t>(v & 0xFFFFFFFFu)};
}

// The pointer went mostly sideways from `from` to `to` (or there is no `from`).
bool mostlyHorizontal(std::uint64_t from, QPoint to) {
  if (from == 0) return true;
  const QPoint d = to - unpack(from);
  if (d.y() == 0) return true;
  return std::abs(static_cast<double>(d.x())) / std::abs(static_cast<double>(d.y())) >= 2;
}

}  // namespace

struct HintViewController::Shared {
  HintViewManager manager;
  std::atomic<std::uint32_t> curReqId{0};
  std::atomic<std::int64_t> lastViewTimeMs{0};
  std::atomic<bool> previewVisible{false};
  std::atomic<bool> reqPending{false};
  std::atomic<std::uint64_t> lastCursor{0};
};

QSize hintThumbnailSize(int screenWidth, std::int64_t sizeSetting, int width, int height) {
  const int divisor = sizeSetting >= 0 && sizeSetting <= 2 ? 6 - static_cast<int>(sizeSetting) : 5;
  const int base = screenWidth / divisor;
  // A video that has not said its size yet is taken as 16:9.
  const double aspect = width > 0 && height > 0 ? static_cast<double>(width) / height : 16.0 / 9;
  if (aspect > 1) return {base, static_cast<int>(base / aspect)};
  return {static_cast<int>(aspect * base), base};
}

HintViewController::HintViewController(platform::Preferences& preferences, QObject* parent)
    : QObject(parent), ud_(preferences), shared_(std::make_shared<Shared>()) {
  parameters::registerHintViewControllerDefaults(ud_);
  hintView_ = new HintView;
  hintView_->hide();
  connect(hintView_, &HintView::hintViewClicked, this, &HintViewController::onHintViewClicked);
  connect(hintView_->imageView(), &ClickedImageView::imageClicked, this,
          &HintViewController::onImageClicked);
  trailing_.setSingleShot(true);
  connect(&trailing_, &QTimer::timeout, this, [this] { takeUpdate(heldTimeUs_, heldPointer_); });
}

HintViewController::~HintViewController() {
  // A decision still queued keeps the shared state; the worker ends now.
  shared_->manager.stop();
  delete hintView_.data();
}

void HintViewController::reload(player::PlayerController* player) {
  if (!playerController_) playerController_ = player;
  if (!playerController_) return;
  const std::int64_t size = ud_.integerForKey("ThumbnailSize2");
  const QUrl media = playerController_->lastPlayedPath().value_or(QUrl());
  Shared& s = *shared_;
  // Pictures only for a local file with video: a stream is not read twice,
  // and a sound file has nothing to show.
  if (!media.isLocalFile() || playerController_->isAudioOnly()) {
    s.manager.stop();
    mediaPath_.clear();
    lastThumbSize_ = -1;
    return;
  }
  const QString path = media.toLocalFile();
  if (path == mediaPath_ && size == lastThumbSize_) return;

  s.manager.stop();
  lastHintTimeUs_ = 0;
  s.lastCursor = 0;
  s.reqPending = false;
  s.manager.setPath(path.toStdString());
  mediaPath_ = path;

  const engine::MovieInfo& info = playerController_->mediaInfo();
  const engine::VideoInfo* video = info.videoInfoForID(info.playingInfo().currentVideoID());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1440;
  const double scale = screen ? screen->devicePixelRatio() : 1.0;
  lastThumbSize_ = size;
  const QSize thumb =
      hintThumbnailSize(screenWidth, size, video ? video->width : 0, video ? video->height : 0);
  rotation_ = video ? ((video->rotate % 360) + 360) % 360 : 0;
  hintView_->setPictureSize(rotation_ % 180 ? thumb.transposed() : thumb);
  hintView_->imageView()->setImage(QImage(), rotation_);
  hintView_->setTimeText(hintTimeText(0));

  s.manager.setSize(static_cast<int>(thumb.width() * scale),
                    static_cast<int>(thumb.height() * scale));
  std::weak_ptr<int> alive = alive_;
  s.manager.setFrameCallback([this, alive](std::unique_ptr<VideoFrame> frame) {
    // The copy is made here, off the main thread; the frame's pixels are
    // shared with the manager's cache.
    Picture picture{QImage(frame->pixels(), frame->width(), frame->height(), frame->bytesPerLine(),
                           QImage::Format_RGBX8888)
                        .copy(),
                    frame->time, frame->rotation};
    platform::runOnMain([this, alive, picture = std::move(picture)] {
      if (alive.lock()) frameArrived(picture);
    });
  });
  s.manager.start();
}

void HintViewController::setSuperView(QWidget* view) {
  if (superView_ || !view) return;
  superView_ = view;
  hintView_->setParent(view);
  hintView_->hide();
}

void HintViewController::updateFrame(QWidget* anchor) {
  if (!anchor || !anchor->parentWidget()) return;
  if (!superView_) setSuperView(anchor->parentWidget());
  // Centred over the anchor, its bottom on the anchor's bottom less 4,
  // kept inside the content.
  const QPoint anchorTop = anchor->mapTo(superView_, QPoint(0, 0));
  const int x = anchorTop.x() + (anchor->width() - hintView_->width()) / 2;
  const int y = anchorTop.y() + anchor->height() - 4 - hintView_->height();
  hintView_->move(std::clamp(x, 0, std::max(0, superView_->width() - hintView_->width())),
                  std::max(0, y));
}

void HintViewController::updateCurPos(std::int64_t timeUs, QPoint pointer) {
  const std::int64_t now = nowMs();
  const std::int64_t since = now - lastDispTimeMs_;
  if (since < kMinUpdateGapMs) {
    // Held, not dropped: the pointer may come to rest here.
    heldTimeUs_ = timeUs;
    heldPointer_ = pointer;
    if (!trailing_.isActive()) trailing_.start(static_cast<int>(kMinUpdateGapMs - since));
    return;
  }
  takeUpdate(timeUs, pointer);
}

void HintViewController::takeUpdate(std::int64_t timeUs, QPoint pointer) {
  trailing_.stop();
  lastDispTimeMs_ = nowMs();
  if (!playerController_) return;
  const std::uint32_t id = ++shared_->curReqId;
  std::shared_ptr<Shared> s = shared_;
  // The key frame is decoded while the debounce runs, so the request that
  // follows finds it ready. Not while a request waits: it must not be
  // replaced, or the picture for it would never come.
  if (!s->reqPending) s->manager.prefetchFrame(timeUs);
  playerController_->core().getCommandQueue().after(kDebounce, [s, id, timeUs, pointer] {
    if (id != s->curReqId) {
      const bool glide = nowMs() - s->lastViewTimeMs >= kMinPictureGapMs && s->previewVisible &&
                         !s->reqPending && mostlyHorizontal(s->lastCursor, pointer);
      if (!glide) return;
    }
    s->lastCursor = pack(pointer);
    // Pending before asking: the answer may come before this thread goes on.
    s->reqPending = true;
    s->manager.requestFrame(timeUs);
  });
}

void HintViewController::frameArrived(const Picture& picture) {
  if (showView_ && hintView_) {
    lastHintTimeUs_ = picture.timeUs;
    const std::int64_t seconds = picture.timeUs / 1000000;
    hintView_->imageView()->setTime(static_cast<float>(picture.timeUs / 1e6));
    hintView_->imageView()->setImage(picture.image, picture.rotation);
    hintView_->setTimeText(hintTimeText(seconds));
    hintView_->setChapterText(chapterAt(picture.timeUs / 1000));
    if (superView_) {
      hintView_->show();
      hintView_->raise();
      hintView_->update();
    }
    shared_->lastViewTimeMs = nowMs();
    shared_->previewVisible = true;
    emit frameShown(picture.timeUs);
  }
  shared_->reqPending = false;
}

QString HintViewController::chapterAt(std::int64_t ms) const {
  if (!playerController_) return {};
  QString name;
  for (const engine::ChapterItem& c : playerController_->mediaInfo().chapterInfo()) {
    if (c.start <= ms) name = c.name.value_or(QString());
  }
  return name;
}

void HintViewController::enableShow(bool show) {
  if (!show) {
    hide();
    trailing_.stop();
    lastHintTimeUs_ = 0;
    shared_->lastCursor = 0;
    shared_->previewVisible = false;
  }
  showView_ = show;
}

void HintViewController::hide() {
  if (hintView_) hintView_->hide();
}

bool HintViewController::cursorInFrame(QRect screenRect) const {
  if (!hintView_ || !superView_ || !hintView_->isVisible()) return false;
  return hintView_->geometry().contains(superView_->mapFromGlobal(screenRect.topLeft()));
}

void HintViewController::onImageClicked(float seconds) {
  if (playerController_) playerController_->seekTo(seconds, 2);
  QTimer::singleShot(kHideAfterClickMs, this, [this] { hide(); });
}

void HintViewController::onHintViewClicked() { onImageClicked(hintView_->imageView()->time()); }

}  // namespace thumbnails
