#pragma once
// The dialog "Customize Key Mapping": the commands of a mapping grouped by
// category, the keystrokes of the chosen command, and the keys to add one
// (a single key or a two-key sequence). It edits the mapping it is given,
// which Customize makes a copy of; OK refuses to close while two commands
// share a keystroke.
#include "platform/gui/znKeys.h"
#include <QDialog>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zn {

class TSyntKeyMapping;
class TznCommandItem;
class TznHotKey;

class TKeyMapDlg : public QDialog
{
  Q_OBJECT

public:
  // designTime lists the commands that are not customizable too.
  TKeyMapDlg(TSyntKeyMapping& mapping, bool designTime, QWidget* parent = nullptr);

  // The mapping being edited (the copy when Customize opened the dialog).
  TSyntKeyMapping& Mapping() const { return FMapping; }
  QTreeWidget* Commands() const { return FCommands; }
  QListWidget* KeyStrokes() const { return FKeyStrokes; }
  TznHotKey* FirstKey() const { return FFirstKey; }
  TznHotKey* SecondKey() const { return FSecondKey; }

  // The command the tree has selected, or null (a category row).
  TznCommandItem* SelectedCommand() const;
  // Selects command's row in the tree (and its keystroke index in the list).
  void SelectCommand(const TznCommandItem* command, int keyStroke = -1);

  // The editing steps behind the buttons, on the selected command.
  void AddKeyStroke();
  void DeleteKeyStroke();
  void ResetKeyStrokes();

  // Closes with OK unless CheckDuplicates finds a keystroke twice; then the
  // offender is selected and the message shown, and the dialog stays.
  void accept() override;

private:
  void FillCommands(bool designTime);
  void ShowKeyStrokes();
  void UpdateButtons();

  TSyntKeyMapping& FMapping;
  QTreeWidget* FCommands;
  QListWidget* FKeyStrokes;
  TznHotKey* FFirstKey;
  TznHotKey* FSecondKey;
  QPushButton* FAdd;
  QPushButton* FDelete;
  QPushButton* FReset;
};

// Makes Customize of every key mapping open this dialog.
void InstallKeyMappingDialog();

} // namespace zn
