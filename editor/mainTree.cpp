/*
 * Places a syntax tree left of the documents in a splitter and binds it to the active editor while
 * its pane has width. Visibility is not kept in a flag: menu entry, popup and splitter drag all
 * change the pane's width, and UpdateTreeEditor then attaches or detaches the editor. A change of
 * active editor arrives through ActiveEditorChanged, which also picks the tree images for the new
 * lexer. Those images must have been loaded by LoadTreeImages before they can be chosen.
 */
#include "mainTree.h"
#include "search/znSyntDlg.h"
#include "main.h"
#include "editor/znSyntMemo.h"
#include "editor/znStylesCombo.h"
#include "editor/znSyntTree.h"
#include "syntax/znSyntAnal.h"
#include "znToolBar.h"
#include <QAction>
#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>

namespace zn {

namespace {

constexpr int kTreeImageWidth = 16;

// A strip of square-ish images side by side; the top-left pixel's colour
// is transparent in all of them.
QList<QIcon> SplitImageStrip(const QImage& strip)
{
  QList<QIcon> icons;
  // A null strip or one narrower than a single image gives an empty list, which ChooseTreeImages
  // treats as having no images.
  if (strip.isNull() || strip.width() < kTreeImageWidth)
    return icons;
  QImage image = strip.convertToFormat(QImage::Format_ARGB32);
  // Copied before the loop, because the loop's first step already clears pixel (0, 0).
  const QRgb transparent = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == transparent)
        image.setPixel(x, y, qRgba(0, 0, 0, 0));
  // A remainder narrower than one image is dropped: a strip 40 wide gives images at 0 and 16,
  // while 32 + 16 exceeds 40.
  for (int x = 0; x + kTreeImageWidth <= image.width(); x += kTreeImageWidth)
    icons << QIcon(QPixmap::fromImage(image.copy(x, 0, kTreeImageWidth, image.height())));
  return icons;
}

// One rule with an item or group image is enough; -1 means the rule has none. A null lexer counts
// as having no images.
bool LexerHasTreeImages(const TSyntAnalyzer* lexer)
{
  if (!lexer)
    return false;
  const TBlockRuleCollection* rules = lexer->BlockRules();
  for (int i = 0; i < rules->Count(); ++i)
    if (rules->Items(i)->TreeItemImage() != -1 || rules->Items(i)->TreeGroupImage() != -1)
      return true;
  return false;
}

} // namespace

// The initialisers run in the order the members are declared, so FSplitter must stay declared
// before FTree, which takes it as parent.
TMainTree::TMainTree(TSyntEditMain& main, QWidget* documents)
  : QObject(&main), FMain(main), FSplitter(new QSplitter(Qt::Horizontal, &main)),
    FTree(new TSyntaxTreeView(FSplitter)), FProgress(new QProgressBar(main.statusBar()))
{
  setObjectName(QStringLiteral("TreePanel"));
  FSplitter->setObjectName(QStringLiteral("TreeSplitter"));
  FTree->setObjectName(QStringLiteral("SyntaxTreeView1"));
  FTree->SetAutoSynchronize(false);
  FTree->setDragEnabled(true);
  // Made without a parent, then given to this object, which deletes it along with itself.
  FFinder = new TznFindInTreeDialog(nullptr);
  FFinder->setParent(this);
  FFinder->setObjectName(QStringLiteral("znFindInTreeDialog1"));
  FFinder->SetControl(FTree);
  // The order of these two calls makes the tree index 0 and the documents index 1, which the
  // stretch and collapse settings below rely on.
  FSplitter->addWidget(FTree);
  FSplitter->addWidget(documents);
  // With stretch 0 against 1, resizing the window changes the documents' width and leaves the
  // tree's alone.
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  // Dragging the tree to width zero is a way of hiding it, so it must be collapsible; the
  // documents must not be.
  FSplitter->setCollapsible(0, true);
  FSplitter->setCollapsible(1, false);
  // A window 1000 wide gives 200 and 800; one narrower than 200 would give a negative size without
  // the lower limit of 1.
  FSplitter->setSizes({kDefaultWidth, std::max(1, main.width() - kDefaultWidth)});
  connect(FSplitter, &QSplitter::splitterMoved, this, [this] { UpdateTreeEditor(); });

  FProgress->setObjectName(QStringLiteral("TreeProgress"));
  FProgress->setMaximumWidth(150);
  FProgress->setTextVisible(false);
  FProgress->hide();
  main.statusBar()->addPermanentWidget(FProgress);
  // A load starts with current 0, which sets the range and shows the bar, and ends when current
  // reaches total. The maximum is at least 1 because Qt shows a range of 0 to 0 as a busy
  // indicator. An empty load shows and hides the bar in the same call.
  FTree->OnLoadProgress = [this](TCustomSyntaxTreeView*, int current, int total) {
    if (current == 0) {
      FProgress->setMaximum(std::max(1, total));
      FProgress->show();
    }
    FProgress->setValue(current);
    if (current >= total)
      FProgress->hide();
  };

  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTree, &QWidget::customContextMenuRequested, this, &TMainTree::ShowPopup);
  CreateMenus();
  CreateToolBar();
}

void TMainTree::CreateMenus()
{
  QMenuBar* bar = FMain.menuBar();
  auto* view = FMain.findChild<QMenu*>(QStringLiteral("ViewMenu"));
  if (!view) {
    view = new QMenu(QStringLiteral("&View"), bar);
    view->setObjectName(QStringLiteral("ViewMenu"));
    // Before the Window and Help menus.
    QAction* before = nullptr;
    for (QAction* a : bar->actions())
      if (a->text() == QLatin1String("&Window") || a->text() == QLatin1String("&Help")) {
        before = a;
        break;
      }
    // If neither menu was found, before is still null and insertMenu appends View at the end.
    bar->insertMenu(before, view);
  }
  FShowAction = new QAction(QStringLiteral("Syntax tree"), &FMain);
  FShowAction->setObjectName(QStringLiteral("actSyntaxTree"));
  FShowAction->setCheckable(true);
  FShowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
  // Works from the pane's real state, not the action's check mark, which can be stale after a
  // splitter drag.
  connect(FShowAction, &QAction::triggered, this, [this] { SetTreeShown(!TreeShown()); });
  FSortAction = new QAction(QStringLiteral("Sorted tree"), &FMain);
  FSortAction->setObjectName(QStringLiteral("actSortedTree"));
  FSortAction->setCheckable(true);
  connect(FSortAction, &QAction::triggered, this,
          [this] { FTree->SetSortType(FTree->SortType() == stText ? stNone : stText); });
  view->addAction(FShowAction);
  view->addAction(FSortAction);
  // The tree finder in the Search menu, behind the editor's searches.
  if (auto* search = FMain.findChild<QMenu*>(QStringLiteral("SearchMenu"))) {
    // The entry is added only if SearchMenu exists when this object is built. It opens a hidden
    // tree first, since a hidden one has no editor attached and so nothing to search.
    search->addSeparator();
    QAction* find = search->addAction(QStringLiteral("Find in &Tree ..."), this, [this] {
      if (!TreeShown())
        SetTreeShown(true);
      FFinder->Execute();
    });
    find->setObjectName(QStringLiteral("actFindInTree"));
  }
  // A splitter drag changes the width without touching the action, so the check marks are
  // refreshed each time the menu opens.
  connect(view, &QMenu::aboutToShow, this, [this] {
    FShowAction->setChecked(TreeShown());
    FSortAction->setChecked(FTree->SortType() == stText);
  });
  FMain.addAction(FShowAction);
}

// CreateToolBarCommands finds this bar by its name ToolBar3 and inserts its buttons before the
// bar's first action, so the combo box must be the first thing added here.
void TMainTree::CreateToolBar()
{
  auto* ranges = new TznToolBar(QStringLiteral("User ranges"), &FMain);
  ranges->setObjectName(QStringLiteral("ToolBar3"));
  FMain.addToolBar(ranges);
  FCombo = new TUserStylesCombo(ranges);
  FCombo->setObjectName(QStringLiteral("UserStylesCombo1"));
  FCombo->SetOptions(uscoIncludeLexer | uscoIncludeUser | uscoAutoWidth | uscoStyledItems);
  FCombo->setToolTip(QStringLiteral("User range style"));
  ranges->addWidget(FCombo);
}

void TMainTree::ShowPopup(const QPoint& pos)
{
  QMenu popup(FTree);
  popup.addAction(QStringLiteral("Expand All"), FTree, &TCustomSyntaxTreeView::FullExpand);
  popup.addAction(QStringLiteral("Collapse All"), FTree, &TCustomSyntaxTreeView::FullCollapse);
  popup.addSeparator();
  popup.addAction(QStringLiteral("Search ..."), FFinder, &TznFindInTreeDialog::Execute);
  popup.addAction(QStringLiteral("Search Again"), this, [this] { FFinder->FindAgain(); });
  popup.addSeparator();
  popup.addAction(QStringLiteral("Hide"), this, [this] { SetTreeShown(false); });
  // The position is relative to the viewport, and exec returns only when the popup closes, so the
  // menu can live on the stack.
  popup.exec(FTree->viewport()->mapToGlobal(pos));
}

bool TMainTree::TreeShown() const { return FTree->Width() > 0; }

void TMainTree::SetTreeShown(bool shown)
{
  // Also protects FLastWidth: hiding an already hidden pane would overwrite it with the minimum.
  if (shown == TreeShown())
    return;
  // The width is remembered for reopening, but at least 100: a pane of 260 comes back at 260, one
  // of 30 at 100.
  if (!shown)
    FLastWidth = std::max(kDefaultWidth / 2, FTree->Width());
  FTree->SetWidth(shown ? FLastWidth : 0);
  FShowAction->setChecked(shown);
  // Must follow SetWidth, because UpdateTreeEditor reads the new width to decide whether to attach
  // the editor.
  UpdateTreeEditor();
}

// The tree works only while it can be seen: a hidden panel lets go of
// its editor, so no rebuild runs for nobody.
void TMainTree::UpdateTreeEditor() { FTree->SetSyntaxMemo(TreeShown() ? FMain.ActiveEditor() : nullptr); }

// Without automatic synchronising, the tree stays on the previous editor when both show the same
// document. A null editor is passed on and detaches the tree. The images are chosen even while the
// tree is hidden, so they fit when it opens.
void TMainTree::ActiveEditorChanged(TCustomSyntaxMemo* editor, TCustomSyntaxMemo* previous, bool sameFrame)
{
  FCombo->SetEditor(editor);
  if (!TreeShown())
    FTree->SetSyntaxMemo(nullptr);
  else if (FTree->AutoSynchronize() || !editor || !previous || !sameFrame)
    FTree->SetSyntaxMemo(editor);
  ChooseTreeImages(editor ? editor->SyntaxAnalyzer() : nullptr);
}

// Only fills FImages; the tree shows the images after the next ChooseTreeImages.
void TMainTree::LoadTreeImages(const QString& programFolder)
{
  const QString file = QDir(programFolder).filePath(QStringLiteral("znTreeImg.bmp"));
  if (QFileInfo::exists(file))
    FImages = SplitImageStrip(QImage(file));
}

void TMainTree::ChooseTreeImages(const TSyntAnalyzer* lexer)
{
  FTree->SetImages(!FImages.isEmpty() && LexerHasTreeImages(lexer) ? FImages : QList<QIcon>());
}

} // namespace zn
