// The main window's macro recorder, auto-replace and multi-replace:
// created with the other services, handed to the active editor, reached
// from the Macros and Tools menus, their files read from and written to
// the folder beside the program.
#include "dialogs/znActions.h"
#include "dialogs/znAutoReplaceDlg.h"
#include "dialogs/znMacroEditDlg.h"
#include "dialogs/znMultReplDlg.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "input/znKeyMap.h"
#include "input/znMacroRec.h"
#include "search/znAutoReplace.h"
#include "search/znMultRepl.h"
#include "main.h"
#include "znToolBar.h"
#include "platform/znErrors.h"
#include <QAction>
#include <algorithm>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <vector>

namespace zn {

namespace {

// A red dot: the platform styles have no picture for recording.
QIcon RecordIcon()
{
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 20, 20), 1.2));
  p.setBrush(QColor(220, 40, 40));
  p.drawEllipse(QPointF(11, 11), 6.5, 6.5);
  return QIcon(pixmap);
}

// Runs one load or save; an error is shown and the sequence goes on.
template <class F> void ReportingErrors(F step)
{
  try {
    step();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

// The keys of the macro commands, added to the window's key mapping
// unless a command has keys already.
struct TMacroKey
{
  int Command;
  TShortCut Key;
};
constexpr TMacroKey kMacroKeys[] = {
  {smMacroRecStart, TShortCut(scShift | scCtrl | 'R')},
  {smMacroRecStop, TShortCut(scShift | scCtrl | 'S')},
  {smMacroRecCancel, TShortCut(scShift | scCtrl | 'Q')},
  {smMacroPlay, TShortCut(scShift | scCtrl | 'P')},
};

void AddMacroKeys(TSyntKeyMapping& mapping)
{
  for (const TMacroKey& k : kMacroKeys)
    if (TznCommandItem* item = mapping.ItemByCommand(k.Command); item && item->KeyStrokes()->Count() == 0)
      item->KeyStrokes()->Add()->KeyDefs()->Add(k.Key);
}

} // namespace

void TSyntEditMain::CreateMacroServices()
{
  InstallMacroEditDialog();
  InstallAutoReplaceDialog();
  InstallMultiReplaceDialogs();
  FMacroRecorder = new TznMacroRecorder(nullptr);
  FMacroRecorder->setParent(this);
  FMacroRecorder->setObjectName(QStringLiteral("znMacroRecorder1"));
  FMacroRecorder->OnChange = [this](TznMacroRecorder* recorder) {
    const QString recording = QStringLiteral("Recording");
    // The panel is made wide enough for the word the first time.
    const int width = FPanels[3]->fontMetrics().horizontalAdvance(recording) + 8;
    if (FPanels[3]->width() < width)
      FPanels[3]->setFixedWidth(width);
    FPanels[3]->setText(recorder->IsRecording() ? recording : QString());
    UpdateMacroActions();
  };
  AddMacroKeys(*FKeyMapping);

  FAutoReplace = new TSyntAutoReplace(nullptr);
  FAutoReplace->setParent(this);
  FAutoReplace->setObjectName(QStringLiteral("SyntAutoReplace1"));
  FAutoReplace->SetSeparator(u'\t');
  FAutoReplace->SetActivateExpression(QStringLiteral("[\\s\\(\\;]"));
  FAutoReplace->SetItems({QStringLiteral("ad\tadd"), QStringLiteral("thsi\tthis"), QStringLiteral("gte\tget")});
  FAutoReplace->OnCheckChar = [](TSyntAutoReplace*, QChar c, bool& word) {
    word = word || c == u'(' || c == u')' || c == u'=';
  };

  FMultiReplace = new TznMultiReplace(nullptr);
  FMultiReplace->setParent(this);
  FMultiReplace->setObjectName(QStringLiteral("znMultiReplace1"));
}

void TSyntEditMain::CreateMacroMenus()
{
  QMenu* macros = menuBar()->addMenu(QStringLiteral("&Macros"));
  macros->setObjectName(QStringLiteral("MacrosMenu"));
  struct TItem
  {
    const char* Caption;
    int Command;
  };
  for (const TItem& item : {TItem{"Record", smMacroRecStart}, TItem{"Stop", smMacroRecStop},
                            TItem{"Cancel", smMacroRecCancel}, TItem{"Play", smMacroPlay}}) {
    const TznCommandItem* command = FKeyMapping->ItemByCommand(item.Command);
    const TShortCut key = command ? command->PrimaryShortCut() : 0;
    AddEditorCommand(macros, nullptr, QLatin1String(item.Caption), item.Command,
                     key ? QKeySequence(ShortCutToText(key)) : QKeySequence());
  }
  macros->addSeparator();
  QAction* customize = AddAction("actMacrosCustomize", QStringLiteral("Customize..."), [this] {
    ReportingErrors([this] { FMacroRecorder->Customize(); });
  });
  macros->addAction(customize);
  connect(macros, &QMenu::aboutToShow, this, &TSyntEditMain::UpdateMacroActions);

  QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->setObjectName(QStringLiteral("ToolsMenu"));
  tools->addAction(AddCompanionAction(new TznCustomizeAutoReplace(this), "actAutoReplaceItems",
                                      QStringLiteral("Auto Replace Items..."), FAutoReplace));
  AddEditorCommand(tools, nullptr, QStringLiteral("Auto correct current word"), smAutoCorrectWord, {});
  AddEditorCommand(tools, nullptr, QStringLiteral("Auto correct all words"), smAutoCorrectAll, {});
  tools->addSeparator();
  tools->addAction(AddAction("actMultiReplaceTool", QStringLiteral("Multi-Replace Tool"), [this] {
    ReportingErrors([this] {
      if (FMultiReplace->Customize())
        RebuildMultiReplaceMenu();
    });
  }));
  tools->addAction(AddCompanionAction(new TznMultiReplaceSelectExecuteAction(this), "actMultiReplaceSelect",
                                      QStringLiteral("Multi-Replace..."), FMultiReplace));
  FMultiReplaceMenu = tools->addMenu(QStringLiteral("Multi-Replace Groups"));
  FMultiReplaceMenu->setObjectName(QStringLiteral("MultiReplaceMenu"));
  FMultiReplaceMenu->menuAction()->setVisible(false);
  connect(tools, &QMenu::aboutToShow, this, [this] {
    UpdateMacroActions();
    UpdateMultiReplaceMenu();
  });
}

// One submenu per category (in the order first met), one item per group;
// groups without a category are not listed.
void TSyntEditMain::RebuildMultiReplaceMenu()
{
  FMultiReplaceMenu->clear();
  std::vector<std::pair<QString, QMenu*>> categories;
  TznReplaceGroups* groups = FMultiReplace->Items();
  for (int i = 0; i < groups->Count(); ++i) {
    const TznReplaceGroup* group = groups->Items(i);
    if (group->Category().isEmpty())
      continue;
    auto it = std::find_if(categories.begin(), categories.end(),
                           [&](const auto& c) { return c.first == group->Category(); });
    if (it == categories.end()) {
      QString caption = group->Category();
      categories.emplace_back(group->Category(), FMultiReplaceMenu->addMenu(caption.replace(u'&', QStringLiteral("&&"))));
      it = categories.end() - 1;
    }
    QString caption = group->DisplayName();
    QAction* item = it->second->addAction(caption.replace(u'&', QStringLiteral("&&")));
    item->setData(i);
    connect(item, &QAction::triggered, this, [this, i] {
      if (i < FMultiReplace->Items()->Count())
        ReportingErrors([&] { FMultiReplace->Items()->Items(i)->Execute(FActiveEditor); });
    });
  }
  FMultiReplaceMenu->menuAction()->setVisible(!categories.empty());
}

void TSyntEditMain::UpdateMultiReplaceMenu()
{
  for (QMenu* category : FMultiReplaceMenu->findChildren<QMenu*>())
    for (QAction* item : category->actions()) {
      const int index = item->data().toInt();
      item->setEnabled(index < FMultiReplace->Items()->Count() &&
                       FMultiReplace->Items()->Items(index)->CanExecute(FActiveEditor));
    }
}

// Play | Record, Stop, Cancel: the Macros menu's own actions.
void TSyntEditMain::CreateMacroToolBar()
{
  auto* bar = new TznToolBar(QStringLiteral("Macros"), this);
  bar->setObjectName(QStringLiteral("ToolBar5"));
  addToolBar(bar);
  auto* macros = findChild<QMenu*>(QStringLiteral("MacrosMenu"));
  const struct
  {
    int Command;
    QStyle::StandardPixmap Icon;
  } buttons[] = {{smMacroPlay, QStyle::SP_MediaPlay},
                 {0, QStyle::SP_CustomBase},
                 {smMacroRecStart, QStyle::SP_CustomBase},
                 {smMacroRecStop, QStyle::SP_MediaStop},
                 {smMacroRecCancel, QStyle::SP_DialogCancelButton}};
  for (const auto& b : buttons) {
    if (!b.Command) {
      bar->addSeparator();
      continue;
    }
    for (QAction* action : macros->actions())
      if (action->data().toInt() == b.Command) {
        action->setIcon(b.Icon == QStyle::SP_CustomBase ? RecordIcon() : style()->standardIcon(b.Icon));
        bar->addAction(action);
      }
  }
  UpdateMacroActions();
}

// The toolbar shows the macro commands' state between menu openings too.
void TSyntEditMain::UpdateMacroActions()
{
  EditorActions()->UpdateActions();
}

void TSyntEditMain::LoadMacroFiles()
{
  const QString macros = FFiles.Settings(QStringLiteral(".mcs"));
  if (QFileInfo(macros).isFile())
    ReportingErrors([&] { FMacroRecorder->LoadFromFile(macros); });
  // The file's lines take the place of the built-in items.
  const QString items = FFiles.Settings(QStringLiteral(".ari"));
  if (QFileInfo(items).isFile())
    ReportingErrors([&] { FAutoReplace->LoadFromFile(items); });
  // The user's groups, else the ones shipped beside the program; errors
  // while reading are shown by the loader itself.
  const QString name = QFileInfo(FFiles.Settings(QStringLiteral(".mrt"))).fileName();
  const QString groups = FFiles.Shipped(name);
  if (QFileInfo(groups).isFile()) {
    FMultiReplace->LoadFromFile(groups);
    RebuildMultiReplaceMenu();
  }
}

void TSyntEditMain::SaveMacroFiles()
{
  // The safe writer keeps the old file when a save fails; the error says so.
  ReportingErrors([&] { FAutoReplace->SaveToFile(FFiles.Settings(QStringLiteral(".ari"))); });
  ReportingErrors([&] { FMacroRecorder->SaveToFile(FFiles.Settings(QStringLiteral(".mcs"))); });
  ReportingErrors([&] { FMultiReplace->SaveToFile(FFiles.Settings(QStringLiteral(".mrt"))); });
}

void TSyntEditMain::HandMacroServicesTo(TCustomSyntaxMemo* editor)
{
  FAutoReplace->SetSyntMemo(editor);
  FMacroRecorder->SetSyntMemo(editor);
  FMultiReplace->SetSyntMemo(editor);
  UpdateMacroActions();
}

} // namespace zn
