/*
 * Declares the property tables and slots that Qt D-Bus exports for the two interfaces. The
 * Q_PROPERTY names and slot names are the names on the wire, so renaming one changes what clients
 * see. Each adaptor keeps a pointer to the MprisService that is also its QObject parent, and
 * reaches the player only through it. Most readable properties are rebuilt from a fresh MprisState
 * on each read, while a few return constants fixed in the class.
 */
#pragma once
// The two MPRIS interfaces as Qt D-Bus adaptors of MprisService. Properties
// and methods are freedesktop.org's MPRIS 2.2; calls that cannot apply
// (a stale track id, a position outside the media) do nothing, as MPRIS asks.

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include "platform/mpris_service.h"

namespace platform {

// The service passed in becomes the QObject parent, so the adaptor lives and dies with the
// service.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

 public:
  explicit MprisRootAdaptor(MprisService* service);

  // These are fixed answers: quitting and raising are always offered and HasTrackList is false,
  // which fits with the service creating only these two adaptors.
  bool canQuit() const { return true; }
  bool canRaise() const { return true; }
  bool hasTrackList() const { return false; }
  QString identity() const { return QStringLiteral("Solvimedia"); }
  QString desktopEntry() const;
  QStringList supportedUriSchemes() const;
  QStringList supportedMimeTypes() const;

 public slots:
  void Raise();
  void Quit();

 private:
  // Not owned; it is the adaptor's parent, so it stays valid as long as the adaptor exists.
  MprisService* service_;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(QString LoopStatus READ loopStatus)
  Q_PROPERTY(double Rate READ rate WRITE setRate)
  Q_PROPERTY(bool Shuffle READ shuffle)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ volume WRITE setVolume)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(double MinimumRate READ minimumRate)
  Q_PROPERTY(double MaximumRate READ maximumRate)
  Q_PROPERTY(bool CanGoNext READ canGoNext)
  Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
  Q_PROPERTY(bool CanPlay READ canPlay)
  Q_PROPERTY(bool CanPause READ canPause)
  Q_PROPERTY(bool CanSeek READ canSeek)
  Q_PROPERTY(bool CanControl READ canControl)

 public:
  explicit MprisPlayerAdaptor(MprisService* service);

  // Each getter calls state() separately, so reading several properties asks the player several
  // times and the values may come from different moments.
  QString playbackStatus() const { return state().playbackStatus; }
  QString loopStatus() const { return QStringLiteral("None"); }
  double rate() const { return state().rate; }
  void setRate(double rate);
  bool shuffle() const { return false; }
  QVariantMap metadata() const { return mprisMetadata(state()); }
  double volume() const { return state().volume; }
  void setVolume(double volume);
  // Read straight from the player's positionUs, since MprisState carries no position.
  qlonglong position() const;
  double minimumRate() const;
  double maximumRate() const;
  bool canGoNext() const { return state().canGoNext; }
  bool canGoPrevious() const { return state().canGoPrevious; }
  bool canPlay() const { return state().canPlay; }
  bool canPause() const { return state().canPause; }
  bool canSeek() const { return state().canSeek; }
  // Always true, so clients treat control as available and rely on the Can* properties and on the
  // slots quietly ignoring calls that cannot apply.
  bool canControl() const { return true; }

 public slots:
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(qlonglong offset);
  void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
  // Answers an InvalidArgs error with the reason when the URI cannot be opened.
  void OpenUri(const QString& uri, const QDBusMessage& message);

 signals:
  // MprisService::seeked builds and sends the Seeked message itself rather than emitting this
  // signal.
  void Seeked(qlonglong position);

 private:
  // Nothing is cached here, unlike MprisService::lastState; every call asks the player again.
  MprisState state() const { return service_->player().mprisState(); }

  MprisService* service_;
};

}  // namespace platform
