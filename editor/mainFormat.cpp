// The main window's formatting: the Format menu and the Formatting toolbar
// working on the active editor's selection through its formatting
// interface, and the formatting side file read after a document is opened
// and written after it is saved.
#include "EditFrm.h"
#include "dialogs/znActions.h"
#include "editor/znEmbObjects.h"
#include "editor/znSyntMemo.h"
#include "editor/znTextAttributes.h"
#include "main.h"
#include "platform/gui/znActionList.h"
#include "platform/gui/znGraphics.h"
#include "platform/znErrors.h"
#include "znToolBar.h"
#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

namespace zn {

namespace {

// Every formatting command is known by its tag, its index in kFormatActions, which picks the icon,
// the place in the menu and the branch that runs. CreateFormatCommands builds the menu, the
// toolbar and the three boxes once. After that, user input goes through a short-lived
// TznTextAttributes on FActiveEditor, and UpdateFormattingActions reads the selection's common
// style back into the check marks and boxes. The side file is separate from this: it is read and
// written through the frame's FormatSource, under the document's name with this extension added.
const QString kSideFileExt = QStringLiteral(".znfrm");

// The formatting actions by tag: the four font styles, hidden, read-only
// and the two colours.
struct TFormatAction
{
  // The object name, by which Action() finds the command again when the toolbar is filled and the
  // states are refreshed.
  const char* Name;
  const char* Caption;
  const char* Letter;
};
// The order is fixed by the code below: 0 to 3 match kFontStyles, 4 is hidden, 5 read-only, 6 and
// 7 the colours. An entry inserted in the middle shifts the tags that LetterIcon, RunFormatAction
// and UpdateFormattingActions test for.
const TFormatAction kFormatActions[] = {
  {"actBold", "Bold", "B"},        {"actItalic", "Italic", "I"},         {"actUnderline", "Underline", "U"},
  {"actStrikeout", "Strikeout", "S"}, {"actHidden", "Hidden", "H"},     {"actReadOnlyFormat", "Read Only", "R"},
  {"actFontColor", "Font Color", "A"}, {"actBackgroundColor", "Background Color", "A"},
};
// Indexed by the tags 0 to 3, so it must keep the order of the first four entries above.
constexpr TFontStyle kFontStyles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72};

// A toolbar picture of one letter in the look of its command.
QIcon LetterIcon(int tag, const char* letter)
{
  // A tag of -1 matches none of the tests below and gives a plain black letter, as the switch and
  // the clear command use it.
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  QFont font(QStringLiteral("DejaVu Serif"), 11);
  font.setBold(tag == 0);
  font.setItalic(tag == 1);
  font.setUnderline(tag == 2);
  font.setStrikeOut(tag == 3);
  p.setFont(font);
  // The colour commands keep their letter in the top 15 pixels, which leaves rows 16 to 18 free
  // for the colour bar.
  QRect text(0, 0, 20, tag >= 6 ? 15 : 20);
  if (tag == 7)
    p.fillRect(2, 2, 16, 13, QColor(255, 240, 120));
  p.setPen(tag == 4 ? Qt::gray : Qt::black);
  p.drawText(text, Qt::AlignCenter, QString::fromUtf8(letter));
  if (tag >= 6)
    p.fillRect(2, 16, 16, 3, tag == 6 ? QColor(200, 0, 0) : QColor(255, 200, 0));
  return QIcon(pixmap);
}

const char* const kFormattingActionNames[] = {"actFormatting", "actFormattingClearSel", "actFormattingClearAll"};

// The extension is added to the whole name, so "a.txt" gives "a.txt.znfrm" and does not share a
// side file with "a.cpp" in the same folder.
QString FormattingFileName(const QString& documentName) { return documentName + kSideFileExt; }

} // namespace

QAction* TSyntEditMain::AddFormattingAction(TznBaseMemoAction* action, const char* name, const char* caption)
{
  action->setObjectName(QLatin1String(name));
  action->setText(QLatin1String(caption));
  EditorActions()->Add(action);
  // The formatting buttons and boxes, and the switch and the two clear
  // commands themselves, follow at once rather than at the next idle pass.
  connect(action, &QAction::triggered, this, [this] {
    UpdateFormattingActions();
    for (const char* name : kFormattingActionNames)
      if (auto* formatting = qobject_cast<TznCustomAction*>(Action(QLatin1String(name))))
        formatting->IdleUpdate(EditorActions()->Targets());
  });
  return action;
}

// FLexerMenu must exist before this runs, and the character set menu must already be filled,
// because its items are copied here.
void TSyntEditMain::CreateFormatCommands()
{
  QMenu* menu = new QMenu(QStringLiteral("Fo&rmat"), this);
  menu->setObjectName(QStringLiteral("FormatMenu"));
  menuBar()->insertMenu(FLexerMenu->menuAction(), menu);
  // The selection may have changed since the last refresh, so the states are read again each time
  // the menu opens.
  connect(menu, &QMenu::aboutToShow, this, &TSyntEditMain::UpdateFormattingActions);

  auto* bar = new TznToolBar(QStringLiteral("Formatting"), this);
  bar->setObjectName(QStringLiteral("ToolBar6"));
  // A row of its own: the other toolbars fill the first one.
  addToolBarBreak();
  addToolBar(bar);

  QAction* enable = AddFormattingAction(new TznEnableFormattingAction(this), "actFormatting", "Formatting");
  enable->setIcon(LetterIcon(-1, "\u00b6"));
  menu->addAction(enable);
  menu->addSeparator();
  bar->addAction(enable);
  bar->addSeparator();

  for (int tag = 0; tag < int(std::size(kFormatActions)); ++tag) {
    const TFormatAction& a = kFormatActions[tag];
    // The tag is captured by value, so each action keeps its own number after the loop has moved
    // on.
    QAction* action = AddAction(a.Name, QLatin1String(a.Caption), [this, tag] { RunFormatAction(tag); });
    action->setData(tag);
    // Tags 0 to 5 are on/off states; the two colours open a dialog and have no check mark.
    action->setCheckable(tag < 6);
    action->setIcon(LetterIcon(tag, a.Letter));
    menu->addAction(action);
    if (tag == 5)
      menu->addSeparator();
  }
  // A "-" stands for a separator. Hidden and Read Only are reached from the menu only.
  for (const char* name : {"actBold", "actItalic", "actUnderline", "actStrikeout", "-", "actBackgroundColor",
                           "actFontColor", "-"})
    if (name[0] == '-')
      bar->addSeparator();
    else
      bar->addAction(Action(QLatin1String(name)));

  menu->addSeparator();
  QAction* clearSel = AddFormattingAction(new TznFormattingClearSel(this), "actFormattingClearSel", "Clear in selection");
  clearSel->setIcon(LetterIcon(-1, "\u2205"));
  QAction* clearAll =
    AddFormattingAction(new TznFormattingClearAll(this), "actFormattingClearAll", "Clear all formatting");
  menu->addAction(clearSel);
  menu->addAction(clearAll);
  bar->addAction(clearSel);
  bar->addSeparator();

  auto* size = new QComboBox(bar);
  size->setObjectName(QStringLiteral("FontSizeCombo"));
  size->setEditable(true);
  // A size typed by hand is applied without being added to the list.
  size->setInsertPolicy(QComboBox::NoInsert);
  size->setToolTip(QStringLiteral("Font size"));
  size->setMinimumContentsLength(3);
  for (int points : kFontSizes)
    size->addItem(QString::number(points));
  size->setCurrentIndex(-1);
  // The activated signal comes from the user's choice only, so the refresh can set the index
  // without changing the document.
  connect(size, &QComboBox::activated, this, [this, size](int index) { SetActiveFontSize(size->itemText(index)); });
  connect(size->lineEdit(), &QLineEdit::returnPressed, this, [this, size] { SetActiveFontSize(size->currentText()); });
  bar->addWidget(size);

  auto* name = new QComboBox(bar);
  name->setObjectName(QStringLiteral("FontNameCombo"));
  name->setEditable(true);
  name->setInsertPolicy(QComboBox::NoInsert);
  name->setToolTip(QStringLiteral("Font name"));
  name->addItems(QFontDatabase::families());
  name->setCurrentIndex(-1);
  name->setMinimumContentsLength(14);
  // An empty box is ignored, so pressing Enter in it leaves the font name alone.
  const auto setName = [this](const QString& text) {
    if (FActiveEditor && !text.isEmpty())
      TznTextAttributes(*FActiveEditor).SetFontName(text);
  };
  connect(name, &QComboBox::activated, this, [name, setName](int index) { setName(name->itemText(index)); });
  connect(name->lineEdit(), &QLineEdit::returnPressed, this, [name, setName] { setName(name->currentText()); });
  bar->addWidget(name);

  auto* charset = new QComboBox(bar);
  charset->setObjectName(QStringLiteral("CharsetCombo"));
  charset->setToolTip(QStringLiteral("Charset"));
  // Each item carries its charset number as data; the handler below applies it, and
  // UpdateFormattingActions finds the item by it.
  if (QMenu* charsets = findChild<QMenu*>(QStringLiteral("CharacterSetMenu")))
    for (QAction* item : charsets->actions())
      if (!item->isSeparator())
        charset->addItem(item->text(), item->data());
  charset->setCurrentIndex(-1);
  connect(charset, &QComboBox::activated, this, [this, charset](int index) {
    if (FActiveEditor && index >= 0)
      TznTextAttributes(*FActiveEditor).SetCharset(TFontCharset(charset->itemData(index).toInt()));
  });
  bar->addWidget(charset);
  // This comes last because the refresh looks up all the actions and the three boxes by name and
  // uses them without a null test.
  UpdateFormattingActions();
}

void TSyntEditMain::SetActiveFontSize(const QString& text)
{
  if (!FActiveEditor)
    return;
  bool ok = false;
  // Spaces around the number are accepted, so " 12 " gives 12; "12pt" or an empty text shows the
  // error and changes nothing.
  const int points = text.trimmed().toInt(&ok);
  if (!ok) {
    ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return;
  }
  TznTextAttributes(*FActiveEditor).SetFontSize(points);
}

void TSyntEditMain::RunFormatAction(int tag)
{
  if (!FActiveEditor)
    return;
  TznTextAttributes attributes(*FActiveEditor);
  if (!attributes.Enabled())
    return;
  if (tag < 4) {
    attributes.ToggleFontStyle(kFontStyles[tag]);
  } else if (tag == 4) {
    attributes.SetHidden(!attributes.Hidden());
  } else if (tag == 5) {
    attributes.SetReadOnly(!attributes.ReadOnly());
  } else {
    // The dialog opens on the selection's present colour, or on black when that is not a valid
    // colour.
    const TColor current = tag == 6 ? attributes.FontColor() : attributes.BgColor();
    QColor color = ColorToQColor(current);
    // ColorDialogHook, when set, takes the place of the dialog, and its result tells whether a
    // colour was chosen. A cancelled QColorDialog returns an invalid colour, which ends the
    // command with the document unchanged.
    const bool chosen = ColorDialogHook ? ColorDialogHook(color) : [&] {
      const QColor picked = QColorDialog::getColor(color.isValid() ? color : QColor(Qt::black), this);
      color = picked;
      return picked.isValid();
    }();
    if (!chosen)
      return;
    if (tag == 6)
      attributes.SetFontColor(QColorToColor(color));
    else
      attributes.SetBgColor(QColorToColor(color));
  }
  // A click has already flipped the action's check mark; this sets it to what the selection really
  // has now.
  UpdateFormattingActions();
}

void TSyntEditMain::UpdateFormattingActions()
{
  // Without an editor, or with formatting not enabled there, style stays null: everything is
  // disabled, unchecked and blank.
  const bool available = FActiveEditor && TznTextAttributes(*FActiveEditor).Enabled();
  std::unique_ptr<TSyntaxFormat> style;
  if (available)
    style = TznTextAttributes(*FActiveEditor).CommonStyle();
  // The four font styles count for both of these format types, while size, name and charset are
  // shown for ftCustomFont alone.
  const bool fontAttrs = style && (style->FormatType() == ftCustomFont || style->FormatType() == ftFontAttr);
  const bool custom = style && style->FormatType() == ftCustomFont;
  for (int tag = 0; tag < int(std::size(kFormatActions)); ++tag) {
    QAction* action = Action(QLatin1String(kFormatActions[tag].Name));
    action->setEnabled(available);
    if (tag < 4)
      action->setChecked(fontAttrs && style->Font().Style().testFlag(kFontStyles[tag]));
    else if (tag == 4)
      action->setChecked(style && style->Hidden());
    else if (tag == 5)
      action->setChecked(style && style->FormatFlags().testFlag(ffReadOnly) && style->ReadOnly());
  }
  auto* size = findChild<QComboBox*>(QStringLiteral("FontSizeCombo"));
  auto* name = findChild<QComboBox*>(QStringLiteral("FontNameCombo"));
  auto* charset = findChild<QComboBox*>(QStringLiteral("CharsetCombo"));
  for (QComboBox* combo : {size, name, charset})
    combo->setEnabled(available);
  // A box with the keyboard focus is left alone, so a refresh does not wipe out what the user is
  // typing.
  const auto show = [](QComboBox* combo, bool defined, const QString& text) {
    if (combo->lineEdit() && combo->lineEdit()->hasFocus())
      return;
    // Changing the index rewrites the edit text, so the text is set second. A size of 13 is not in
    // the list: the index becomes -1, yet the box still shows "13".
    combo->setCurrentIndex(defined ? combo->findText(text) : -1);
    combo->setEditText(defined ? text : QString());
  };
  // The text argument is worked out even when the box is to be blank, so it needs its own test for
  // a null style.
  show(size, custom && style->FormatFlags().testFlag(ffFontSize), style ? QString::number(style->Font().Size()) : QString());
  show(name, custom && style->FormatFlags().testFlag(ffFontName), style ? style->Font().Name() : QString());
  // This box has no edit line to test for focus; its open list is what must not be disturbed.
  if (!charset->view()->isVisible())
    charset->setCurrentIndex(custom && style->FormatFlags().testFlag(ffFontCharset)
                               ? charset->findData(int(style->Font().Charset()))
                               : -1);
}

// -- the side file

void TSyntEditMain::ReadFormattingFile(TEditorFrame* frame)
{
  TznEmbeddedObjects* source = frame->FormatSource();
  const QString name = FormattingFileName(frame->FileName());
  // Most documents need no side file, so a missing one is passed over without a message.
  if (!source || !QFileInfo::exists(name))
    return;
  try {
    // The result is the number of ranges that did not fit the text; the user is told when it is
    // above zero.
    const int dropped = source->LoadFormatting(name);
    if (dropped > 0)
      statusBar()->showMessage(QStringLiteral("%1: %2 formatting ranges no longer fit the text and were dropped")
                                 .arg(QFileInfo(name).fileName())
                                 .arg(dropped));
  } catch (const std::exception& e) {
    // A side file that fails to load is reported here, and the error goes no further to the
    // caller.
    ShowException(e);
  }
}

// Returns false only after an error has been shown; having nothing to write counts as success.
bool TSyntEditMain::WriteFormattingFile(TEditorFrame* frame)
{
  TznEmbeddedObjects* source = frame->FormatSource();
  if (!source)
    return true;
  const QString name = FormattingFileName(frame->FileName());
  try {
    // When no formatting is left, an existing side file is deleted; otherwise the next opening
    // would bring the old ranges back. A failed delete is thrown so that it takes the same path as
    // a failed save.
    if (source->HoldsFormatting())
      source->SaveFormatting(name);
    else if (QFileInfo::exists(name) && !QFile::remove(name))
      throw EFileError(QStringLiteral("Cannot delete %1").arg(name));
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("The document was saved, but its formatting was not (the old %1 is kept): %2")
                .arg(QFileInfo(name).fileName(), QString::fromUtf8(e.what())));
    return false;
  }
  return true;
}

} // namespace zn
