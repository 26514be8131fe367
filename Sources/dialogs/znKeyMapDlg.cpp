/*
 * Shows a mapping's commands in a tree and edits the keystrokes of the selected one. Choosing a
 * row refills the keystroke list, and the buttons change the mapping directly, then refill the
 * list and update which buttons are enabled. Tree rows refer to commands by index and list rows
 * match keystrokes by position, so both orders have to stay in step with the mapping. OK only
 * checks for duplicates, as the changes are already made; Cancel does not take them back, so the
 * caller has to work on a copy if it wants to drop them.
 */
#include "dialogs/znKeyMapDlg.h"
#include "dialogs/znDlgParts.h"
#include "input/znHotKeyEdit.h"
#include "input/znKeyMap.h"
#include "platform/znErrors.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace zn {

namespace {

// Tree rows of commands carry the item's index in the mapping; category
// rows carry nothing.
constexpr int kItemRole = Qt::UserRole;

// The keystrokes every command starts with, looked up for "Reset".
const TSyntKeyMapping& DefaultKeys()
{
  // Loaded at the first Reset and then reused; it is const, so editing a mapping cannot alter the
  // defaults.
  static const std::unique_ptr<TSyntKeyMapping> defaults = [] {
    auto m = std::make_unique<TSyntKeyMapping>();
    m->LoadDefaults();
    return m;
  }();
  return *defaults;
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent)
{
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  // Push buttons in a dialog are auto-default and would answer Enter when focused; switching this
  // off leaves Enter to the OK and Cancel box.
  button->setAutoDefault(false);
  return button;
}

} // namespace

TKeyMapDlg::TKeyMapDlg(TSyntKeyMapping& mapping, bool designTime, QWidget* parent)
  : QDialog(parent), FMapping(mapping)
{
  setObjectName(QStringLiteral("KeyMapDlg"));
  setWindowTitle(QStringLiteral("Customize Key Mapping"));
  setModal(true);

  FCommands = new QTreeWidget(this);
  FCommands->setObjectName(QStringLiteral("CommandTree"));
  FCommands->setHeaderLabel(QStringLiteral("Commands"));
  FKeyStrokes = new QListWidget(this);
  FKeyStrokes->setObjectName(QStringLiteral("KeyStrokeList"));
  FFirstKey = new TznHotKey(this);
  FFirstKey->setObjectName(QStringLiteral("FirstKey"));
  FSecondKey = new TznHotKey(this);
  FSecondKey->setObjectName(QStringLiteral("SecondKey"));
  FAdd = Button(QStringLiteral("&Add"), "AddButton", this);
  FDelete = Button(QStringLiteral("&Delete"), "DeleteButton", this);
  FReset = Button(QStringLiteral("&Reset"), "ResetButton", this);
  QPushButton* clear = Button(QStringLiteral("C&lear Keys"), "ClearKeysButton", this);

  auto* keys = new QGridLayout;
  auto* strokes = new QLabel(QStringLiteral("&Keystrokes:"), this);
  strokes->setBuddy(FKeyStrokes);
  keys->addWidget(strokes, 0, 0, 1, 2);
  keys->addWidget(FKeyStrokes, 1, 0, 1, 2);
  auto* first = new QLabel(QStringLiteral("&First key:"), this);
  first->setBuddy(FFirstKey);
  keys->addWidget(first, 2, 0);
  keys->addWidget(FFirstKey, 2, 1);
  auto* second = new QLabel(QStringLiteral("&Then (optional):"), this);
  second->setBuddy(FSecondKey);
  keys->addWidget(second, 3, 0);
  keys->addWidget(FSecondKey, 3, 1);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {FAdd, FDelete, FReset, clear})
    row->addWidget(b);
  keys->addLayout(row, 4, 0, 1, 2);

  auto* panes = new QHBoxLayout;
  panes->addWidget(FCommands, 3);
  panes->addLayout(keys, 2);
  QDialogButtonBox* buttons = NewOkCancelButtons(*this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes);
  layout->addWidget(buttons);
  resize(720, 480);

  // Each signal carries arguments the handlers do not need, as they read the current state from
  // the controls.
  connect(FCommands, &QTreeWidget::currentItemChanged, this, [this] { ShowKeyStrokes(); });
  connect(FKeyStrokes, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(FFirstKey, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(FAdd, &QPushButton::clicked, this, &TKeyMapDlg::AddKeyStroke);
  connect(FDelete, &QPushButton::clicked, this, &TKeyMapDlg::DeleteKeyStroke);
  connect(FReset, &QPushButton::clicked, this, &TKeyMapDlg::ResetKeyStrokes);
  connect(clear, &QPushButton::clicked, this, [this] {
    // Empties only the two key fields; the mapping is not touched. Clearing the first one also
    // disables Add, through UpdateButtons.
    FFirstKey->SetHotKey(0);
    FSecondKey->SetHotKey(0);
  });

  // Comes after all controls and connections exist, since a change of the current row runs
  // handlers that use them. The final UpdateButtons sets the starting state even if no signal was
  // sent.
  FillCommands(designTime);
  UpdateButtons();
}

void TKeyMapDlg::FillCommands(bool designTime)
{
  // Categories in the order their first command comes in the mapping.
  QHash<QString, QTreeWidgetItem*> categories;
  const TznCommandItems* items = FMapping.Items();
  for (int i = 0; i < items->Count(); ++i) {
    const TznCommandItem* item = items->Items(i);
    if (!item->Customizable() && !designTime)
      continue;
    // Looking up a new category inserts a null pointer, and the reference lets the code below fill
    // that entry in place. Each category row is thus made once, and only if it has a command to
    // list.
    QTreeWidgetItem*& category = categories[item->Category()];
    if (!category) {
      category = new QTreeWidgetItem(FCommands, {item->Category()});
      category->setFlags(Qt::ItemIsEnabled);
    }
    auto* row = new QTreeWidgetItem(category, {item->DisplayName()});
    // The index stays valid while the dialog is open, because the dialog changes keystrokes but
    // does not add, remove or reorder commands. Since skipped commands leave gaps, it can differ
    // from the row's position in the tree.
    row->setData(0, kItemRole, i);
  }
}

TznCommandItem* TKeyMapDlg::SelectedCommand() const
{
  const QTreeWidgetItem* row = FCommands->currentItem();
  // The test for valid data matters: a category row has none, and toInt would turn that into 0,
  // the index of the first command.
  if (!row || !row->data(0, kItemRole).isValid())
    return nullptr;
  const int index = row->data(0, kItemRole).toInt();
  Q_ASSERT(index >= 0 && index < FMapping.Items()->Count());
  return FMapping.Items()->Items(index);
}

// Does nothing when the command has no row, as happens for one that is not customizable outside
// design time. A keyStroke of -1 leaves no keystroke selected.
void TKeyMapDlg::SelectCommand(const TznCommandItem* command, int keyStroke)
{
  for (int c = 0; c < FCommands->topLevelItemCount(); ++c) {
    QTreeWidgetItem* category = FCommands->topLevelItem(c);
    for (int r = 0; r < category->childCount(); ++r) {
      QTreeWidgetItem* row = category->child(r);
      if (FMapping.Items()->Items(row->data(0, kItemRole).toInt()) != command)
        continue;
      category->setExpanded(true);
      // Making the row current runs ShowKeyStrokes at once, which refills the list. The keystroke
      // can therefore be selected only afterwards, or the refill would drop it.
      FCommands->setCurrentItem(row);
      FCommands->scrollToItem(row);
      FKeyStrokes->setCurrentRow(keyStroke);
      return;
    }
  }
}

void TKeyMapDlg::ShowKeyStrokes()
{
  // Rebuilt from nothing in the order of the command's keystrokes, so a list row equals a
  // keystroke index; DeleteKeyStroke depends on that. A category row leaves the list empty.
  FKeyStrokes->clear();
  if (const TznCommandItem* item = SelectedCommand()) {
    const TKeyStrokes* strokes = item->KeyStrokes();
    for (int k = 0; k < strokes->Count(); ++k)
      FKeyStrokes->addItem(strokes->Items(k)->DisplayName());
  }
  UpdateButtons();
}

void TKeyMapDlg::UpdateButtons()
{
  const TznCommandItem* item = SelectedCommand();
  FAdd->setEnabled(item && FFirstKey->HotKey() != 0);
  FDelete->setEnabled(item && FKeyStrokes->currentRow() >= 0);
  FReset->setEnabled(item != nullptr);
}

void TKeyMapDlg::AddKeyStroke()
{
  TznCommandItem* item = SelectedCommand();
  // Repeats the condition that enables the button, since the method is public and can be called
  // without it.
  if (!item || FFirstKey->HotKey() == 0)
    return;
  // One keystroke holds one or two keys: Ctrl+K with Ctrl+B in the second field adds a single
  // two-key sequence, not two keystrokes. Duplicates are accepted here and reported by accept.
  TKeyDefs* defs = item->KeyStrokes()->Add()->KeyDefs();
  defs->Add(FFirstKey->HotKey());
  if (FSecondKey->HotKey() != 0)
    defs->Add(FSecondKey->HotKey());
  ShowKeyStrokes();
  FKeyStrokes->setCurrentRow(FKeyStrokes->count() - 1);
}

void TKeyMapDlg::DeleteKeyStroke()
{
  TznCommandItem* item = SelectedCommand();
  const int row = FKeyStrokes->currentRow();
  if (!item || row < 0 || row >= item->KeyStrokes()->Count())
    return;
  item->KeyStrokes()->Delete(row);
  ShowKeyStrokes();
  // Keeps the selection near the deleted row. Deleting row 2 of 3 leaves 2 rows and selects min(2,
  // 1) = 1; deleting the only one gives min(0, -1) = -1, which selects nothing.
  FKeyStrokes->setCurrentRow(std::min(row, FKeyStrokes->count() - 1));
}

void TKeyMapDlg::ResetKeyStrokes()
{
  TznCommandItem* item = SelectedCommand();
  if (!item)
    return;
  // A command the default list lacks (a host's own) has no keys by default.
  if (const TznCommandItem* original = DefaultKeys().ItemByCommand(item->Command()))
    item->SetKeyStrokes(*original->KeyStrokes());
  else
    item->KeyStrokes()->Clear();
  // The tree's current row has not changed, so no signal refills the list and it has to be done
  // here.
  ShowKeyStrokes();
}

void TKeyMapDlg::accept()
{
  try {
    // Reports a clash by exception, which names the command and the keystroke. The row is selected
    // before the message appears, so the user sees which one is meant.
    FMapping.CheckDuplicates();
  } catch (const EDuplicateKeyStroke& e) {
    SelectCommand(e.Item(), e.KeyStrokeIndex());
    ShowError(e.Message());
    return;
  }
  QDialog::accept();
}

void InstallKeyMappingDialog()
{
  // The answer is true only after OK, which tells the caller whether the edited mapping was
  // confirmed.
  SetKeyMappingEditor([](TSyntKeyMapping& mapping, bool designTime) {
    TKeyMapDlg dialog(mapping, designTime, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  });
}

} // namespace zn
