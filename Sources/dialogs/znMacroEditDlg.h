#pragma once
// The macro editor: the dialog "Macros Edit" over a copy of a recorder
// (the macros, their commands, import and export, playing one), and the
// dialog "Select macro command" that picks a command and its data.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace zn {

class TznMacroRecorder;
struct TMacroEvent;

// Why a command and its data cannot form a macro event, or empty when
// they can; command 0 means none was chosen.
QString MacroCommandError(int command, const QString& data);

class TMacroCommandDlg : public QDialog
{
  Q_OBJECT

public:
  explicit TMacroCommandDlg(QWidget* parent = nullptr);
  void SetEvent(const TMacroEvent& event);
  TMacroEvent Event() const;
  QTreeWidget* Commands() const { return FCommands; }
  QLineEdit* DataEdit() const { return FData; }
  // Checks the choice; a failed check shows its message and keeps the
  // dialog open.
  void accept() override;

private:
  QTreeWidget* FCommands;
  QLineEdit* FData;
};

class TMacroEditDlg : public QDialog
{
  Q_OBJECT

public:
  TMacroEditDlg(TznMacroRecorder& recorder, bool canPlay, QWidget* parent = nullptr);
  // The macro whose Play button closed the dialog, else -1.
  int PlayIndex() const { return FPlayIndex; }
  QListWidget* MacroList() const { return FMacros; }
  QTreeWidget* CommandList() const { return FCommands; }
  QPushButton* Button(const QString& caption) const;

  // The command dialog, replaceable so tests can answer it.
  std::function<bool(TMacroEvent& Event)> EditEvent;
  // The file dialogs: true with a chosen name.
  std::function<bool(QString& FileName)> ImportFile;
  std::function<bool(QString& FileName)> ExportFile;
  // The name input box.
  std::function<bool(QString& Name)> AskName;

private:
  int CurrentMacro() const;
  void FillMacros(int current);
  void FillCommands();
  void Rename();
  void AddEvent();
  void ChangeEvent();
  void DeleteEvents();
  void MacrosReordered();
  void EventsReordered();
  void Import();
  void Export();

  TznMacroRecorder& FRecorder;
  QListWidget* FMacros;
  QTreeWidget* FCommands;
  int FPlayIndex = -1;
  // While the lists are filled, their changes are no reordering.
  bool FFilling = false;
};

// Installs the dialog as the recorder's Customize.
void InstallMacroEditDialog();

} // namespace zn
