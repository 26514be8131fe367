// Printing in the program: the printer goes with the active editor and its
// document's name, the File menu reaches the commands, and the page
// settings come back on the next start.
#include "znProgramTestKit.h"
#include "output/znPreviewFm.h"
#include "output/znPrint.h"
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>

namespace zn::testing {
namespace {

TEST(ProgramPrint, ThePrinterFollowsTheActiveEditor)
{
  TMainWindowFixture f;
  f.Folder.Write(QStringLiteral("a.txt"), "alpha\nbeta\n");
  f.Window->show();
  TEditorFrame* frame = f.Window->OpenFile(f.Folder.Path(QStringLiteral("a.txt")), 0);
  ASSERT_NE(frame, nullptr);
  TznSyntPrinter* printer = f.Window->Printer();
  ASSERT_NE(printer, nullptr);
  // The stored page settings are addressed by this object name, as in znSyntPrinter1.Header, so a
  // changed name would lose them.
  EXPECT_EQ(printer->objectName(), QStringLiteral("znSyntPrinter1"));
  EXPECT_EQ(printer->SyntMemo(), f.Window->ActiveEditor());
  EXPECT_EQ(printer->Title(), f.Folder.Path(QStringLiteral("a.txt")));
  EXPECT_EQ(printer->PageCount(), 1);
  // The editor finds its printer: the print commands are enabled.
  EXPECT_TRUE(f.Window->ActiveEditor()->IsCommandEnabled(632, nullptr));
  EXPECT_TRUE(f.Window->ActiveEditor()->IsCommandEnabled(630, nullptr));
  EXPECT_FALSE(f.Window->ActiveEditor()->IsCommandEnabled(631, nullptr));

  // The File menu holds the three commands.
  QMenu* file = f.Window->menuBar()->actions().first()->menu();
  QStringList captions;
  for (QAction* a : file->actions())
    captions << a->text();
  for (const char* caption : {"&Print", "Preview...", "Page Setup..."})
    EXPECT_TRUE(captions.contains(QLatin1String(caption))) << caption;

  // Preview opens the window on the printer's pages; closing it returns.
  QString title;
  // Stays -1 if the timer never meets a visible preview window.
  int pages = -1;
  QTimer poll;
  // The preview holds up trigger() until it is closed, so the checks run from this timer inside
  // the window's own event loop. It looks every 20 ms, reads the title and page count, and then
  // rejects the form to let trigger() return.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TznPreviewForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* candidate = qobject_cast<TznPreviewForm*>(w); candidate && candidate->isVisible())
        form = candidate;
    if (!form)
      return;
    // Stopped before the form is closed, so that no later tick works on it again.
    poll.stop();
    title = form->windowTitle();
    pages = form->Preview()->PageCount();
    form->reject();
  });
  poll.start(20);
  // Brings the actions up to date with the open file before their enabled state is read.
  f.Window->UpdateActiveDocument();
  ASSERT_TRUE(f.Window->Action(QStringLiteral("actPreview"))->isEnabled());
  f.Window->Action(QStringLiteral("actPreview"))->trigger();
  EXPECT_EQ(title, QStringLiteral("Print Preview  (") + f.Folder.Path(QStringLiteral("a.txt")) + u')');
  EXPECT_EQ(pages, 1);
}

TEST(ProgramPrint, PageSettingsComeBackOnTheNextStart)
{
  TMainWindowFixture first;
  first.Window->show();
  TznSyntPrinter* printer = first.Window->Printer();
  // The units are set before the margin, so that 30 means millimetres.
  printer->SetUnits(puMM);
  printer->SetMarginLeft(30);
  // The two tabs put the title in the right-hand part. Tabs and the line break have to survive the
  // settings file unchanged.
  printer->SetHeader(QStringLiteral("\t\t#title#\nsecond"));
  printer->SetFooter(QStringLiteral("#page#"));
  printer->SetLineNumbersPos(lnpOddLeft);
  printer->SetColorMode(cmBlackWhite);
  printer->SetOrientation(poLandscape);
  printer->SetOptions(TSyntMemoPrintOptions(mpHideCollapsed));
  // The font is changed in a copy, which takes effect only when it is set back.
  TFont font = printer->FontFooter();
  font.SetSize(13);
  printer->SetFontFooter(font);
  ASSERT_TRUE(first.Window->close());

  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  TznSyntPrinter* back = second.Printer();
  EXPECT_EQ(back->Units(), puMM);
  // Compared with a tolerance, as a fractional value may not come back bit for bit.
  EXPECT_NEAR(back->MarginLeft(), 30, 1e-6);
  // The first window is closed but still exists in its fixture, so its printer can serve as the
  // expected value.
  EXPECT_EQ(back->Header(), printer->Header());
  EXPECT_EQ(back->Footer(), QStringLiteral("#page#"));
  EXPECT_EQ(back->LineNumbersPos(), lnpOddLeft);
  EXPECT_EQ(back->ColorMode(), cmBlackWhite);
  EXPECT_EQ(back->Orientation(), poLandscape);
  EXPECT_EQ(back->Options(), TSyntMemoPrintOptions(mpHideCollapsed));
  EXPECT_EQ(back->FontFooter().Size(), 13);
  second.close();
}

} // namespace
} // namespace zn::testing
