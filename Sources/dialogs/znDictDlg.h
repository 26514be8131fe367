#pragma once
// The "Dictionaries" dialog: the dictionary's word lists with their title,
// file and size; a list is switched on or off by its check box, renamed by
// editing its title, added from a file, saved as a dictionary file or
// deleted (all but the two built-in lists).
#include <QDialog>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace zn {

class TznDictionary;
class TznDictionaryWords;

class TznDictionaryDialog : public QDialog
{
  Q_OBJECT

public:
  TznDictionaryDialog(TznDictionary& dictionary, QWidget* parent = nullptr);

  QTreeWidget* List() const { return FList; }
  TznDictionaryWords* SelectedList() const;

  // The commands.
  void AddDictionary();
  void SaveDictionaryAs();
  void DeleteDictionary();

  // Asks for a file to open (Save false) or to save to; tests answer it.
  // Empty: the platform's file dialogs.
  using TFileDialogHook = std::function<bool(QString& FileName, bool Save)>;
  TFileDialogHook FileDialogHook;

private:
  void AddRow(TznDictionaryWords* list);
  void RefreshRow(QTreeWidgetItem* row);
  void RowChanged(QTreeWidgetItem* row, int column);
  void UpdateButtons();
  bool AskFileName(QString& fileName, bool save);
  // Writes the list to a file the user picks; false when cancelled.
  bool SaveListAs(TznDictionaryWords* list, const QString& suggested);

  TznDictionary& FDictionary;
  QTreeWidget* FList;
  QPushButton* FSave;
  QPushButton* FDelete;
  bool FRefreshing = false;
};

// Shows the dialog modally; true, as the dialog has no cancel.
bool ShowDictionariesDialog(TznDictionary& dictionary, QWidget* parent = nullptr);

} // namespace zn
