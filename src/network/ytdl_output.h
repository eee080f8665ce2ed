#pragma once
// Reading what the address finder (yt-dlp through our "ytdl" wrapper) printed.
// Pure functions, so every odd answer can be checked without a child process.

#include <QByteArray>
#include <QString>
#include <optional>

namespace network {

// What a media-address lookup ("-g") found: the media, and its separate audio
// when the site keeps them apart (yt-dlp then prints two lines).
struct MediaAddresses {
  QString media;
  QString audio;  // empty when the media carries its own sound
};

// The addresses in `output`: the first two lines that are absolute URLs of a
// network scheme. None when the first line is not one (a page with no media,
// or a program that printed something else).
std::optional<MediaAddresses> parseMediaAddresses(const QByteArray& output);

// The title in `output`: its first line, read as UTF-8, with decimal
// character references decoded.
QString parseTitle(const QByteArray& output);

// The line of `errorOutput` a person should see: the last "ERROR:" line
// without its prefix, else the last line that is neither empty, a warning nor
// the wrapper's own; terminal colour codes removed, at most 300 characters.
// Empty when there is none.
QString meaningfulErrorLine(const QByteArray& errorOutput);

// Whether `errorOutput` looks like a site that changed under an old yt-dlp:
// an extractor that can no longer read the page, or yt-dlp itself asking to
// be brought up to date.
bool looksOutdated(const QByteArray& errorOutput);

// Decimal character references ("&#38;") replaced by their characters; a
// reference without its ";", or whose digits do not name a character, is
// left as it stands.
QString processHtmlEntities(const QString& text);

}  // namespace network
