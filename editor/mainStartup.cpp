// Start-up and shut-down of the main window: the settings files, the
// command line, the close query.
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "mainTree.h"
#include "platform/znErrors.h"
#include "services/znPropManager.h"
#include "services/znSingleInst.h"
#include "syntax/znSyntManager.h"
#include "znRecovery.h"
#include "znToolBar.h"
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zn {

namespace {

const QString kLexLib = QStringLiteral("LexLib.LXL");

// Milliseconds since this process was started, from the kernel's record
// of the start (in clock ticks, so to about 10 ms).
double MillisecondsSinceProcessStart()
{
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which ends at the last ')'; the start
  // time is field 22, the 20th after it.
  const size_t close = text.rfind(')');
  if (close == std::string::npos)
    return -1;
  unsigned long long startTicks = 0;
  size_t pos = close + 2;
  for (int field = 3; field <= 22 && pos < text.size(); ++field) {
    const size_t end = text.find(' ', pos);
    if (field == 22)
      startTicks = std::stoull(text.substr(pos, end - pos));
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
  return nowMs - double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Runs one step; an error is shown and the sequence goes on.
template <class F> void ShowingErrors(F step)
{
  try {
    step();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

} // namespace

bool TSyntEditMain::StartSingleInstance(const QStringList& params)
{
  QStringList carried = params;
  // The running instance has a working folder of its own.
  if (!carried.isEmpty() && !carried.first().isEmpty())
    carried.first() = QFileInfo(carried.first()).absoluteFilePath();
  FParams = carried;
  return FSingleInstance->Start(carried);
}

void TSyntEditMain::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  StartUp();
}

void TSyntEditMain::StartUp()
{
  if (FStarted)
    return;
  FStarted = true;
  setAcceptDrops(true);
  setWindowTitle(QStringLiteral("Zenobar syntax (unicode) editor"));
  LoadSettings();
  LoadLexerLibrary();
  const QString styles = FFiles.Settings(QStringLiteral(".zns"));
  if (QFileInfo::exists(styles))
    ShowingErrors([&] {
      FStylesFile.Load(styles, [&] { FSyntStyles->LoadFromFile(styles); }, TLoadedFile::StreamOf(FSyntStyles),
                       TLoadedFile::PartialOf(FSyntStyles));
    });
  FTreePanel->LoadTreeImages(FFiles.ProgramFolder());
  LoadMacroFiles();
  LoadDictionary();
  ApplyCommandLine();
  const bool recovered = RestoreRecovered();
  if (FParams.isEmpty() || FParams.first().isEmpty()) {
    if (!recovered)
      NewDocument();
  } else {
    ShowingErrors([&] { OpenFile(FParams.first(), 0); });
  }
  if (DocumentCount() == 0 && !FMDIView)
    NewDocument();
  RebuildReopenMenu();
  // The window asks for the keyboard itself: without a window manager (a
  // bare X server) nothing else activates it, no editor gets the focus and
  // no caret shows.
  activateWindow();
  if (FReportStartupTime)
    if (TEditorFrame* frame = ActiveFrame()) {
      FFirstPaintWatch = frame->EditorMaster()->viewport();
      FFirstPaintWatch->installEventFilter(this);
    }
}

void TSyntEditMain::LoadSettings()
{
  // The managers read what they can: a missing, truncated or broken file
  // leaves the values it does not hold at their defaults.
  FPropsManager1->LoadProps();
  FPropsManager2->LoadProps();
  ArrangeToolBars();
}

void TSyntEditMain::ArrangeToolBars()
{
  std::vector<TznToolBar*> bars;
  for (TznToolBar* bar : findChildren<TznToolBar*>(Qt::FindDirectChildrenOnly))
    if (toolBarArea(bar) == Qt::TopToolBarArea && !bar->isFloating())
      bars.push_back(bar);
  if (std::none_of(bars.begin(), bars.end(), [](const TznToolBar* bar) { return bar->PlaceWanted(); }))
    return;
  // Toolbars that were not given a place keep the one they have.
  if (layout())
    layout()->activate();
  struct TPlace
  {
    int Top, Left;
    TznToolBar* Bar;
    bool Shown;
  };
  std::vector<TPlace> places;
  for (TznToolBar* bar : bars)
    places.push_back({bar->Top(), bar->Left(), bar, !bar->isHidden()});
  std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  for (const TPlace& p : places)
    removeToolBar(p.Bar);
  int rowTop = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    const TPlace& p = places[i];
    // Toolbars less than half a bar's height apart share a row.
    if (i == 0 || p.Top - rowTop >= std::max(1, p.Bar->sizeHint().height() / 2)) {
      if (i > 0)
        addToolBarBreak(Qt::TopToolBarArea);
      rowTop = p.Top;
    }
    addToolBar(Qt::TopToolBarArea, p.Bar);
    p.Bar->setVisible(p.Shown);
    p.Bar->ForgetWantedPlace();
  }
}

void TSyntEditMain::LoadLexerLibrary()
{
  const QString library = FFiles.Shipped(kLexLib);
  if (QFileInfo::exists(library))
    ShowingErrors([&] {
      FLibraryFile.Load(library, [&] { FSyntaxManager->LoadFromFile(library); }, TLoadedFile::StreamOf(FSyntaxManager),
                        TLoadedFile::PartialOf(FSyntaxManager));
    });
  // Loading is no change the user made.
  FSyntaxManager->SetModified(false);
}

void TSyntEditMain::ApplyCommandLine()
{
  if (FParams.size() >= 2 && FParams[1].compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) {
    FReadOnlyMode = true;
    Action(QStringLiteral("FileExitAction"))->setShortcut(QKeySequence(Qt::Key_Escape));
  }
}

void TSyntEditMain::closeEvent(QCloseEvent* event)
{
  if (FShutDown || !CloseQuery()) {
    event->setAccepted(FShutDown);
    return;
  }
  ShutDown();
  event->accept();
}

bool TSyntEditMain::CloseQuery()
{
  // With hot exit the documents are kept as they are, modified or not.
  int remaining = FHotExit ? 0 : ModifiedCount();
  int answer = mrYes;
  for (int i = 0; remaining > 0 && i < DocumentCount(); ++i)
    if (!SettleDocument(Documents(i), answer, remaining))
      return false;
  if (FSyntaxManager->Modified()) {
    const int save = MessageDlg(QStringLiteral("Save changes to LexLib.lxl?"), mtConfirmation, mbYes | mbNo | mbCancel,
                                QStringLiteral("Confirmation"));
    if (save == mrCancel)
      return false;
    if (save == mrYes) {
      try {
        FFiles.EnsureSettingsFolder();
        if (FLibraryFile.PrepareSave(FFiles.ShippedTarget(kLexLib), TLoadedFile::StreamOf(FSyntaxManager)))
          FSyntaxManager->SaveToFile(FFiles.ShippedTarget(kLexLib));
      } catch (const std::exception& e) {
        ShowException(e);
        return false;
      }
    }
  }
  return true;
}

void TSyntEditMain::ShutDown()
{
  FShutDown = true;
  if (FHotExit)
    ShowingErrors([&] { FRecovery->KeepForHotExit(DocumentsInOrder()); });
  SetActiveEditor(nullptr);
  FFiles.EnsureSettingsFolder();
  // Each file is written on its own: one that fails is reported and the
  // others are still saved.
  ShowingErrors([&] { FPropsManager1->SaveProps(); });
  ShowingErrors([&] { FPropsManager2->SaveProps(); });
  ShowingErrors([&] {
    const QString styles = FFiles.Settings(QStringLiteral(".zns"));
    if (FStylesFile.PrepareSave(styles, TLoadedFile::StreamOf(FSyntStyles)))
      FSyntStyles->SaveToFile(styles);
  });
  SaveMacroFiles();
  SaveDictionary();
  FRecovery->Finish();
}

void TSyntEditMain::changeEvent(QEvent* event)
{
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && FActiveEditor && !FActiveEditor->hasFocus())
    FActiveEditor->setFocus();
}

bool TSyntEditMain::eventFilter(QObject* watched, QEvent* event)
{
  if (FPageControl && watched == FPageControl->tabBar() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      const int index = FPageControl->tabBar()->tabAt(mouse->position().toPoint());
      if (index >= 0)
        FPageControl->setCurrentIndex(index);
    }
  }
  if (FReadOnlyMode && event->type() == QEvent::ShortcutOverride && qobject_cast<TCustomSyntaxMemo*>(watched)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      // Left unaccepted, the key goes to the window's shortcuts.
      event->ignore();
      return true;
    }
  }
  if (watched == FFirstPaintWatch && event->type() == QEvent::Paint) {
    FFirstPaintWatch = nullptr;
    watched->removeEventFilter(this);
    // Reported once the paint has been delivered.
    QTimer::singleShot(0, this, &TSyntEditMain::ReportStartupTime);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TSyntEditMain::ReportStartupTime()
{
  FReportStartupTime = false;
  std::printf("%.0f\n", MillisecondsSinceProcessStart());
  std::fflush(stdout);
  QCoreApplication::exit(0);
}

} // namespace zn
