// The main window's macro recorder and auto-replace: created with the
// other services, handed to the active editor, reached from the Macros and
// Tools menus, their files read from and written to the folder beside the
// program.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "input/znKeyMap.h"
#include "input/znMacroRec.h"
#include "search/znAutoReplace.h"
#include "main.h"
#include "platform/znErrors.h"
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace zn {

namespace {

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
  FMacroRecorder = new TznMacroRecorder(nullptr);
  FMacroRecorder->setParent(this);
  FMacroRecorder->setObjectName(QStringLiteral("znMacroRecorder1"));
  FMacroRecorder->OnChange = [this](TznMacroRecorder* recorder) {
    FPanels[3]->setText(recorder->IsRecording() ? QStringLiteral("Recording") : QString());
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
  connect(macros, &QMenu::aboutToShow, this, [this, macros] { UpdateCommandItems(macros); });

  QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->setObjectName(QStringLiteral("ToolsMenu"));
  tools->addAction(AddAction("actAutoReplaceItems", QStringLiteral("Auto Replace Items..."), [this] {
    ReportingErrors([this] { FAutoReplace->Customize(); });
  }));
  AddEditorCommand(tools, nullptr, QStringLiteral("Auto correct current word"), smAutoCorrectWord, {});
  AddEditorCommand(tools, nullptr, QStringLiteral("Auto correct all words"), smAutoCorrectAll, {});
  connect(tools, &QMenu::aboutToShow, this, [this, tools] { UpdateCommandItems(tools); });
}

void TSyntEditMain::UpdateCommandItems(QMenu* menu)
{
  for (QAction* action : menu->actions())
    if (action->data().isValid())
      action->setEnabled(FActiveEditor && FActiveEditor->IsCommandEnabled(action->data().toInt(), nullptr));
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
}

void TSyntEditMain::SaveMacroFiles()
{
  // The safe writer keeps the old file when a save fails; the error says so.
  ReportingErrors([&] { FAutoReplace->SaveToFile(FFiles.Settings(QStringLiteral(".ari"))); });
  ReportingErrors([&] { FMacroRecorder->SaveToFile(FFiles.Settings(QStringLiteral(".mcs"))); });
}

void TSyntEditMain::HandMacroServicesTo(TCustomSyntaxMemo* editor)
{
  FAutoReplace->SetSyntMemo(editor);
  FMacroRecorder->SetSyntMemo(editor);
}

} // namespace zn
