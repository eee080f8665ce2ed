#include "thumbnails/band_scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace thumbnails {

BandScaler::BandScaler() : thread_(&BandScaler::run, this) {}

BandScaler::~BandScaler() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BandScaler::begin(SwsContext* scaler, int srcWidth, int srcHeight, int srcFormat,
                       AVFrame* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  active_ = scaler && out;
  failed_ = false;
  scaler_ = scaler;
  out_ = out;
  srcWidth_ = srcWidth;
  srcHeight_ = srcHeight;
  srcFormat_ = srcFormat;
  for (int i = 0; i < kPlanes; ++i) {
    planes_[i] = nullptr;
    linesize_[i] = 0;
  }
  bands_.clear();
  taken_ = 0;
  takenY_ = 0;
  reportedY_ = 0;
  scaledY_ = 0;
  batchRows_ = srcHeight / kBatches > 16 ? srcHeight / kBatches : 16;
}

void BandScaler::failLocked() {
  failed_ = true;
  changed_.notify_all();
}

void BandScaler::band(const AVFrame* picture, const int offset[], int y, int height,
                      bool frameStructure) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_ || failed_) return;
  if (!planes_[0]) {
    // The codec's picture has the coded size (1088 rows for 1080p); the rows
    // past the displayed size are never reported and never scaled.
    if (!frameStructure || picture->width < srcWidth_ || picture->height < srcHeight_ ||
        picture->format != srcFormat_ || !picture->data[0]) {
      failLocked();
      return;
    }
    for (int i = 0; i < kPlanes; ++i) {
      planes_[i] = picture->data[i];
      linesize_[i] = picture->linesize[i];
    }
  } else if (picture->data[0] != planes_[0]) {
    // A later packet of the block (the one after a transport stream's key
    // frame) being decoded: harmless once the key frame is complete.
    if (reportedY_ < srcHeight_) failLocked();
    return;
  }
  // Bands must come top to bottom without gaps, as one frame.
  if (!frameStructure || y != reportedY_ || height <= 0 || y + height > srcHeight_) {
    failLocked();
    return;
  }
  Band next{{}, y, height};
  for (int i = 0; i < kPlanes; ++i) {
    next.rows[i] = planes_[i] ? planes_[i] + offset[i] : nullptr;
  }
  bands_.push_back(next);
  reportedY_ = y + height;
  if (!helperBusy_ && readyLocked()) changed_.notify_all();
}

// Enough rows for the helper: waking it for every band of 16 rows would cost
// more in thread switches than it saves.
bool BandScaler::readyLocked() const {
  return active_ && !failed_ && taken_ < bands_.size() && reportedY_ - takenY_ >= batchRows_;
}

bool BandScaler::finish(const AVFrame* picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !helperBusy_; });
  // The helper is idle and, with active_ cleared, stays so: the rows it did
  // not take yet (less than one batch) are scaled here.
  const bool tail = active_ && !failed_ && picture && taken_ < bands_.size();
  active_ = false;
  if (tail) {
    const Band first = bands_[taken_];
    const int end = reportedY_;
    lock.unlock();
    const int result = sws_scale(scaler_, first.rows, linesize_, first.y, end - first.y, out_->data,
                                 out_->linesize);
    lock.lock();
    if (result < 0) {
      failed_ = true;
    } else {
      scaledY_ = end;
    }
  }
  bool whole = !failed_ && picture && planes_[0] && scaledY_ == srcHeight_ &&
               picture->width == srcWidth_ && picture->height == srcHeight_ &&
               picture->format == srcFormat_ && !picture->decode_error_flags &&
               !(picture->flags & AV_FRAME_FLAG_CORRUPT);
  for (int i = 0; whole && i < kPlanes; ++i) {
    whole = picture->data[i] == planes_[i] && picture->linesize[i] == linesize_[i];
  }
  scaler_ = nullptr;
  out_ = nullptr;
  bands_.clear();
  taken_ = 0;
  return whole;
}

void BandScaler::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || readyLocked(); });
    if (quit_) return;
    // Everything reported so far is one run of rows: scale it in one call.
    const Band first = bands_[taken_];
    const int end = reportedY_;
    taken_ = bands_.size();
    takenY_ = end;
    int linesize[kPlanes];
    for (int i = 0; i < kPlanes; ++i) linesize[i] = linesize_[i];
    SwsContext* scaler = scaler_;
    AVFrame* out = out_;
    helperBusy_ = true;
    lock.unlock();
    const int result =
        sws_scale(scaler, first.rows, linesize, first.y, end - first.y, out->data, out->linesize);
    lock.lock();
    helperBusy_ = false;
    if (result < 0) {
      failed_ = true;
    } else {
      scaledY_ = end;
    }
    changed_.notify_all();
  }
}

}  // namespace thumbnails
