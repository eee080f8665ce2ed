#pragma once
// How the preview sheet's cells reach its controller: a cell's click goes to
// a SeekHandler, which hands the picture's time to its SeekVideoListener (the
// controller); the batch's end reaches the same listener.
//
// Threads: main thread only.

#include <QObject>
#include <QPointer>

namespace thumbnails {

class SeekVideoListener {
 public:
  virtual ~SeekVideoListener() = default;
  // A cell was clicked: seek to its picture's time, in seconds.
  virtual void onSeekTo(float seconds) = 0;
  // Every cell of the sheet is filled (with its picture or the mark of a
  // missing one).
  virtual void onFrameDone() = 0;
};

class SeekHandler : public QObject {
  Q_OBJECT
 public:
  // `seekListener` is not owned; `guard` (the listener's QObject, when it is
  // one) makes the handler drop clicks once the listener is gone.
  explicit SeekHandler(SeekVideoListener* seekListener, QObject* guard = nullptr,
                       QObject* parent = nullptr)
      : QObject(parent), seekListener_(seekListener), guard_(guard), guarded_(guard != nullptr) {}

  SeekVideoListener* seekListener() const { return guarded_ && !guard_ ? nullptr : seekListener_; }

 public slots:
  void onImageClicked(float seconds) {
    if (SeekVideoListener* listener = seekListener()) listener->onSeekTo(seconds);
  }

 private:
  SeekVideoListener* seekListener_;
  QPointer<QObject> guard_;
  bool guarded_;
};

}  // namespace thumbnails
