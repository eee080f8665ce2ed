// The encoding question in the player: opening a film whose subtitle's
// encoding is unsure asks while the film opens, and the answer decides the
// UTF-8 copy the engine is given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "player/player_session.h"
#include "subtitles/charset_catalogue.h"
#include "subtitles/sub_converter.h"
#include "subtitles_ui/charset_query_controller.h"
#include "support/modal_dialog.h"

namespace {

using subtitles::EncodingId;
using testsupport::processEventsUntil;

// Encoding ids passed to encodeText and decodeText. The subtitle is written in the first. The
// dialog's popup is always set to the second, which the test later requires to differ from what
// detection picks.
constexpr EncodingId kWindows1251 = 1282;
constexpr EncodingId kKoi8R = 2562;

// Cyrillic SRT with CRLF line ends and two 30 s cues; its characters lie outside ASCII, so the
// encoding used to read the bytes changes the decoded text.
const char* const kSubtitle =
    "1\r\n00:00:00,000 --> 00:00:30,000\r\nПривет, как дела?\r\n\r\n"
    "2\r\n00:00:30,000 --> 00:01:00,000\r\nЩука съела ёжика.\r\n\r\n";

using testsupport::whenModalDialogShows;

class CharsetQuestionPlayback : public playertest::PlayerSession {
 protected:
  // The one subtitle copy in the work folder, as text.
  QString engineCopy() {
    // The engine's UTF-8 copy is looked for in work_/Subs. Zero or several .srt files there count
    // as a test failure and give an empty string, so each opening must leave exactly one copy.
    const QDir subs(work_ + "/Subs");
    const QStringList copies = subs.entryList({"*.srt"}, QDir::Files);
    if (copies.size() != 1) {
      ADD_FAILURE() << "copies in " << subs.path().toStdString() << ": "
                    << copies.join(", ").toStdString();
      return {};
    }
    QFile f(subs.filePath(copies.first()));
    // Read as UTF-8 to match the QString from decodeText; an unreadable file gives an empty
    // string, which never equals the non-empty expectation.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

TEST_F(CharsetQuestionPlayback, TheAnswerDecidesTheCopyTheEngineGets) {
  // Every detection counts as unsure.
  prefs_->setValue(subtitles::kTextSubCharsetConfidenceThreshKey, 1.0);
  // The film and film.srt share a base name in one folder; the test later checks that the engine
  // has a subtitle track after opening.
  const QString folder = home_.path() + "/films";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString film = folder + "/film." + QFileInfo(testsupport::longClip()).suffix();
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), film));
  const QString subtitlePath = folder + "/film.srt";
  // value_or turns a failed encoding into an empty array, which the next assert reports.
  const QByteArray bytes =
      subtitles::encodeText(QString::fromUtf8(kSubtitle), kWindows1251).value_or(QByteArray());
  ASSERT_FALSE(bytes.isEmpty());
  {
    QFile f(subtitlePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // What the detection alone makes of the file: it stands after a cancel.
  subtitles::SubConverter alone;
  // A SubConverter used apart from the player records what detection alone chooses; the cancel row
  // expects the copy decoded with exactly this encoding, and the dialog message must name it.
  const std::optional<QString> detected = alone.getCPOfTextSubtitle(subtitlePath);
  ASSERT_TRUE(detected);
  // Mapped to an id so it can be compared with kKoi8R; were detection to give KOI8-R itself, both
  // rows would expect the same text and could not be told apart.
  const EncodingId detectedId = subtitles::encodingForIanaName(*detected);
  ASSERT_NE(detectedId, subtitles::kNoEncoding) << detected->toStdString();
  ASSERT_NE(detectedId, kKoi8R);

  // Owned on the stack and handed to the player by address; setCharsetQuestion(nullptr) at the end
  // hands it back before it goes out of scope.
  subtitles_ui::CharsetQueryController question;
  player().setCharsetQuestion(&question);

  // In both rows the hook selects KOI8-R in the popup, and only the button differs. The cancel row
  // therefore checks that a selection followed by Cancel is dropped and the detected encoding
  // stands.
  const struct {
    const char* how;
    bool ok;
    EncodingId encoding;
  } rows[] = {
      {"KOI8-R chosen", true, kKoi8R},
      {"cancelled", false, detectedId},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    int asked = 0;
    QString message;
    // Runs when the modal question opens during openAndStart: counts the question, reads the label
    // named "Detected encoding", sets the popup and closes with the row's button.
    whenModalDialogShows([&](QDialog& dialog) {
      ++asked;
      for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->accessibleName() == "Detected encoding") message = label->text();
      }
      // ASSERT_NE inside the lambda returns from the lambda only, not from the test.
      auto* popup = dialog.findChild<QComboBox*>("charsetListPopup");
      ASSERT_NE(popup, nullptr);
      // findData matches the item's stored EncodingId, so the popup items must carry ids as their
      // data.
      popup->setCurrentIndex(popup->findData(QVariant::fromValue(kKoi8R)));
      auto* box = dialog.findChild<QDialogButtonBox*>();
      box->button(row.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    // The checks right below expect the question to have been asked and answered by the time
    // openAndStart returns.
    openAndStart(film);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(message.startsWith("Detected file:\tfilm.srt\nEncoding:\t\t" + *detected + "\n"))
        << message.toStdString();
    // The bytes written earlier, decoded with the row's encoding: KOI8-R for OK, the detected one
    // for Cancel.
    const QString expected = subtitles::decodeText(bytes, row.encoding).value_or(QString());
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(engineCopy(), expected);
    // The engine took the copy as a subtitle track of the film.
    EXPECT_FALSE(player().mediaInfo().subInfo().isEmpty());
    // Waits for the stopped state so the next row opens from a stopped player.
    player().stop();
    ASSERT_TRUE(
        processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
  }
  player().setCharsetQuestion(nullptr);
}

TEST_F(CharsetQuestionPlayback, AnOpeningAskedForDuringTheQuestionWaitsForItsAnswer) {
  prefs_->setValue(subtitles::kTextSubCharsetConfidenceThreshKey, 1.0);
  const QString folder = home_.path() + "/films";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString suffix = QFileInfo(testsupport::longClip()).suffix();
  const QString film = folder + "/film." + suffix;
  const QString other = folder + "/other." + suffix;  // no subtitle of its own
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), film));
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), other));
  {
    QFile f(folder + "/film.srt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // If encoding fails, value_or writes "x" instead; this test checks only the order of openings,
    // not the subtitle text.
    f.write(subtitles::encodeText(QString::fromUtf8(kSubtitle), kWindows1251).value_or("x"));
  }
  subtitles_ui::CharsetQueryController question;
  player().setCharsetQuestion(&question);

  int asked = 0;
  bool returned = false;
  // Asks to open the other file while the question is still open, then cancels; returned shows
  // that playMedia came back inside the modal dialog instead of blocking there.
  whenModalDialogShows([&](QDialog& dialog) {
    ++asked;
    // An episode key or a script command opening another file meanwhile.
    player().playMedia(QUrl::fromLocalFile(other));
    returned = true;
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  player().loadFiles(QStringList{film}, true);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(returned);
  // The other file opens once the question is answered.
  EXPECT_TRUE(processEventsUntil([&] {
    const playertest::Posted* opened = last(player::kPlayOpenedNotification);
    return opened &&
           opened->userInfo.value(player::kPlayOpenedURLKey).toUrl() == QUrl::fromLocalFile(other);
  }));
  // Checked again after the wait: opening the other file, which has no subtitle, must not ask a
  // second time.
  EXPECT_EQ(asked, 1);
  player().setCharsetQuestion(nullptr);
}

}  // namespace
