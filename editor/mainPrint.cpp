// Printing in the program: the printer component the main window owns
// (handed to the active editor, titled after its document), the File menu
// commands Print, Print Preview and Page Setup, and the printer settings
// that the window settings store.
#include "EditFrm.h"
#include "main.h"
#include "dialogs/znActions.h"
#include "platform/znSafeFile.h"
#include "editor/znCmdConst.h"
#include "dialogs/znPageSetupDlg.h"
#include "editor/znSyntMemo.h"
#include "mainPrint.h"
#include "output/znComplRend.h"
#include "output/znPreviewFm.h"
#include "output/znPrint.h"
#include "platform/gui/znDialogs.h"
#include "platform/znErrors.h"
#include "services/znPropManager.h"
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace zn {

// Gives the main window one printer component that follows the active editor and sends its pages
// to a device or a PDF file. CreatePrintServices has to run before AddPrintCommands, which looks
// up the actions it makes. AttachPrinter then points the printer at an editor and titles it, and
// PrintWithDialog, also used by the preview's print handler, reads the page count and that title.
// The stored settings can be loaded into a printer without a main window, through the paths
// filtered from the window's own list.
QStringList PrinterSettingsPaths()
{
  QStringList paths;
  for (const QString& path : WindowSettingsSetup().Paths)
    if (path.startsWith(QLatin1String("znSyntPrinter1.")))
      paths << path;
  return paths;
}

void LoadStoredPrinterSettings(TznSyntPrinter& printer, const QString& iniFile)
{
  // The paths name the printer as a part of the window: an owner stands
  // in for the window around it.
  QObject owner;
  // Declared after owner, so it is destroyed first and leaves owner's child list; in the reverse
  // order owner would delete a stack object.
  QObject anchor(&owner);
  const QString oldName = printer.objectName();
  QObject* oldParent = printer.parent();
  printer.setObjectName(QStringLiteral("znSyntPrinter1"));
  printer.setParent(&owner);
  {
    TPropsManager manager;
    manager.setParent(&owner);
    manager.SetUseRegistry(false);
    manager.SetIniFileName(iniFile);
    manager.SetIniSection(WindowSettingsSetup().Section);
    manager.SetProperties(PrinterSettingsPaths());
    manager.SetTemplate(&anchor);
    manager.LoadProps();
    manager.setParent(nullptr);
  }
  // The printer must leave owner before the function returns, because a QObject deletes its
  // children when it is destroyed.
  printer.setParent(oldParent);
  printer.setObjectName(oldName);
}

namespace {

// Only exceptions derived from std::exception are shown and end here; others pass on to the
// caller.
template <class F> void ShowingErrors(F step)
{
  try {
    step();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

// The printer device: a real printer when one is installed.
QPrinter* CreateDevice(QObject* owner)
{
  // The null result later sends PrintWithDialog down its PDF branch.
  if (QPrinterInfo::availablePrinters().isEmpty())
    return nullptr;
  auto* device = new QPrinter(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  // QPrinter is not a QObject and cannot be a child of owner, so its deletion is tied to owner's
  // destroyed signal.
  QObject::connect(owner, &QObject::destroyed, [device] { delete device; });
  return device;
}

} // namespace

void PrintWithDialog(TznSyntPrinter& printer, QWidget* parent)
{
  printer.MarkChanged();
  const int count = printer.PageCount();
  if (count == 0)
    return;
  // The suggested name drops the title's folder and last extension: docs/notes.v2.txt offers
  // notes.v2.pdf. Cancelling leaves the name empty and nothing is printed.
  if (!printer.Printer()) {
    // No printer installed: the pages go to a PDF file.
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Print to file"),
                                                QFileInfo(printer.Title()).completeBaseName() + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF files (*.pdf)"));
    if (name.isEmpty())
      return;
    name = ResolveDecodedFileName(name);
    ShowingErrors([&] { printer.PrintToPdf(name); });
    return;
  }
  QPrintDialog dialog(printer.Printer(), parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  dialog.setMinMax(1, count);
  dialog.setFromTo(1, count);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The dialog can change paper or orientation, so the pages are marked changed again before
  // PageCount is asked below.
  printer.MarkChanged();
  // A page of 0 means no range was chosen: with 7 pages, 0 and 0 print 1 to 7, while 2 and 4 are
  // kept.
  const int from = dialog.fromPage() > 0 ? dialog.fromPage() : 1;
  const int to = dialog.toPage() > 0 ? dialog.toPage() : printer.PageCount();
  ShowingErrors([&] { printer.Print(from, to); });
}

void TSyntEditMain::CreatePrintServices()
{
  FPrinter = new TznSyntPrinter(nullptr);
  FPrinter->setParent(this);
  FPrinter->setObjectName(QStringLiteral("znSyntPrinter1"));
  FPrinter->SetPrinter(CreateDevice(this));
  InstallPageSetupDialog();
  InstallFormattedHints();
  SetPreviewPrintHandler([this](TznSyntPrinter& printer) { PrintWithDialog(printer, this); });
  // These object names are the ones Action is asked for below and in AddPrintCommands, so they
  // must change together.
  for (const auto& [name, caption, command] :
       {std::tuple{"actPrint", "&Print", smPrint}, std::tuple{"actPreview", "Preview...", smPrintPreview},
        std::tuple{"actPageSetup", "Page Setup...", smPageSetup}}) {
    QAction* action = NewEditorAction(command);
    action->setObjectName(QLatin1String(name));
    action->setText(QString::fromLatin1(caption));
  }
  Action(QStringLiteral("actPrint"))->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
  Action(QStringLiteral("actPreview"))->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview")));
}

void TSyntEditMain::AddPrintCommands(QToolBar* mainBar)
{
  // Each insertion lands directly before exit, so the menu reads Page Setup, Preview, Print,
  // separator, exit.
  QAction* exit = Action(QStringLiteral("FileExitAction"));
  for (const char* name : {"actPageSetup", "actPreview", "actPrint"})
    FFileMenu->insertAction(exit, Action(QLatin1String(name)));
  FFileMenu->insertSeparator(exit);
  mainBar->addSeparator();
  for (const char* name : {"actPreview", "actPrint"})
    mainBar->addAction(Action(QLatin1String(name)));
}

// A null editor detaches the printer from any document and empties its title.
void TSyntEditMain::AttachPrinter(TCustomSyntaxMemo* editor)
{
  if (!FPrinter)
    return;
  FPrinter->SetSyntMemo(editor);
  const TEditorFrame* frame = editor ? FrameOf(editor) : nullptr;
  FPrinter->SetTitle(frame ? (frame->IsUntitled() ? frame->Title() : frame->FileName()) : QString());
}

void TSyntEditMain::UpdatePrintActions()
{
  // A document saved under a new name prints under it.
  AttachPrinter(FActiveEditor);
}

} // namespace zn
