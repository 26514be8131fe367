#pragma once
// The main window's syntax tree panel beside the documents, its menu
// entries (View: show the tree, sort it; the tree's own popup menu), its
// load progress in the status bar, the tree images, and the "User ranges"
// toolbar with the user-styles combo box.
#include <QObject>
#include <QIcon>
#include <QList>

class QAction;
class QProgressBar;
class QSplitter;
class QWidget;

namespace zn {

class TCustomSyntaxMemo;
class TSyntAnalyzer;
class TSyntEditMain;
class TSyntaxTreeView;
class TUserStylesCombo;
class TznToolBar;

class TznFindInTreeDialog;

class TMainTree : public QObject
{
  Q_OBJECT

public:
  // The width the panel opens with when nothing was stored.
  static constexpr int kDefaultWidth = 200;

  // documents: the widget that holds the documents; the panel puts the
  // tree left of it.
  TMainTree(TSyntEditMain& main, QWidget* documents);

  // The splitter with the tree and the documents: the window's centre.
  QSplitter* Panel() const { return FSplitter; }
  TSyntaxTreeView* Tree() const { return FTree; }
  TUserStylesCombo* StylesCombo() const { return FCombo; }
  TznFindInTreeDialog* Finder() const { return FFinder; }
  bool TreeShown() const;
  void SetTreeShown(bool shown);

  // The active editor changes from previous to editor; sameFrame: both
  // show the same document.
  void ActiveEditorChanged(TCustomSyntaxMemo* editor, TCustomSyntaxMemo* previous, bool sameFrame);
  // Reads the image strip "znTreeImg.bmp" of the program folder; a missing
  // or unreadable file leaves the tree without images.
  void LoadTreeImages(const QString& programFolder);
  // The tree shows images only for a lexer that gives its rules some.
  void ChooseTreeImages(const TSyntAnalyzer* lexer);

private:
  void CreateMenus();
  void CreateToolBar();
  void ShowPopup(const QPoint& pos);
  void UpdateTreeEditor();

  TSyntEditMain& FMain;
  QSplitter* FSplitter;
  TSyntaxTreeView* FTree;
  QProgressBar* FProgress;
  TUserStylesCombo* FCombo = nullptr;
  // Searches the node texts of the tree (its popup and the Search menu).
  TznFindInTreeDialog* FFinder = nullptr;
  QAction* FShowAction = nullptr;
  QAction* FSortAction = nullptr;
  QList<QIcon> FImages;
  int FLastWidth = kDefaultWidth;
};

} // namespace zn
