/*
 * Builds the preferences window: a searchable list of panes on the left and, beside it, one
 * scrollable page per pane, with each row of the preference table turned into a Qt control by
 * makeControl. The constructor builds every page once and records each control with its row and
 * form layout in controls_. Each non-spontaneous show reloads all controls from the store through
 * load, with signals blocked so that loading writes nothing back. Editing a control calls write,
 * which stores the value and then calls follow to run the hook for the row's effect. Search hides
 * the form rows that do not match and counts matches per pane, and Restore Defaults removes a
 * pane's keys and reloads its controls.
 */
#include "preferences_ui/preferences_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <set>

#include "platform/color.h"
#include "platform/file_names.h"
#include "platform/localization.h"
#include "preferences_ui/font_list.h"
#include "subtitles/charset_catalogue.h"
#include "subtitles_ui/charset_list.h"

namespace preferences_ui {
namespace {

// Store key holding the index of the last pane shown. The pane list's handler writes it on each
// change, and the constructor reads it back.
constexpr const char* kSelectedPrefView = "SelectedPrefView";
// The font shown when "SubFontPath" names no font file (its default).
constexpr const char* kDefaultFontFamily = "Arial";

QString loc(const char* text) { return platform::localized(text); }

// platform::Color keeps each component as a fraction in [0, 1], as color() below produces it,
// which is the form fromRgbF takes.
QColor qColor(const platform::Color& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                          static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// The dialog's eight bits per component, exactly.
platform::Color color(const QColor& c) {
  // Example: a red of 128 is stored as 128/255 ≈ 0.502, and qColor maps it back to 128.
  return {c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0};
}

// A swatch of `c` over a chequer, so the alpha shows.
QIcon swatch(const QColor& c) {
  // The 32×16 size matches the icon size set on colour buttons. The squares are 8 px, and a square
  // is grey where (x+y)/8 is odd: x=8,y=0 gives 1, so grey; x=8,y=8 gives 2, so white.
  QPixmap pixmap(32, 16);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  for (int x = 0; x < 32; x += 8) {
    for (int y = 0; y < 16; y += 8) {
      if ((x + y) / 8 % 2) painter.fillRect(x, y, 8, 8, Qt::lightGray);
    }
  }
  // `c` is painted over the chequer, so a colour with alpha below 255 lets the squares show
  // through. The outline is shrunk by one pixel so it stays inside the pixmap.
  painter.fillRect(pixmap.rect(), c);
  painter.setPen(Qt::black);
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return QIcon(pixmap);
}

// Compares with QVariant equality, so the stored value and the item data must be of comparable
// types. Returns -1 when no item matches, and setCurrentIndex takes that as no selection.
int indexOfData(const QComboBox& box, const QVariant& data) {
  for (int i = 0; i < box.count(); ++i) {
    if (box.itemData(i) == data) return i;
  }
  return -1;
}

}  // namespace

// `hooks` may be null; follow and chooseFolder check it before each call.
PreferencesWindow::PreferencesWindow(platform::Preferences& preferences, PreferenceHooks* hooks,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), ud_(preferences), hooks_(hooks) {
  setObjectName(QStringLiteral("preferencesWindow"));
  setWindowTitle(loc("Preferences"));
  setAccessibleName(loc("Preferences"));

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("searchField"));
  search_->setPlaceholderText(loc("Search"));
  search_->setAccessibleName(loc("Search settings"));
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, &PreferencesWindow::setSearchText);

  paneList_ = new QListWidget(this);
  paneList_->setObjectName(QStringLiteral("paneList"));
  paneList_->setAccessibleName(loc("Panes"));
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("panePages"));
  // Panes are built in enum order, so list row i, page i and Pane(i) always agree; matches_,
  // restoreDefaults and showPane all rely on that.
  for (int i = 0; i < kPaneCount; ++i) {
    const auto pane = static_cast<Pane>(i);
    auto* item = new QListWidgetItem(paneTitle(pane), paneList_);
    item->setData(Qt::AccessibleTextRole, paneTitle(pane));
    pages_->addWidget(buildPage(pane));
  }
  // Width fits the widest title plus 40 px. It is fixed once, before search adds counts to the
  // titles.
  paneList_->setFixedWidth(paneList_->sizeHintForColumn(0) + 40);
  // One count per pane, sized before setSearchText indexes into it.
  matches_.fill(0, kPaneCount);
  connect(paneList_, &QListWidget::currentRowChanged, this, [this](int row) {
    // -1 means no current row; it is ignored so that no invalid index is stored.
    if (row < 0) return;
    pages_->setCurrentIndex(row);
    ud_.setValue(kSelectedPrefView, static_cast<qint64>(row));
    emit paneShown(row);
  });

  auto* body = new QHBoxLayout;
  body->addWidget(paneList_);
  body->addWidget(pages_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addLayout(body, 1);
  resize(760, 560);

  // The controls are filled from the store each time the window shows.
  setSearchText({});
  const qint64 last = ud_.integerForKey(kSelectedPrefView);
  // A stored index outside [0, kPaneCount) falls back to the first pane.
  const int shown = last >= 0 && last < kPaneCount ? static_cast<int>(last) : 0;
  // The blocker keeps the initial selection from rewriting SelectedPrefView or emitting paneShown.
  // That is why the page is set by hand on the next lines.
  const QSignalBlocker quiet(paneList_);
  paneList_->setCurrentRow(shown);
  pages_->setCurrentIndex(shown);
}

PreferencesWindow::~PreferencesWindow() = default;

// Adds the rows of `pane` to a form in table order, then a Restore Defaults button that applies to
// this pane only.
QWidget* PreferencesWindow::buildPage(Pane pane) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("pane%1").arg(static_cast<int>(pane)));
  scroll->setAccessibleName(paneTitle(pane));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  for (const Row& row : preferenceRows()) {
    if (row.pane != pane) continue;
    QWidget* field = makeControl(row, page);
    if (row.kind == Kind::Check) {
      // A checkbox carries its own text, so it gets no separate label.
      form->addRow(field);
    } else {
      auto* label = new QLabel(loc(row.label) + QLatin1Char(':'), page);
      // A control that has a line edit inside, such as the folder row's container, gets that
      // editor as the label's buddy, so the label's mnemonic focuses the text field.
      QWidget* buddy = field->findChild<QLineEdit*>() ? field->findChild<QLineEdit*>() : field;
      label->setBuddy(buddy);
      form->addRow(label, field);
    }
    // Keeps a pointer into the constant table, together with the form, so search can hide the row
    // and restoreDefaults can find the pane's rows.
    controls_.push_back({&row, field, form});
  }
  auto* restore = new QPushButton(loc("Restore Defaults"), page);
  restore->setObjectName(QStringLiteral("restoreDefaults%1").arg(static_cast<int>(pane)));
  restore->setAccessibleName(loc("Restore Defaults"));
  restore->setAccessibleDescription(paneTitle(pane));
  connect(restore, &QPushButton::clicked, this,
          [this, pane] { restoreDefaults(static_cast<int>(pane)); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(restore);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  scroll->setWidget(page);
  return scroll;
}

// The lambdas capture `row` by reference into the table preferenceRows() returns, not a copy. Each
// editing signal ends in write(row, value).
QWidget* PreferencesWindow::makeControl(const Row& row, QWidget* parent) {
  const QString name = loc(row.label);
  const QString key = QLatin1String(row.key);
  QWidget* field = nullptr;
  switch (row.kind) {
    case Kind::Check: {
      auto* box = new QCheckBox(name, parent);
      connect(box, &QCheckBox::toggled, this, [this, &row](bool on) { write(row, on); });
      field = box;
      break;
    }
    case Kind::Integer: {
      auto* spin = new QSpinBox(parent);
      spin->setRange(static_cast<int>(row.minimum), static_cast<int>(row.maximum));
      spin->setSingleStep(static_cast<int>(row.step));
      // With keyboard tracking off, valueChanged fires only when editing ends, so typing 120 does
      // not write 1 and 12 first.
      spin->setKeyboardTracking(false);
      connect(spin, &QSpinBox::valueChanged, this,
              [this, &row](int v) { write(row, QVariant::fromValue(static_cast<qint64>(v))); });
      field = spin;
      break;
    }
    case Kind::Real: {
      auto* spin = new QDoubleSpinBox(parent);
      spin->setDecimals(row.decimals);
      spin->setRange(row.minimum, row.maximum);
      spin->setSingleStep(row.step);
      spin->setKeyboardTracking(false);
      connect(spin, &QDoubleSpinBox::valueChanged, this, [this, &row](double v) { write(row, v); });
      field = spin;
      break;
    }
    case Kind::Choice: {
      auto* box = new QComboBox(parent);
      for (const Choice& c : row.choices) box->addItem(loc(c.label), QVariant::fromValue(c.value));
      connect(box, &QComboBox::currentIndexChanged, this, [this, &row, box](int index) {
        // Skips index -1, which means the box has no current item.
        if (index >= 0) write(row, box->itemData(index));
      });
      field = box;
      break;
    }
    case Kind::Text:
    case Kind::TextList: {
      auto* line = new QLineEdit(parent);
      connect(line, &QLineEdit::editingFinished, this, [this, &row, line] {
        // editingFinished also fires on focus loss with no change; the modified flag skips those
        // calls. It is cleared so the next write needs a new edit, and load's setText clears it as
        // well.
        if (!line->isModified()) return;
        line->setModified(false);
        if (row.kind == Kind::Text) {
          write(row, line->text());
          return;
        }
        QStringList items;
        // Example: "a, ,b,," splits into "a", " ", "b"; the blank item is dropped after trimming,
        // giving ["a", "b"].
        for (const QString& item : line->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
          if (!item.trimmed().isEmpty()) items << item.trimmed();
        }
        write(row, items);
      });
      field = line;
      break;
    }
    case Kind::Colour: {
      auto* button = new QPushButton(parent);
      button->setIconSize(QSize(32, 16));
      connect(button, &QPushButton::clicked, this,
              [this, &row, button] { chooseColour(row, button); });
      field = button;
      break;
    }
    case Kind::Folder: {
      auto* box = new QWidget(parent);
      auto* line = new QLineEdit(box);
      // A folder row returns early, because the shared tail names and disables a single widget.
      // Here the line edit takes the key as its name, only the line is disabled, and the container
      // is named key + "Row".
      line->setObjectName(key);
      line->setAccessibleName(name);
      line->setEnabled(row.enabled);
      connect(line, &QLineEdit::editingFinished, this, [this, &row, line] {
        if (!line->isModified()) return;
        line->setModified(false);
        write(row, line->text());
      });
      auto* choose = new QPushButton(loc("Choose…"), box);
      choose->setObjectName(key + QStringLiteral("Chooser"));
      choose->setAccessibleName(platform::localizedFormat("Choose %@", name));
      connect(choose, &QPushButton::clicked, this, [this, &row, line] { chooseFolder(row, line); });
      auto* layout = new QHBoxLayout(box);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(line, 1);
      layout->addWidget(choose);
      box->setObjectName(key + QStringLiteral("Row"));
      return box;
    }
    case Kind::SubtitleFont: {
      auto* box = new QComboBox(parent);
      box->setMaxVisibleItems(20);
      // Item data is a font file's path, which write stores and load matches against.
      appendFontList(*box, subtitleFontList());
      connect(box, &QComboBox::currentIndexChanged, this, [this, &row, box](int index) {
        if (index >= 0) write(row, box->itemData(index).toString());
      });
      field = box;
      break;
    }
    case Kind::SubtitleEncoding: {
      auto* box = new QComboBox(parent);
      box->setMaxVisibleItems(20);
      // "Ask me" carries kNoEncoding, which write turns into the row's second key instead of an
      // encoding.
      box->addItem(loc("Ask me"), QVariant::fromValue(static_cast<qint64>(subtitles::kNoEncoding)));
      // The separator item has no data, so the loop below skips it through isValid.
      box->insertSeparator(box->count());
      const int first = box->count();
      subtitles_ui::appendCharsetList(*box);
      // The catalogue's items carry the identifier as an unsigned number;
      // one type for all items lets a stored value find its item.
      for (int i = first; i < box->count(); ++i) {
        const QVariant id = box->itemData(i);
        if (id.isValid()) {
          box->setItemData(i, QVariant::fromValue(static_cast<qint64>(id.value<quint32>())));
        }
      }
      connect(box, &QComboBox::currentIndexChanged, this, [this, &row, box](int index) {
        if (index >= 0) write(row, box->itemData(index));
      });
      field = box;
      break;
    }
  }
  // Every kind except Folder ends here. The key is used as the object name, and a row that changes
  // nothing on playback is disabled with a tooltip.
  field->setObjectName(key);
  field->setAccessibleName(name);
  if (!row.enabled) {
    field->setEnabled(false);
    field->setToolTip(loc("Has no effect on playback"));
  }
  return field;
}

// The casts below rely on each kind having the widget type makeControl built for it. The blocker
// stops a programmatic set from calling write.
void PreferencesWindow::load(const Control& control) {
  const Row& row = *control.row;
  const QVariant value = shownValue(ud_, row);
  QWidget* field = control.field;
  const QSignalBlocker quiet(field);
  switch (row.kind) {
    case Kind::Check:
      static_cast<QCheckBox*>(field)->setChecked(value.toBool());
      break;
    case Kind::Integer:
      // The spin box clamps any value outside the row's range.
      static_cast<QSpinBox*>(field)->setValue(static_cast<int>(value.toLongLong()));
      break;
    case Kind::Real:
      static_cast<QDoubleSpinBox*>(field)->setValue(value.toDouble());
      break;
    case Kind::Choice: {
      auto* box = static_cast<QComboBox*>(field);
      // A value that matches no item leaves the box with no selection.
      box->setCurrentIndex(indexOfData(*box, value));
      break;
    }
    case Kind::Text:
      static_cast<QLineEdit*>(field)->setText(value.toString());
      break;
    case Kind::TextList:
      static_cast<QLineEdit*>(field)->setText(value.toStringList().join(QStringLiteral(", ")));
      break;
    case Kind::Folder: {
      auto* line = field->findChild<QLineEdit*>();
      // The field here is the container; blocking it does not block its child, so the line edit is
      // blocked separately.
      const QSignalBlocker quietLine(line);
      line->setText(value.toString());
      break;
    }
    case Kind::Colour: {
      auto* button = static_cast<QPushButton*>(field);
      const QColor c = qColor(value.value<platform::Color>());
      // The "colour" property keeps the current QColor, and chooseColour opens the dialog with it.
      button->setProperty("colour", c);
      button->setIcon(swatch(c));
      button->setText(c.name(QColor::HexArgb));
      break;
    }
    case Kind::SubtitleFont: {
      auto* box = static_cast<QComboBox*>(field);
      const QString path = value.toString();
      // A placeholder item from an earlier load goes first.
      if (box->count() > 0 && box->itemData(0, Qt::UserRole + 1).toBool()) box->removeItem(0);
      // Lookup order: the exact path, then the family read from the file, then the default family
      // when the family cannot be read, including when the path is empty.
      int index = path.isEmpty() ? -1 : indexOfData(*box, path);
      if (index < 0) {
        const std::optional<QString> family = fontFamilyOfFile(path);
        index = family ? box->findText(*family) : box->findText(kDefaultFontFamily);
        if (index < 0) {
          // The family is not installed (the default "Arial" on most
          // Linux desktops): it shows as a first item of its own.
          box->insertItem(0, family.value_or(QString::fromLatin1(kDefaultFontFamily)),
                          family ? path : QString::fromLatin1(kDefaultFontFamily));
          box->setItemData(0, true, Qt::UserRole + 1);
          index = 0;
        }
      }
      box->setCurrentIndex(index);
      break;
    }
    case Kind::SubtitleEncoding: {
      auto* box = static_cast<QComboBox*>(field);
      // A temporary Check row for the second key lets shownValue read it as a bool with its
      // registered default.
      const Row manualRow{.pane = row.pane, .key = row.alsoKey, .label = "", .kind = Kind::Check};
      const bool manual = shownValue(ud_, manualRow).toBool();
      const QVariant shown =
          manual ? QVariant::fromValue(static_cast<qint64>(subtitles::kNoEncoding)) : value;
      const int index = indexOfData(*box, shown);
      // An encoding found in no item shows as item 0, "Ask me". Nothing is written.
      box->setCurrentIndex(index < 0 ? 0 : index);
      break;
    }
  }
}

void PreferencesWindow::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example when the window is restored,
  // so only an explicit show reloads the controls from the store.
  if (!event->spontaneous()) reload();
  QWidget::showEvent(event);
}

void PreferencesWindow::reload() {
  for (const Control& control : controls_) load(control);
}

void PreferencesWindow::write(const Row& row, const QVariant& value) {
  if (row.kind == Kind::SubtitleEncoding) {
    const qint64 id = value.toLongLong();
    // "Ask me" sets only the second key to true and leaves the stored encoding as it was. Any
    // other item clears that key and stores the id.
    if (id == static_cast<qint64>(subtitles::kNoEncoding)) {
      ud_.setValue(QLatin1String(row.alsoKey), true);
    } else {
      ud_.setValue(QLatin1String(row.alsoKey), false);
      ud_.setValue(QLatin1String(row.key), id);
    }
  } else {
    ud_.setValue(QLatin1String(row.key), value);
  }
  // Runs after the store is written, so the hooks read the new value.
  follow(row.effect);
}

void PreferencesWindow::follow(Effect effect) {
  // Without hooks a change is only stored.
  if (!hooks_) return;
  switch (effect) {
    case Effect::None:
      break;
    case Effect::SubAlign:
      hooks_->onSubAlignChanged();
      break;
    case Effect::SubFontColor:
      hooks_->onFontColorChanged();
      break;
    case Effect::SubBorderColor:
      hooks_->onBorderColorChanged();
      break;
    case Effect::SubFont:
      hooks_->onFontPathChanged();
      break;
    case Effect::Controller:
      hooks_->refreshController();
      break;
    case Effect::Osd:
      hooks_->refreshOSDSetting();
      break;
    case Effect::Threads:
      hooks_->setMultiThreadMode();
      break;
    case Effect::Deinterlace:
      // Reads "DeIntMethod" back from the store after the write, so the hook receives the new
      // value.
      hooks_->setDeintMethod(ud_.integerForKey(QStringLiteral("DeIntMethod")));
      break;
  }
}

void PreferencesWindow::chooseFolder(const Row& row, QLineEdit* line) {
  QFileDialog dialog(this, loc("Choose a Folder"));
  dialog.setObjectName(QStringLiteral("folderChooser"));
  dialog.setAccessibleName(loc("Choose a Folder"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The stored text may begin with ~, which is expanded before the dialog is opened on it.
  dialog.setDirectory(platform::expandTilde(line->text()));
  // Files the desktop hands over meanwhile would open behind the chooser.
  if (hooks_) hooks_->setPauseOpenFile(true);
  // exec is modal. Opening is paused before the dialog and resumed after it closes, whether or not
  // a folder was chosen.
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  if (hooks_) hooks_->setPauseOpenFile(false);
  if (!chosen) return;
  const QString folder = dialog.selectedFiles().constFirst();
  {
    // setText also clears the modified flag, so a later focus-out on the line does not write the
    // folder a second time; write follows directly.
    const QSignalBlocker quiet(line);
    line->setText(folder);
  }
  write(row, folder);
}

void PreferencesWindow::chooseColour(const Row& row, QPushButton* button) {
  const QColor current = button->property("colour").value<QColor>();
  const QColor chosen =
      QColorDialog::getColor(current, this, loc(row.label),
                             QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
  // getColor returns an invalid colour when the dialog is cancelled; the stored value is then left
  // as it was.
  if (!chosen.isValid()) return;
  button->setProperty("colour", chosen);
  button->setIcon(swatch(chosen));
  button->setText(chosen.name(QColor::HexArgb));
  // Stored as eight-bit fractions, through color().
  write(row, QVariant::fromValue(color(chosen)));
}

void PreferencesWindow::restoreDefaults(int index) {
  // The set holds each effect once, so a hook shared by several rows runs once. The hooks run
  // after every key is removed and every control reloaded, so they see the defaults.
  std::set<Effect> effects;
  for (const Control& control : controls_) {
    const Row& row = *control.row;
    if (static_cast<int>(row.pane) != index) continue;
    // Once the key is removed, shownValue falls back to the registered default.
    ud_.removeObject(QLatin1String(row.key));
    if (row.alsoKey) ud_.removeObject(QLatin1String(row.alsoKey));
    effects.insert(row.effect);
    load(control);
  }
  for (Effect effect : effects) follow(effect);
}

// Returns -1 when the list has no current row.
int PreferencesWindow::currentPane() const { return paneList_->currentRow(); }

void PreferencesWindow::showPane(int index) {
  if (index >= 0 && index < kPaneCount) paneList_->setCurrentRow(index);
}

void PreferencesWindow::setSearchText(const QString& text) {
  // A call from code puts the text in the field; textChanged brings the same text back here, and
  // that second pass does the work once.
  if (search_->text() != text) {
    search_->setText(text);  // comes back here through textChanged
    return;
  }
  searchText_ = text.trimmed();
  matches_.fill(0, kPaneCount);
  for (const Control& control : controls_) {
    const Row& row = *control.row;
    // An empty search matches every row. Otherwise it is a case-insensitive match on the localised
    // label or the raw key; for example "font" matches the key "SubFontPath".
    const bool match = searchText_.isEmpty() ||
                       loc(row.label).contains(searchText_, Qt::CaseInsensitive) ||
                       QLatin1String(row.key).contains(searchText_, Qt::CaseInsensitive);
    // setRowVisible hides both the label and the field of that form row.
    control.form->setRowVisible(control.field, match);
    if (match) ++matches_[static_cast<int>(row.pane)];
  }
  updatePaneTitles();
  // A pane without matches gives way to the first one with some.
  const int current = currentPane();
  // If no pane has matches, the current pane stays shown.
  if (!searchText_.isEmpty() && current >= 0 && matches_[current] == 0) {
    for (int i = 0; i < kPaneCount; ++i) {
      if (matches_[i] > 0) {
        showPane(i);
        break;
      }
    }
  }
}

int PreferencesWindow::matchCount(int index) const {
  // Any index outside matches_ counts as 0.
  return index >= 0 && index < matches_.size() ? matches_[index] : 0;
}

void PreferencesWindow::updatePaneTitles() {
  for (int i = 0; i < kPaneCount; ++i) {
    QListWidgetItem* item = paneList_->item(i);
    const QString title = paneTitle(static_cast<Pane>(i));
    if (searchText_.isEmpty()) {
      item->setText(title);
      item->setFlags(item->flags() | Qt::ItemIsEnabled);
      item->setData(Qt::AccessibleDescriptionRole, QString());
      continue;
    }
    const QString found = platform::localizedFormat("%d found", matches_[i]);
    // Example: "Video (3)". Panes with no matches are disabled so they cannot be selected.
    item->setText(QStringLiteral("%1 (%2)").arg(title).arg(matches_[i]));
    item->setData(Qt::AccessibleDescriptionRole, found);
    if (matches_[i] > 0) {
      item->setFlags(item->flags() | Qt::ItemIsEnabled);
    } else {
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
  }
}

}  // namespace preferences_ui
