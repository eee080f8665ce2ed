// The encoding question as the user meets it: real dialogs under the tests'
// X server, driven from a timer while the question's modal loop runs.
#include "subtitles_ui/charset_query_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "subtitles/charset_catalogue.h"
#include "subtitles/sub_converter.h"
#include "subtitles_ui/subtitle_preview.h"
#include "support/modal_dialog.h"
#include "support/temp_home.h"

namespace {

using subtitles::EncodingId;
using subtitles::kNoEncoding;
using subtitles_ui::CharsetQueryController;

// Catalogue identifiers that the dialog's popup stores as item data.
constexpr EncodingId kWindows1251 = 1282;
constexpr EncodingId kKoi8R = 2562;
constexpr EncodingId kWindows1252 = 1280;

// The preview must show exactly these lines, in this order.
const QStringList kRussianLines = {
    QStringLiteral("Привет, как дела?"),
    QStringLiteral("Всё хорошо, спасибо."),
    QStringLiteral("Щука съела ёжика."),
};

// Cue i runs from second i to i+1. The single-digit times stay valid only for fewer than ten
// lines. The result is UTF-8, which callers decode before encoding elsewhere.
QByteArray srtOf(const QStringList& lines) {
  QString text;
  for (int i = 0; i < lines.size(); ++i) {
    text += QStringLiteral("%1\r\n00:00:0%2,000 --> 00:00:0%3,000\r\n%4\r\n\r\n")
                .arg(i + 1)
                .arg(i)
                .arg(i + 1)
                .arg(lines[i]);
  }
  return text.toUtf8();
}

// Failure marks the test and yields an empty array.
QByteArray encoded(const QString& text, EncodingId encoding) {
  const std::optional<QByteArray> bytes = subtitles::encodeText(text, encoding);
  EXPECT_TRUE(bytes) << "cannot encode in " << encoding;
  return bytes.value_or(QByteArray());
}

QString write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
  return path;
}

using testsupport::whenModalDialogShows;

// Null when the dialog has no button box.
QPushButton* button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  auto* box = dialog.findChild<QDialogButtonBox*>();
  return box ? box->button(which) : nullptr;
}

// The dialog's part named `name` for a screen reader.
template <class W>
W* part(QDialog& dialog, const char* name) {
  // Parts are found by accessible name. A missing part fails the test and returns null.
  for (W* w : dialog.findChildren<W*>()) {
    if (w->accessibleName() == QLatin1String(name)) return w;
  }
  ADD_FAILURE() << "the dialog has no " << name;
  return nullptr;
}
QComboBox* popupOf(QDialog& d) { return part<QComboBox>(d, "Encoding of the subtitle file"); }
QLabel* messageOf(QDialog& d) { return part<QLabel>(d, "Detected encoding"); }
QPlainTextEdit* previewOf(QDialog& d) {
  return part<QPlainTextEdit>(d, "Subtitle text in the chosen encoding");
}
// Reads the current popup item's data back as a catalogue id.
EncodingId selectedIn(QDialog& d) { return popupOf(d)->currentData().value<EncodingId>(); }

// The question's dialog once made, shown or not.
QDialog* questionDialog() {
  // The dialog still exists after the question returns, so tests can check that it is hidden.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<QDialog*>(w); d && d->accessibleName() == "Subtitle Encoding") {
      return d;
    }
  }
  return nullptr;
}

// The ASSERT only leaves this function, so the caller goes on after a failed lookup.
void choose(QDialog& d, EncodingId encoding) {
  QComboBox* popup = popupOf(d);
  const int index = popup->findData(QVariant::fromValue(encoding));
  ASSERT_GE(index, 0) << encoding;
  popup->setCurrentIndex(index);
}

QStringList shownLines(QDialog& d) {
  // Blank lines between cues are dropped, so only text lines are counted.
  return previewOf(d)->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each line of the text as `encoding` reads the bytes of the 1251 text.
QStringList readAs(const QStringList& lines, EncodingId written, EncodingId read) {
  QStringList out;
  for (const QString& line : lines) {
    out << subtitles::decodeText(encoded(line, written), read).value_or(QString());
  }
  return out;
}

// The controller lives for one whole test, so a choice made in one question carries into the next
// within that test.
class CharsetQueryTest : public ::testing::Test {
 protected:
  QString put(const QString& name, const QByteArray& bytes) {
    return write(dir_.path() + "/" + name, bytes);
  }
  QTemporaryDir dir_;
  CharsetQueryController question_;
};

TEST(CharsetQueryMessage, NamesTheFileTheEncodingAndTheConfidence) {
  const struct {
    const char* path;
    const char* name;
    float confidence;
    const char* expected;
  } rows[] = {
      {"/films/a.srt", "Big5", 0.456f,
       "Detected file:\ta.srt\nEncoding:\t\tBig5\nconfidence:\t45.6%"},
      {"b.srt", "windows-1252", 0.8f,
       "Detected file:\tb.srt\nEncoding:\t\twindows-1252\nconfidence:\t80.0%"},
      {"/x/y/c d.ass", "", 0.0f, "Detected file:\tc d.ass\nEncoding:\t\t\nconfidence:\t0.0%"},
      {"/e.srt", "UTF-7", 1.0f, "Detected file:\te.srt\nEncoding:\t\tUTF-7\nconfidence:\t100.0%"},
  };
  for (const auto& row : rows) {
    // Only the file name is kept, and confidence shows as a percentage with one decimal: 0.456 →
    // 45.6%, 0.8 → 80.0%.
    EXPECT_EQ(CharsetQueryController::message(row.path, row.name, row.confidence), row.expected)
        << row.path;
  }
}

TEST_F(CharsetQueryTest, ThePreviewReadsTheFileInTheChosenEncoding) {
  const QString path =
      put("ru.srt", encoded(QString::fromUtf8(srtOf(kRussianLines)), kWindows1251));
  QStringList asAsked, asKoi8, asBackAgain;
  QString shownMessage;
  EncodingId selectedFirst = kNoEncoding;
  // Runs once the modal dialog is up, while askForSubEncoding blocks in its loop. The detected
  // name is preselected, and switching encodings re-reads the preview each time.
  whenModalDialogShows([&](QDialog& dialog) {
    shownMessage = messageOf(dialog)->text();
    selectedFirst = selectedIn(dialog);
    asAsked = shownLines(dialog);
    choose(dialog, kKoi8R);
    asKoi8 = shownLines(dialog);
    choose(dialog, kWindows1251);
    asBackAgain = shownLines(dialog);
    choose(dialog, kKoi8R);
    button(dialog, QDialogButtonBox::Ok)->click();
  });
  // The answer is the selection at the moment OK is clicked, not the detected encoding.
  EXPECT_EQ(question_.askForSubEncoding(path, "windows-1251", 0.42f), kKoi8R);
  EXPECT_EQ(shownMessage, CharsetQueryController::message(path, "windows-1251", 0.42f));
  EXPECT_EQ(selectedFirst, kWindows1251);
  // Cue numbers and timings are left out; the text lines read right...
  EXPECT_EQ(asAsked, kRussianLines);
  EXPECT_EQ(asBackAgain, kRussianLines);
  // ... and wrong in KOI8-R, as that encoding reads the same bytes.
  EXPECT_EQ(asKoi8, readAs(kRussianLines, kWindows1251, kKoi8R));
  EXPECT_NE(asKoi8, kRussianLines);
  ASSERT_NE(questionDialog(), nullptr);
  EXPECT_FALSE(questionDialog()->isVisible());
}

TEST_F(CharsetQueryTest, AnswersTheChoiceOrNothingWhenCancelled) {
  const QString path =
      put("w.srt", encoded(QString::fromUtf8(srtOf({"Grüße, Ça va"})), kWindows1252));
  const struct {
    const char* how;
    std::function<void(QDialog&)> end;
    EncodingId answer;
  } rows[] = {
      {"OK", [](QDialog& d) { button(d, QDialogButtonBox::Ok)->click(); }, kWindows1252},
      {"Cancel", [](QDialog& d) { button(d, QDialogButtonBox::Cancel)->click(); }, kNoEncoding},
      {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, kNoEncoding},
      {"Return", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, kWindows1252},
  };
  // OK and Return accept the preselected detected encoding; Cancel and Escape answer kNoEncoding.
  // The dialog is hidden after each ending.
  for (const auto& row : rows) {
    whenModalDialogShows(row.end);
    EXPECT_EQ(question_.askForSubEncoding(path, "windows-1252", 0.8f), row.answer) << row.how;
    ASSERT_NE(questionDialog(), nullptr) << row.how;
    EXPECT_FALSE(questionDialog()->isVisible()) << row.how;
  }
}

TEST_F(CharsetQueryTest, ADetectionOutsideTheCatalogueKeepsTheLastChoice) {
  const QString path = put("a.srt", srtOf({"plain words"}));
  whenModalDialogShows([&](QDialog& d) {
    choose(d, kKoi8R);
    button(d, QDialogButtonBox::Ok)->click();
  });
  // KOI8-R becomes the last choice. Names missing from the catalogue (UTF-7, empty, unknown) then
  // preselect it instead of any detected entry.
  ASSERT_EQ(question_.askForSubEncoding(path, "windows-1252", 0.5f), kKoi8R);
  for (const char* name : {"UTF-7", "", "no-such-charset"}) {
    EncodingId selected = kNoEncoding;
    whenModalDialogShows([&](QDialog& d) {
      selected = selectedIn(d);
      button(d, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(question_.askForSubEncoding(path, name, 0.1f), kNoEncoding) << name;
    EXPECT_EQ(selected, kKoi8R) << name;
  }
}

TEST_F(CharsetQueryTest, TheDialogOffersTheCatalogueAndNamesEveryControl) {
  const QString path = put("a.srt", srtOf({"plain words"}));
  int items = 0, separators = 0;
  QStringList unnamed;
  QString dialogName;
  whenModalDialogShows([&](QDialog& dialog) {
    dialogName = dialog.accessibleName();
    QComboBox* popup = popupOf(dialog);
    // Items with data must follow the catalogue in order; items without data count as separators.
    for (int i = 0; popup && i < popup->count(); ++i) {
      if (popup->itemData(i).isValid()) {
        EXPECT_EQ(popup->itemData(i).value<EncodingId>(),
                  subtitles::charsetCatalogue()[items].identifier);
        EXPECT_EQ(popup->itemText(i), subtitles::charsetCatalogue()[items].label);
        ++items;
      } else {
        ++separators;
      }
    }
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
      const bool control = qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w) ||
                           qobject_cast<QPlainTextEdit*>(w) || w->objectName() == "outputText";
      if (control && w->accessibleName().isEmpty()) unnamed << w->metaObject()->className();
    }
    button(dialog, QDialogButtonBox::Cancel)->click();
  });
  question_.askForSubEncoding(path, "windows-1252", 0.5f);
  // Sixty catalogue entries and sixteen separators are expected, and every combo box, push button,
  // text edit and widget named outputText must have an accessible name.
  EXPECT_EQ(items, 60);
  EXPECT_EQ(separators, 16);
  EXPECT_FALSE(dialogName.isEmpty());
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

TEST_F(CharsetQueryTest, UnicodeLinesSplitOnWholeCodeUnits) {
  const QString srt = QString::fromUtf8(srtOf(kRussianLines));
  // For each of these five encodings, the encoded SRT must split back into exactly the Russian
  // lines.
  for (EncodingId encoding : {268435712u, 335544576u, 402653440u, 469762304u, 134217984u}) {
    EXPECT_EQ(subtitles_ui::previewLines(encoded(srt, encoding), encoding), kRussianLines)
        << encoding;
  }
  // With a byte-order mark.
  EXPECT_EQ(subtitles_ui::previewLines("\xFF\xFE" + encoded(srt, 335544576u), 335544576u),
            kRussianLines);
}

TEST_F(CharsetQueryTest, OnlyTheHeadOfAHugeOrBinaryFileIsRead) {
  // 200 MB, sparse, with a subtitle at its start.
  const QString huge =
      put("huge.srt", encoded(QString::fromUtf8(srtOf(kRussianLines)), kWindows1251));
  {
    QFile f(huge);
    // Resizing extends the file past its subtitle start without changing the head.
    ASSERT_TRUE(f.resize(qint64(200) * 1024 * 1024));
  }
  // Only the first kPreviewHeadBytes of the 200 MiB file are returned.
  EXPECT_EQ(subtitles_ui::readHead(huge).size(), subtitles_ui::kPreviewHeadBytes);

  // Random bytes, newlines among them.
  QByteArray noise(1024 * 1024, Qt::Uninitialized);
  QRandomGenerator random(1251);
  // The fixed seed makes the noise repeatable between runs.
  for (char& c : noise) c = char(random.bounded(256));
  const QString binary = put("binary.srt", noise);
  const QByteArray head = subtitles_ui::readHead(binary);
  EXPECT_EQ(head, noise.left(subtitles_ui::kPreviewHeadBytes));
  // For every catalogue encoding, the noise's preview stays within the line-count and line-length
  // bounds.
  for (const subtitles::CharsetEntry& e : subtitles::charsetCatalogue()) {
    const QStringList lines = subtitles_ui::previewLines(head, e.identifier);
    EXPECT_LE(lines.size(), subtitles_ui::kPreviewMaxLines) << e.label;
    for (const QString& line : lines) {
      EXPECT_LE(line.size(), subtitles_ui::kPreviewMaxLineLength + 1) << e.label;
    }
  }

  // A pipe in a subtitle's place is never waited on.
  const QString fifo = dir_.path() + "/pipe.srt";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Reading a FIFO with no writer returns empty instead of waiting; a blocking read would hang the
  // test.
  EXPECT_TRUE(subtitles_ui::readHead(fifo).isEmpty());

  // Through the dialog: the huge file shows its first lines, in both
  // encodings, and the binary one shows something bounded.
  QStringList hugeLines, hugeKoi8;
  whenModalDialogShows([&](QDialog& d) {
    hugeLines = shownLines(d);
    choose(d, kKoi8R);
    hugeKoi8 = shownLines(d);
    button(d, QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(question_.askForSubEncoding(huge, "windows-1251", 0.3f), kNoEncoding);
  EXPECT_EQ(hugeLines, kRussianLines);
  EXPECT_EQ(hugeKoi8, readAs(kRussianLines, kWindows1251, kKoi8R));

  // Starting at -1 means the check below fails if the callback never ran.
  int binaryLines = -1;
  whenModalDialogShows([&](QDialog& d) {
    binaryLines = int(shownLines(d).size());
    button(d, QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(question_.askForSubEncoding(binary, "windows-1252", 0.1f), kNoEncoding);
  EXPECT_GE(binaryLines, 0);
  EXPECT_LE(binaryLines, subtitles_ui::kPreviewMaxLines);
}

TEST_F(CharsetQueryTest, AQuestionFromAnotherThreadIsAskedOnTheMainThread) {
  const QString path = put("t.srt", encoded(QString::fromUtf8(srtOf(kRussianLines)), kWindows1251));
  bool onMain = false;
  whenModalDialogShows([&](QDialog& d) {
    onMain = QThread::currentThread() == qApp->thread();
    choose(d, kKoi8R);
    button(d, QDialogButtonBox::Ok)->click();
  });
  // Both values are written on the asking thread and read on the main one, hence atomics.
  std::atomic<EncodingId> answer{0};
  std::atomic<bool> done{false};
  std::thread asker([&] {
    answer = question_.askForSubEncoding(path, "windows-1251", 0.5f);
    done = true;
  });
  // The dialog can only appear while the main thread processes events, so the test waits here
  // until the asker is done before joining.
  EXPECT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }));
  asker.join();
  EXPECT_TRUE(onMain);
  EXPECT_EQ(answer.load(), kKoi8R);
}

}  // namespace
