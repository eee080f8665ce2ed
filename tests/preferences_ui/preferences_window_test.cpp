// The preferences window as the user meets it, on its own store: every pane's
// controls write their keys, the running application is told, bad stored
// values show the defaults, "Restore Defaults", the search, and the pane
// shown last.
#include "preferences_ui/preferences_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <memory>

#include "parameters/preference_catalogue.h"
#include "platform/color.h"
#include "platform/preferences.h"
#include "preferences_test_support.h"
#include "preferences_ui/preference_rows.h"
#include "support/temp_home.h"

namespace {

using preferences_ui::Pane;
using preferences_ui::PreferencesWindow;
using preftest::act;
using preftest::Action;
using preftest::byName;
using preftest::shown;

// Records what the application is asked to do, in order.
class RecordingHooks : public preferences_ui::PreferenceHooks {
 public:
  // Each override appends a fixed tag, so a test can compare the exact ordered list of what the
  // window asked for.
  void onSubAlignChanged() override { calls << "subAlign"; }
  void onFontColorChanged() override { calls << "fontColor"; }
  void onBorderColorChanged() override { calls << "borderColor"; }
  void onFontPathChanged() override { calls << "fontPath"; }
  void refreshController() override { calls << "controller"; }
  void refreshOSDSetting() override { calls << "osd"; }
  void setMultiThreadMode() override { calls << "threads"; }
  // The method number is recorded in the tag. For example, choosing "On" for deinterlacing is
  // expected to produce "deint 1".
  void setDeintMethod(qint64 method) override { calls << QStringLiteral("deint %1").arg(method); }
  // true records "pause" and false records "resume". The snapshot-folder row expects the two in
  // that order.
  void setPauseOpenFile(bool pause) override { calls << (pause ? "pause" : "resume"); }
  // The first test clears this before each action, so every row sees only its own calls. The
  // Restore Defaults test does not clear it, so it checks with contains.
  QStringList calls;
};

// Each test gets a temporary home holding prefs.conf. prefs_ is the live store the window edits,
// and reread() opens a second store on the same file to see what a later launch would read.
class PreferencesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = home_.path() + "/prefs.conf";
    openStore();
  }

  void openStore() {
    prefs_ = std::make_unique<platform::Preferences>(file_);
    // With defaults registered, a read of an unset key returns the catalogue default, while
    // hasUserValue still tells written keys apart from defaults.
    parameters::registerAllDefaults(*prefs_);
  }

  // The window on screen, showing `pane`.
  PreferencesWindow& open(int pane = -1) {
    // Assigning destroys any window opened earlier in the same test, after the new one is built.
    window_ = std::make_unique<PreferencesWindow>(*prefs_, &hooks_);
    window_->show();
    // Waiting for exposure lets later isVisible checks and mouse clicks work on a shown window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The default of -1 leaves the window on the pane it picks itself, which
    // OpensOnThePaneShownLast depends on.
    if (pane >= 0) window_->showPane(pane);
    return *window_;
  }

  // The store as the next launch reads it from the file.
  std::unique_ptr<platform::Preferences> reread() {
    // Flushing first makes the second store read what prefs_ has written. Without it the file
    // could still hold older text.
    prefs_->synchronize();
    auto again = std::make_unique<platform::Preferences>(file_);
    parameters::registerAllDefaults(*again);
    return again;
  }

  void writeFile(const QByteArray& text) {
    // The window and store are dropped before the file is written, so neither writes its own
    // values over the new text afterwards. ASSERT_TRUE here only returns from this helper.
    window_.reset();
    prefs_.reset();
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    openStore();
  }

  testsupport::TempHome home_;
  QString file_;
  std::unique_ptr<platform::Preferences> prefs_;
  RecordingHooks hooks_;
  std::unique_ptr<PreferencesWindow> window_;
};

// The value `key` reads as in `prefs`, in the type of `expected`.
QVariant readAs(const platform::Preferences& prefs, const QString& key, const QVariant& expected) {
  // The read is chosen by the type of the expected value, so both sides compare in one type. For
  // example, qint64(5) reads through integerForKey and 2.5 through doubleForKey.
  switch (expected.typeId()) {
    case QMetaType::Bool:
      return prefs.boolForKey(key);
    case QMetaType::LongLong:
      return prefs.integerForKey(key);
    case QMetaType::Double:
      return prefs.doubleForKey(key);
    case QMetaType::QStringList:
      return prefs.stringListForKey(key);
    case QMetaType::QString:
      return prefs.stringForKey(key);
    default:
      if (expected.metaType() == QMetaType::fromType<platform::Color>()) {
        const auto c = prefs.colorForKey(key);
        // An empty colour result becomes an invalid QVariant, which never equals an expected
        // colour.
        return c ? QVariant::fromValue(*c) : QVariant();
      }
      return prefs.object(key);
  }
}

platform::Color rgba(int r, int g, int b, int a) {
  // Channels given as 0..255 become fractions. For example, rgba(255, 128, 0, 128) gives {1.0,
  // 0.502, 0.0, 0.502}. The pairs in the tables show the picker strings are written alpha first:
  // "#80ff8000" is expected to store this colour.
  return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

TEST_F(PreferencesWindowTest, EachPanesControlsWriteTheirKeysAndTheApplicationFollows) {
  const QString folder = home_.path() + "/Shots";
  ASSERT_TRUE(QDir().mkpath(folder));
  // written is what a later launch should read, in the type readAs dispatches on. told is the
  // exact ordered list of application calls, and an empty list means the application must not be
  // called at all.
  const struct {
    Pane pane;
    const char* control;  // its accessible name
    Action action;
    QString input;
    const char* key;
    QVariant written;
    QStringList told;  // what the application was asked to do
  } rows[] = {
      {Pane::General,
       "Resume where a file was last stopped",
       Action::Click,
       {},
       "AutoResume",
       false,
       {}},
      {Pane::General, "Snapshot format", Action::Choose, "PNG", "SnapshotFormat", qint64(1), {}},
      {Pane::General,
       "Choose Snapshot folder",
       Action::PickFolder,
       folder,
       "SnapshotSavePath",
       folder,
       {"pause", "resume"}},
      {Pane::General,
       "Left arrow seeks by (seconds)",
       Action::Type,
       "-5",
       "SeekStepTimeL",
       -5.0,
       {}},
      {Pane::Video,
       "Window zoom for a new video",
       Action::Type,
       "2.5",
       "InitialFrameSizeRatio",
       2.5,
       {}},
      {Pane::Video, "Letter-box bands", Action::Choose, "Top Band", "LetterBoxMode", qint64(2), {}},
      {Pane::Video,
       "Start playback in full screen",
       Action::Click,
       {},
       "StartByFullScreen",
       true,
       {}},
      {Pane::Video, "Deinterlacing", Action::Choose, "On", "DeIntMethod", qint64(1), {"deint 1"}},
      {Pane::Audio, "Pass AC-3 audio through", Action::Click, {}, "AC3PassThrough", true, {}},
      {Pane::Audio, "Volume step", Action::Type, "5", "VolumeStep", 5.0, {}},
      {Pane::Subtitles,
       "Subtitle position",
       Action::Choose,
       "Top Left",
       "SubAlign",
       qint64(5),
       {"subAlign"}},
      {Pane::Subtitles,
       "Subtitle colour",
       Action::PickColour,
       "#80ff8000",
       "SubFontColor",
       QVariant::fromValue(rgba(255, 128, 0, 128)),
       {"fontColor"}},
      {Pane::Subtitles,
       "Subtitle border colour",
       Action::PickColour,
       "#ff0000ff",
       "SubFontBorderColor",
       QVariant::fromValue(rgba(0, 0, 255, 255)),
       {"borderColor"}},
      {Pane::Subtitles, "Subtitle scale at start", Action::Type, "1.5", "SubScale", 1.5, {}},
      {Pane::Controller,
       "Controller opacity",
       Action::Type,
       "0.5",
       "CtrlUIBackGroundAlpha",
       0.5,
       {"controller"}},
      {Pane::Controller,
       "Hide the controller after (seconds)",
       Action::Type,
       "7",
       "CtrlUIAutoHideTime",
       7.0,
       {"controller"}},
      {Pane::Controller, "Show on-screen messages", Action::Click, {}, "ShowOSD", false, {"osd"}},
      {Pane::Controller,
       "Message colour",
       Action::PickColour,
       "#ffffff00",
       "OSDFrontColor",
       QVariant::fromValue(rgba(255, 255, 0, 255)),
       {"osd"}},
      {Pane::Network,
       "Network cache (kilobytes)",
       Action::Type,
       "20000",
       "CacheSize",
       qint64(20000),
       {}},
      {Pane::Network,
       "Always look up pages of these hosts",
       Action::Type,
       "a.org, b.org",
       "URLLookupHosts",
       QStringList{"a.org", "b.org"},
       {}},
      {Pane::Advanced,
       "Decoder threads",
       Action::Type,
       "3",
       "NumberOfThreads",
       qint64(3),
       {"threads"}},
      {Pane::Advanced,
       "Use the compatible video renderer",
       Action::Click,
       {},
       "UseCompatibleRenderer",
       true,
       {}},
  };
  // One window serves every row, so earlier changes stay in place while later rows run. Each row
  // switches to its own pane first.
  PreferencesWindow& window = open();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control);
    window.showPane(static_cast<int>(row.pane));
    hooks_.calls.clear();
    act(byName(window, row.control), row.action, row.input);
    // hasUserValue on the live store shows the control wrote an explicit value, even where that
    // value may match the default.
    EXPECT_TRUE(prefs_->hasUserValue(row.key));
    // Reading through a fresh store checks that the value reached the file. The streamed text
    // shows the stored string when the types disagree.
    EXPECT_EQ(readAs(*reread(), row.key, row.written), row.written)
        << reread()->stringForKey(row.key).toStdString();
    EXPECT_EQ(hooks_.calls, row.told);
  }
}

// The popup's selection depends on two keys together: TextSubCharsetManual, a flag, and
// TextSubCharsetFallback, an encoding identifier.
TEST_F(PreferencesWindowTest, TheEncodingPopUpAsksOrFallsBackAsTheTwoKeysSay) {
  const struct {
    const char* how;
    QVariant manual, fallback;  // stored before the window opens (invalid: none)
    QString shown;
    QString chosen;
    bool manualAfter;
    qint64 fallbackAfter;
  } rows[] = {
      {"defaults", {}, {}, "Ask me", "Chinese Simplified (GB18030)", false, 1586},
      {"a fallback", false, qint64(2562), "Cyrillic (KOI8-R)", "Ask me", true, 2562},
      {"asking wins over a fallback", true, qint64(2562), "Ask me", "Western Europe (Mac)", false,
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    // The rows share one store, so both keys are removed before each row to keep the previous
    // row's choice out.
    for (const char* key : {"TextSubCharsetManual", "TextSubCharsetFallback"}) {
      prefs_->removeObject(key);
    }
    // An invalid value means the key stays unset and its default applies.
    if (row.manual.isValid()) prefs_->setValue("TextSubCharsetManual", row.manual);
    if (row.fallback.isValid()) prefs_->setValue("TextSubCharsetFallback", row.fallback);
    // A new window per row, so the popup reads the keys fresh each time.
    PreferencesWindow& window = open(static_cast<int>(Pane::Subtitles));
    auto* popup = byName<QComboBox>(window, "Subtitle encoding");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->itemText(0), "Ask me");
    EXPECT_EQ(popup->count(), 1 + 1 + 60 + 16);  // "Ask me", a line, 60 encodings in 17 groups
    EXPECT_EQ(shown(popup), row.shown);
    act(popup, Action::Choose, row.chosen);
    auto stored = reread();
    EXPECT_EQ(stored->boolForKey("TextSubCharsetManual"), row.manualAfter);
    EXPECT_EQ(stored->unsignedForKey("TextSubCharsetFallback"),
              static_cast<quint64>(row.fallbackAfter));
  }
}

TEST_F(PreferencesWindowTest, RestoreDefaultsEmptiesOnlyThatPane) {
  // The first five keys belong to the Subtitles pane. LetterBoxMode and CacheSize belong to other
  // panes and must survive the restore.
  prefs_->setValue("SubScale", 2.0);
  prefs_->setValue("SubAlign", qint64(5));
  prefs_->setValue("TextSubCharsetManual", false);
  prefs_->setValue("TextSubCharsetFallback", qint64(1280));
  prefs_->setColor("SubFontColor", rgba(255, 0, 0, 255));
  prefs_->setValue("LetterBoxMode", qint64(2));
  prefs_->setValue("CacheSize", qint64(123000));
  PreferencesWindow& window = open(static_cast<int>(Pane::Subtitles));
  EXPECT_EQ(shown(byName(window, "Subtitle scale at start")), "2");
  // Manual false with fallback 1280 shows the Windows-1252 entry.
  EXPECT_EQ(shown(byName(window, "Subtitle encoding")), "Western Europe (Windows-1252)");

  // The button is found by its object name. Its accessible name is what a screen reader announces.
  auto* restore = window.findChild<QPushButton*>("restoreDefaults3");
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(restore->accessibleName(), "Restore Defaults");
  act(restore, Action::Click, {});

  for (const char* key :
       {"SubScale", "SubAlign", "TextSubCharsetManual", "TextSubCharsetFallback", "SubFontColor"}) {
    // After the click each key has no user value, so the restore removes keys rather than writing
    // default values.
    EXPECT_FALSE(prefs_->hasUserValue(key)) << key;
  }
  // The controls show the defaults straight away, without reopening the window.
  EXPECT_EQ(shown(byName(window, "Subtitle scale at start")), "1");
  EXPECT_EQ(shown(byName(window, "Subtitle position")), "Bottom Center");
  EXPECT_EQ(shown(byName(window, "Subtitle encoding")), "Ask me");
  EXPECT_EQ(shown(byName(window, "Subtitle colour")), "#ffffffff");
  // The playback takes the default style back.
  for (const char* call : {"subAlign", "fontColor", "fontPath"}) {
    EXPECT_TRUE(hooks_.calls.contains(call))
        << call << " in " << hooks_.calls.join(',').toStdString();
  }
  // Other panes keep the user's values.
  auto stored = reread();
  EXPECT_EQ(stored->integerForKey("LetterBoxMode"), 2);
  EXPECT_EQ(stored->integerForKey("CacheSize"), 123000);
  // The Video pane control still shows the value set before the window opened.
  window.showPane(static_cast<int>(Pane::Video));
  EXPECT_EQ(shown(byName(window, "Letter-box bands")), "Top Band");
}

TEST_F(PreferencesWindowTest, BadStoredValuesShowTheDefaultAndTheNextChangeWritesAGoodOne) {
  // Each listed value does not fit its control's type, range or list of choices. SomeoneElsesKey
  // matches no control.
  writeFile(
      "[General]\n"
      "SubScale=big\n"
      "CacheSize=-5\n"
      "NumberOfThreads=2.5\n"
      "SubAlign=6\n"
      "ShowOSD=maybe\n"
      "SubFontColor=purple\n"
      "TextSubCharsetManual=false\n"
      "TextSubCharsetFallback=12345\n"
      "SnapshotFormat=jpeg\n"
      "ASEQS=9\n"
      "SomeoneElsesKey=kept\n");
  const struct {
    Pane pane;
    const char* control;
    const char* key;
    QString shownDefault;
    Action action;
    QString input;
    QVariant written;
  } rows[] = {
      {Pane::Subtitles, "Subtitle scale at start", "SubScale", "1", Action::Type, "3", 3.0},
      {Pane::Network, "Network cache (kilobytes)", "CacheSize", "10000", Action::Type, "9000",
       qint64(9000)},
      {Pane::Subtitles, "Subtitle position", "SubAlign", "Bottom Center", Action::Choose,
       "Top Right", qint64(7)},
      {Pane::Controller, "Show on-screen messages", "ShowOSD", "on", Action::Click, {}, false},
      {Pane::Subtitles, "Subtitle colour", "SubFontColor", "#ffffffff", Action::PickColour,
       "#ff00ff00", QVariant::fromValue(rgba(0, 255, 0, 255))},
      {Pane::Subtitles, "Subtitle encoding", "TextSubCharsetFallback", "Ask me", Action::Choose,
       "Western Europe (Windows-1252)", qint64(1280)},
      {Pane::General, "Snapshot format", "SnapshotFormat", "JPEG", Action::Choose, "TGA",
       qint64(4)},
  };
  PreferencesWindow& window = open();
  // The thread count's default (the processor count) within what the
  // control takes.
  window.showPane(static_cast<int>(Pane::Advanced));
  // NumberOfThreads holds 2.5, so the control shows its default, which must lie within 1..8.
  const int threads = byName<QSpinBox>(window, "Decoder threads")->value();
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, 8);
  // A number the reader treats like a listed one shows as that one.
  window.showPane(static_cast<int>(Pane::Audio));
  EXPECT_EQ(shown(byName(window, "Reset the equalizer")), "Never While Running");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control);
    window.showPane(static_cast<int>(row.pane));
    QWidget* control = byName(window, row.control);
    EXPECT_EQ(shown(control), row.shownDefault);
    act(control, row.action, row.input);
    EXPECT_EQ(readAs(*reread(), row.key, row.written), row.written);
  }
  // Nothing else in the file went.
  prefs_->synchronize();
  QFile f(file_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("SomeoneElsesKey=kept")) << text.toStdString();
  EXPECT_TRUE(text.contains("NumberOfThreads=2.5")) << text.toStdString();
}

TEST_F(PreferencesWindowTest, SearchFiltersTheRowsOfAllPanesAndCountsEachPanesMatches) {
  PreferencesWindow& window = open(static_cast<int>(Pane::Network));
  auto* search = byName<QLineEdit>(window, "Search settings");
  auto* panes = byName<QListWidget>(window, "Panes");
  ASSERT_NE(search, nullptr);
  ASSERT_NE(panes, nullptr);

  // "subtitle" matches no row on Network. Its list item is disabled, and the window leaves that
  // pane.
  act(search, Action::Type, "subtitle");
  // The network pane has no match: the first pane with matches shows.
  EXPECT_EQ(window.matchCount(static_cast<int>(Pane::Network)), 0);
  EXPECT_FALSE(panes->item(static_cast<int>(Pane::Network))->flags() & Qt::ItemIsEnabled);
  EXPECT_GT(window.matchCount(static_cast<int>(Pane::Subtitles)), 5);
  // A pane with matches gets its count added to its list label.
  EXPECT_TRUE(panes->item(static_cast<int>(Pane::Subtitles))->text().startsWith("Subtitles ("));
  EXPECT_NE(window.currentPane(), static_cast<int>(Pane::Network));
  window.showPane(static_cast<int>(Pane::Subtitles));
  // Rows that match stay visible, and the two rows checked as hidden do not match "subtitle".
  for (const char* visible : {"Subtitle scale at start", "Start with subtitles hidden",
                              "Subtitle encoding", "Let subtitles overlap"}) {
    EXPECT_TRUE(byName(window, visible)->isVisible()) << visible;
  }
  for (const char* hidden : {"Trust detected encodings above", "Use fonts embedded in the file"}) {
    EXPECT_FALSE(byName(window, hidden)->isVisible()) << hidden;
  }

  // A key's name finds its row.
  act(search, Action::Type, "cachesizelocal");
  EXPECT_EQ(window.matchCount(static_cast<int>(Pane::Network)), 2);
  EXPECT_EQ(window.currentPane(), static_cast<int>(Pane::Network));
  EXPECT_TRUE(byName(window, "Least local cache (kilobytes)")->isVisible());
  EXPECT_FALSE(byName(window, "Network cache (kilobytes)")->isVisible());

  // An empty search shows every row again and puts back the plain pane label without a count.
  act(search, Action::Type, "");
  EXPECT_TRUE(byName(window, "Network cache (kilobytes)")->isVisible());
  EXPECT_EQ(panes->item(static_cast<int>(Pane::Network))->text(), "Network");
}

TEST_F(PreferencesWindowTest, OpensOnThePaneShownLast) {
  {
    // The braces only scope this reference. window_ still owns the window after the block.
    PreferencesWindow& window = open();
    EXPECT_EQ(window.currentPane(), 0);
    auto* panes = byName<QListWidget>(window, "Panes");
    const QRect item = panes->visualItemRect(panes->item(static_cast<int>(Pane::Controller)));
    // The click goes to the list viewport at the item's centre, as a user's would.
    QTest::mouseClick(panes->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(window.currentPane(), static_cast<int>(Pane::Controller));
  }
  // The window is still open here, so the pane is written when it is selected, not when the window
  // closes.
  EXPECT_EQ(reread()->integerForKey("SelectedPrefView"), static_cast<qint64>(Pane::Controller));
  PreferencesWindow& again = open();
  EXPECT_EQ(again.currentPane(), static_cast<int>(Pane::Controller));
  EXPECT_TRUE(byName(again, "Controller opacity")->isVisible());
  // A pane number the window does not have opens the first pane.
  prefs_->setValue("SelectedPrefView", qint64(99));
  // 99 matches no pane, so the window opens on pane 0.
  EXPECT_EQ(open().currentPane(), 0);
}

TEST_F(PreferencesWindowTest, EveryCatalogueKeyHasANamedControlOrIsKeptOutOnPurpose) {
  // Read by nothing, or state the application keeps rather than a choice.
  const QStringList keptOut = {"PreferIPV6",
                               "RtspOverHttp",
                               "PinPMode",
                               "TFSThreshRatio",
                               "FrameScaleStep",
                               "FFMpegHandleStream",
                               "EnableMediaKeyTap",
                               "volume",
                               "ControlUICenterYRatio",
                               "SelectedPrefView",
                               "AppleMomentumScrollSupported",
                               "FontFallbackList"};
  PreferencesWindow& window = open();
  const QVariantMap all = parameters::allDefaults();
  for (const QString& key : all.keys()) {
    // TextSubCharsetManual has no control of its own, because the "Subtitle encoding" popup writes
    // it together with the fallback.
    if (keptOut.contains(key) || key == "TextSubCharsetManual") continue;
    const preferences_ui::Row* row = preferences_ui::rowForKey(key);
    ASSERT_NE(row, nullptr) << key.toStdString() << " has no control";
    // Each control's object name is its key.
    auto* control = window.findChild<QWidget*>(key);
    ASSERT_NE(control, nullptr) << key.toStdString();
    EXPECT_FALSE(control->accessibleName().isEmpty()) << key.toStdString();
    // A screen reader tells what kind of control it is.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr) << key.toStdString();
    EXPECT_TRUE(QList<QAccessible::Role>({QAccessible::CheckBox, QAccessible::SpinBox,
                                          QAccessible::ComboBox, QAccessible::EditableText,
                                          QAccessible::Button})
                    .contains(accessible->role()))
        << key.toStdString() << " has role " << accessible->role();
    // Whether a control can be used must match its row's enabled flag.
    EXPECT_EQ(control->isEnabled(), row->enabled) << key.toStdString();
    // The control starts on the key's default.
    EXPECT_TRUE(preferences_ui::readStrictly(all.value(key), *row) ||
                row->kind == preferences_ui::Kind::Integer)
        << key.toStdString() << " default does not fit its control";
  }
  // Keys with no effect on playback are shown but cannot be changed.
  for (const char* key : {"UseEmbeddedFonts", "ExtraOptions", "EnableHWAccel2"}) {
    EXPECT_FALSE(window.findChild<QWidget*>(key)->isEnabled()) << key;
  }
}

}  // namespace
