#pragma once
// PreferencesWindow: the preferences, one pane per subject (general, video,
// audio, subtitles, controller and OSD, network, advanced) listed on the
// left. Every pane is built from the table of preference_rows.h: a control
// per row shows the key's value (the registered default when the stored
// value does not read as the key's type or lies out of range) and writes the
// key as soon as the user changes it. A search field filters the rows of all
// panes by label and key and says how many rows of each pane match; each pane
// has a "Restore Defaults" button that removes the user's values of its keys.
// The pane shown last is kept in "SelectedPrefView" and shown at the next
// opening.
//
// After a change the running application follows through PreferenceHooks:
// the player's subtitle style, the controller, the OSD, the thread count.
// The folder chooser holds back files handed to the application while it is
// open (setPauseOpenFile).
//
// Threads: main thread.

#include <QList>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/preferences.h"
#include "preferences_ui/preference_rows.h"

class QFormLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace preferences_ui {

// What the application does when a preference changed; every hook defaults
// to nothing.
class PreferenceHooks {
 public:
  virtual ~PreferenceHooks() = default;
  // The player applies the subtitle style to the running playback.
  virtual void onSubAlignChanged() {}
  virtual void onFontColorChanged() {}
  virtual void onBorderColorChanged() {}
  virtual void onFontPathChanged() {}
  // The controller re-reads its hide time and opacity and shows itself.
  virtual void refreshController() {}
  // The OSD re-reads its settings.
  virtual void refreshOSDSetting() {}
  // The player switches deinterlacing to `method`.
  virtual void setDeintMethod(qint64 /*method*/) {}
  // The player keeps the thread count within bounds.
  virtual void setMultiThreadMode() {}
  // While set, files handed to the application are refused.
  virtual void setPauseOpenFile(bool) {}
};

class PreferencesWindow : public QWidget {
  Q_OBJECT
 public:
  // `hooks` may be null (nothing runs that must follow the changes).
  explicit PreferencesWindow(platform::Preferences& preferences, PreferenceHooks* hooks = nullptr,
                             QWidget* parent = nullptr);
  ~PreferencesWindow() override;

  int currentPane() const;
  // Shows pane `index` (0..kPaneCount-1) and remembers it.
  void showPane(int index);
  // Removes the user's values of the keys of pane `index` and shows the
  // defaults; the running application follows.
  void restoreDefaults(int index);
  // Filters the rows of every pane (empty: all rows).
  void setSearchText(const QString& text);
  // Rows of pane `index` the search leaves visible.
  int matchCount(int index) const;
  // Reads every control's value from the store again.
  void reload();

 signals:
  void paneShown(int index);

 protected:
  // The values again at every showing: other parts of the application
  // write some keys while the window is closed.
  void showEvent(QShowEvent* event) override;

 private:
  struct Control {
    const Row* row;
    QWidget* field;  // the control (the line of a folder row)
    QFormLayout* form;
  };

  QWidget* buildPage(Pane pane);
  QWidget* makeControl(const Row& row, QWidget* parent);
  void load(const Control& control);
  void write(const Row& row, const QVariant& value);
  void follow(Effect effect);
  void chooseFolder(const Row& row, QLineEdit* line);
  void chooseColour(const Row& row, QPushButton* button);
  void updatePaneTitles();

  platform::Preferences& ud_;
  PreferenceHooks* hooks_;
  QLineEdit* search_ = nullptr;
  QListWidget* paneList_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  std::vector<Control> controls_;
  QList<int> matches_;
  QString searchText_;
};

}  // namespace preferences_ui
