#pragma once
// Short interface sounds (the trash sound) played through the desktop's sound
// server. A sound is played on its own worker, so the caller never waits for
// the audio device; a missing sound server is logged once per sound and
// otherwise ignored: a sound is never worth an error message.
//
// Threads: any thread.

#include <QByteArray>
#include <QString>

namespace platform {

// 16-bit signed little-endian mono samples at `sampleRate`.
struct Sound {
  QString name;  // for the log ("drop-trash-sound")
  QByteArray samples;
  int sampleRate = 44100;
};

// Queues `sound`; returns at once. Sounds play one after another.
void playSound(const Sound& sound);

// Waits until every queued sound has played (or failed); for tests and the end
// of the process.
void waitForSounds();

// How many sounds reached the sound server whole since start.
int soundsPlayed();

}  // namespace platform
