// The subtitle font list on a private fontconfig setup: real TrueType files
// copied from fonts-dejavu-core and a file named .ttf that holds no font.
#include "preferences_ui/font_list.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <memory>

#include "parameters/preference_catalogue.h"
#include "platform/preferences.h"
#include "preferences_test_support.h"
#include "preferences_ui/preferences_window.h"

namespace {

using preferences_ui::FontItem;

// The trailing slash lets each file name be appended straight onto it.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Counts onFontPathChanged calls so the pop-up test can check that one choice fires the hook once.
class RecordingHooks : public preferences_ui::PreferenceHooks {
 public:
  void onFontPathChanged() override { ++fontPathChanged; }
  int fontPathChanged = 0;
};

class FontListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    fonts_ = dir_.path() + "/fonts";
    ASSERT_TRUE(QDir().mkpath(fonts_));
    // Four files but three families: the bold file is a second face of DejaVu Sans, which the list
    // must fold into one entry that keeps the regular face.
    for (const char* name :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
      const QString from = QString::fromLatin1(kDejaVu) + name;
      if (!QFile::exists(from)) {
        // On CI a missing file fails the test; elsewhere the test is skipped.
        if (qEnvironmentVariable("CI") == "true") FAIL() << from.toStdString() << " is missing";
        GTEST_SKIP() << from.toStdString() << " is missing (fonts-dejavu-core)";
      }
      ASSERT_TRUE(QFile::copy(from, fonts_ + "/" + name));
    }
    // Text in a font's clothing.
    QFile broken(fonts_ + "/Broken.ttf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // This .ttf holds only text, and the list and the family lookup must both leave it out.
    broken.write("This is not a font, only text that calls itself one.\n");
    broken.close();

    // A private fontconfig setup that scans only the fonts folder and caches inside the temporary
    // folder, so system fonts can't enter the expected lists.
    const QString config = dir_.path() + "/fonts.conf";
    QFile conf(config);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                              "<fontconfig>\n  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n"
                              "</fontconfig>\n")
                   .arg(fonts_, dir_.path() + "/cache")
                   .toUtf8());
    conf.close();
    // Both the value and whether it was set are kept, so TearDown can tell an empty setting from
    // none and restore either.
    saved_ = qgetenv("FONTCONFIG_FILE");
    hadConfig_ = qEnvironmentVariableIsSet("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config));
  }

  void TearDown() override {
    if (hadConfig_) {
      qputenv("FONTCONFIG_FILE", saved_);
    } else {
      qunsetenv("FONTCONFIG_FILE");
    }
  }

  // The folder is removed with the fixture, after TearDown has already restored the variable.
  QTemporaryDir dir_;
  QString fonts_;
  QByteArray saved_;
  bool hadConfig_ = false;
};

TEST_F(FontListTest, ListsEachRealFamilyOnceByNameWithItsRegularFace) {
  const QList<FontItem> fonts = preferences_ui::subtitleFontList();
  QStringList families, paths;
  for (const FontItem& f : fonts) {
    families << f.family;
    paths << f.path;
  }
  // The list is sorted by family name, so "DejaVu Sans Mono" lies between the other two; the paths
  // follow that order, with the regular file standing for DejaVu Sans.
  EXPECT_EQ(families, (QStringList{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}));
  EXPECT_EQ(paths, (QStringList{fonts_ + "/DejaVuSans.ttf", fonts_ + "/DejaVuSansMono.ttf",
                                fonts_ + "/DejaVuSerif.ttf"}));
}

TEST_F(FontListTest, TheFamilyOfAFileOrNoneWhenItHoldsNoFont) {
  const struct {
    QString file;
    std::optional<QString> family;
  } rows[] = {
      {fonts_ + "/DejaVuSans-Bold.ttf", "DejaVu Sans"},
      {fonts_ + "/DejaVuSerif.ttf", "DejaVu Serif"},
      {fonts_ + "/Broken.ttf", std::nullopt},
      {fonts_ + "/Missing.ttf", std::nullopt},
      {"Arial", std::nullopt},  // the default: a name, not a file
  };
  // The bold file maps to its family just like a regular face; a text file, a missing file and a
  // bare name all give no family.
  for (const auto& row : rows) {
    EXPECT_EQ(preferences_ui::fontFamilyOfFile(row.file), row.family) << row.file.toStdString();
  }
}

TEST_F(FontListTest, TheSubtitleFontPopUpShowsTheStoredFontsFamilyAndStoresTheChosenFile) {
  // A store file of its own in the temporary folder, so the standard preferences are left alone.
  platform::Preferences prefs(dir_.path() + "/prefs.conf");
  parameters::registerAllDefaults(prefs);
  RecordingHooks hooks;
  const struct {
    QString stored;  // empty: none stored
    QString shown;
  } rows[] = {
      {{}, "Arial"},
      {fonts_ + "/DejaVuSans-Bold.ttf", "DejaVu Sans"},
      {fonts_ + "/Broken.ttf", "Arial"},
      {fonts_ + "/DejaVuSerif.ttf", "DejaVu Serif"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored.toStdString());
    // Removing the key leaves the default, shown as "Arial"; a stored file that holds no font
    // falls back to the same name.
    if (row.stored.isEmpty()) {
      prefs.removeObject("SubFontPath");
    } else {
      prefs.setValue("SubFontPath", row.stored);
    }
    // Each row gets a fresh window, so the pop-up is built from the value just stored.
    preferences_ui::PreferencesWindow window(prefs, &hooks);
    window.showPane(static_cast<int>(preferences_ui::Pane::Subtitles));
    window.show();
    auto* popup = preftest::byName<QComboBox>(window, "Subtitle font");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->currentText(), row.shown);
    EXPECT_GE(popup->findText("DejaVu Sans Mono"), 0);
    EXPECT_LT(popup->findText("Broken"), 0);
    // Each family drawn in its own font at 14 points.
    const int mono = popup->findText("DejaVu Sans Mono");
    const QFont look = popup->itemData(mono, Qt::FontRole).value<QFont>();
    EXPECT_EQ(look.family(), "DejaVu Sans Mono");
    EXPECT_EQ(look.pointSize(), 14);
  }
  // Counting starts here, so only the choice below is measured.
  const int before = hooks.fontPathChanged;
  preferences_ui::PreferencesWindow window(prefs, &hooks);
  window.showPane(static_cast<int>(preferences_ui::Pane::Subtitles));
  window.show();
  preftest::act(preftest::byName(window, "Subtitle font"), preftest::Action::Choose,
                "DejaVu Sans Mono");
  // The file's path is stored, not the family name shown.
  EXPECT_EQ(prefs.stringForKey("SubFontPath"), fonts_ + "/DejaVuSansMono.ttf");
  EXPECT_EQ(hooks.fontPathChanged, before + 1);
}

}  // namespace
