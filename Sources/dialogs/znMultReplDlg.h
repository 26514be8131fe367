#pragma once
// The multi-replace dialogs: "Multi-Replace Tool" edits the groups and
// their items as a tree (on a copy), "Multi-Replace Preview " shows what a
// group makes of a sample text, and "Multi-Replace Select" picks a group
// that can run now by category.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zn {

class TCustomSyntaxMemo;
class TSpinSyntaxEdit;
class TSyntaxMemo;
class TznMultiReplace;
class TznReplaceGroup;
class TznReplaceItem;
class TznReplaceItems;

class TMultiReplaceDlg : public QDialog
{
  Q_OBJECT

public:
  explicit TMultiReplaceDlg(TznMultiReplace& target, QWidget* parent = nullptr);

  QTreeWidget* Tree() const { return FTree; }
  // The group and item of the selected node (the item null on a group).
  TznReplaceGroup* CurrentGroup() const;
  TznReplaceItem* CurrentItem() const;
  void SelectNode(const QObject* node);
  QWidget* Field(const QString& caption) const;

  void NewGroup();
  // A new item in the current group, or a sub-item of the current item.
  void NewItem(bool sub);
  void DeleteNode();
  void MoveNode(int delta);
  void ShowPreview();

  // The file dialogs, replaceable for tests: true with a chosen name.
  std::function<bool(QString& FileName)> LoadFile;
  std::function<bool(QString& FileName)> SaveFile;

private:
  void BuildPages();
  void Rebuild(const QObject* select);
  void AddItemNodes(QTreeWidgetItem* parent, TznReplaceItems& items);
  void ShowNode();
  void TreeReshaped();
  void StoreGroup();
  void StoreItem();
  TznReplaceItems* OwningItems(TznReplaceItem* item) const;

  TznMultiReplace& FTarget;
  QTreeWidget* FTree;
  QStackedWidget* FPages;
  bool FFilling = false;
  // group page
  QLineEdit* FDisplayName;
  QLineEdit* FCategory;
  QLineEdit* FShortCut;
  TSpinSyntaxEdit* FGroupIndex;
  QPlainTextEdit* FNotes;
  QLineEdit* FCheckStart;
  QComboBox* FTargetBox;
  // item page
  QLineEdit* FFindText;
  QLineEdit* FReplaceText;
  TSpinSyntaxEdit* FPassNumber;
  QCheckBox* FFlagBoxes[6];
};

class TMultiReplacePreview : public QDialog
{
  Q_OBJECT

public:
  TMultiReplacePreview(const TznReplaceGroup& group, QWidget* parent = nullptr);
  TSyntaxMemo* Source() const { return FSource; }
  TSyntaxMemo* Result() const { return FResult; }
  void Transform();

private:
  const TznReplaceGroup& FGroup;
  TSyntaxMemo* FSource;
  TSyntaxMemo* FResult;
};

class TMultiReplaceSelectDlg : public QDialog
{
  Q_OBJECT

public:
  TMultiReplaceSelectDlg(TznMultiReplace& source, TCustomSyntaxMemo* memo, QWidget* parent = nullptr);
  QListWidget* Categories() const { return FCategories; }
  QListWidget* Groups() const { return FGroups; }
  QLabel* Notes() const { return FNotes; }
  // The group chosen when the dialog closed with Execute, else null.
  TznReplaceGroup* Chosen() const { return FChosen; }

private:
  void FillGroups();
  void ShowNotes();

  TznMultiReplace& FSource;
  TCustomSyntaxMemo* FMemo;
  std::vector<TznReplaceGroup*> FRunnable;
  std::vector<TznReplaceGroup*> FShown;
  QListWidget* FCategories;
  QListWidget* FGroups;
  QLabel* FNotes;
  TznReplaceGroup* FChosen = nullptr;
};

void InstallMultiReplaceDialogs();

} // namespace zn
