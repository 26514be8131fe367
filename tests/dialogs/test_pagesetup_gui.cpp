// The page setup dialog: what it loads from a printer comes back on OK,
// the unit converts the margins, and a margin that is no number keeps the
// dialog open with "Invalid value".
#include "dialogs/znPageSetupDlg.h"
#include "edits/znEdits.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "services/znPopupCtrl.h"
#include <QApplication>
#include "platform/znErrors.h"
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Loads the dialog from one printer and stores it into another, so a setting lost on either way
// shows as a difference between the two. In between the dialog keeps the margins as text in the
// chosen unit, which is why a unit change has to convert them and accept has to check them. The
// header and footer boxes are TSyntaxMemo editors, tested through their painted pixels and through
// the completion command. LoadFrom comes before the other steps in each test, since it fills the
// controls and the field lists.
TEST(PageSetupDialog, CarriesEverySettingThrough)
{
  TznSyntPrinter source;
  source.SetUnits(puMM);
  // The unit is set first, so the margins that follow are in millimetres.
  source.SetMarginLeft(20);
  source.SetMarginTop(15.5);
  source.SetOrientation(poLandscape);
  source.SetColorMode(cmGrayScale);
  source.SetLineNumbersPos(lnpOddRight);
  source.SetHeader(QStringLiteral("\t#title#\t"));
  source.SetFooter(QStringLiteral("Page #page#"));
  source.SetOptions(TSyntMemoPrintOptions(mpHideCollapsed | mpLineHighlight));
  source.SetPrintSelection(true);
  TFont big = source.FontHeader();
  big.SetSize(14);
  source.SetFontHeader(big);

  TznPageSetupDlg dialog;
  dialog.LoadFrom(source);
  EXPECT_EQ(dialog.Margin(0)->Text(), QStringLiteral("20"));
  // Margins are indexed left, right, top, so 2 is the top one. Its text uses the locale's decimal
  // sign and may read 15,5.
  EXPECT_EQ(dialog.Margin(2)->Text(), QLocale().toString(15.5));
  EXPECT_EQ(dialog.UnitsBox()->currentText(), QStringLiteral("mm"));
  // Without the back-colour option the page prints transparent.
  EXPECT_TRUE(dialog.Option(3)->isChecked());
  EXPECT_FALSE(dialog.Option(0)->isChecked());

  TznSyntPrinter target;
  dialog.StoreTo(target);
  EXPECT_EQ(target.Units(), puMM);
  EXPECT_NEAR(target.MarginLeft(), 20, 1e-9);
  EXPECT_NEAR(target.MarginTop(), 15.5, 1e-9);
  // The right margin was never set and may have more digits than its box shows, hence a wider
  // tolerance than for the margins set above.
  EXPECT_NEAR(target.MarginRight(), source.MarginRight(), 1e-3);
  EXPECT_EQ(target.Orientation(), poLandscape);
  EXPECT_EQ(target.ColorMode(), cmGrayScale);
  EXPECT_EQ(target.LineNumbersPos(), lnpOddRight);
  EXPECT_EQ(target.Header(), source.Header());
  EXPECT_EQ(target.Footer(), source.Footer());
  // Holds only if the box that states the opposite of its option is turned round again when
  // storing.
  EXPECT_EQ(target.Options(), source.Options());
  EXPECT_TRUE(target.PrintSelection());
  EXPECT_EQ(target.FontHeader().Size(), 14);
}

// The header and footer boxes are small editors: a field shows in blue, a
// "##" or plain text does not, and lines come back with plain breaks.
TEST(PageSetupDialog, FieldsStandOutInTheHeaderAndFooterBoxes)
{
  struct Case { const char* Text; bool Blue; };
  for (const Case c : {Case{"Page #PAGE# of #TITLE#", true}, Case{"50## done", false}, Case{"plain", false}}) {
    TznSyntPrinter source;
    source.SetHeader(QString::fromLatin1(c.Text) + QStringLiteral("\nsecond"));
    TznPageSetupDlg dialog;
    dialog.LoadFrom(source);
    dialog.HeaderBox()->resize(300, 60);
    // grab() paints the box even though the dialog is never shown; the size set before gives the
    // text room.
    const QImage image = dialog.HeaderBox()->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        // Adds 1 for a clearly blue pixel. A grey edge pixel of black text such as 160,160,160
        // passes the blue test but fails on red and green.
        blue += p.blue() > 150 && p.red() < 90 && p.green() < 90;
      }
    EXPECT_EQ(blue > 0, c.Blue) << c.Text;
    TznSyntPrinter target;
    dialog.StoreTo(target);
    EXPECT_EQ(target.Header(), source.Header()) << c.Text;
  }
}

// Ctrl+Space in a box lists the fields that start with what was typed, "#"
// included, and the printer's user fields after the built-in ones.
TEST(PageSetupDialog, TheBoxesCompleteFieldNames)
{
  TznSyntPrinter source;
  // Given as Name=Value; the list shows just the name, as the rows expected below do.
  source.SetFields({QStringLiteral("Author=Ann"), QStringLiteral("Dept=QA")});
  TznPageSetupDlg dialog;
  dialog.LoadFrom(source);
  dialog.show();
  // Keyboard focus goes to a widget of the active window, so the dialog is activated before
  // setFocus is called on a box.
  QApplication::setActiveWindow(&dialog);
  struct Case { int Box; const char* Typed; QStringList Rows; const char* Result; };
  // Letter case does not matter: #da finds DATE and DATETIME. Return replaces the typed part,
  // keeps its # and adds the closing one, so #au becomes #Author#. A single match is listed too,
  // not inserted at once.
  const Case cases[] = {
    {0, "Page #da", {"DATE", "DATETIME"}, "Page #DATE#"},
    {1, "by #", {"PAGE", "TITLE", "DATE", "TIME", "DATETIME", "Author", "Dept"}, "by #PAGE#"},
    {1, "#au", {"Author"}, "#Author#"},
  };
  for (const Case& c : cases) {
    TSyntaxMemo* box = c.Box == 0 ? dialog.HeaderBox() : dialog.FooterBox();
    TAutoCompletePopup* list = dialog.FieldList(c.Box);
    box->SetText(QString::fromLatin1(c.Typed));
    // Completion looks at the text before the caret, so the caret goes to the end: column 8 for
    // "Page #da".
    box->SetCaretPos(TPoint{int(qstrlen(c.Typed)), 0});
    box->setFocus();
    box->ExecCommand(smAutoComplete);
    ASSERT_TRUE(list->IsShown()) << c.Typed;
    QStringList rows;
    for (int i = 0; i < list->List()->count(); ++i)
      rows << list->List()->item(i)->text();
    EXPECT_EQ(rows, c.Rows) << c.Typed;
    // The key goes to the box, not to the list, so the popup has to take its keys from the editor.
    // The first row is the one inserted.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->Text(), QString::fromLatin1(c.Result)) << c.Typed;
  }
}

TEST(PageSetupDialog, ChangingTheUnitConvertsTheMargins)
{
  TznSyntPrinter printer;
  printer.SetMarginLeft(1);
  printer.SetMarginRight(0.5);
  TznPageSetupDlg dialog;
  dialog.LoadFrom(printer);
  struct Case { int Units; const char* Left; const char* Right; };
  // The printer starts in inches, so 1 gives 25.4 mm and 0.5 gives 12.7 mm. Each step converts the
  // result of the one before, and the last must arrive at 1 and 0.5 again without rounding drift.
  for (const Case c : {Case{puMM, "25.4", "12.7"}, Case{puCM, "2.54", "1.27"}, Case{puThousandthsOfInches, "1000", "500"},
                       Case{puInch, "1", "0.5"}}) {
    dialog.UnitsBox()->setCurrentIndex(c.Units);
    // The expected number is read with a point and written in the current locale, so 25.4 is
    // expected as 25,4 where a comma is the decimal sign.
    EXPECT_EQ(dialog.Margin(0)->Text(), QLocale().toString(QLocale::c().toDouble(QLatin1String(c.Left)))) << c.Units;
    EXPECT_EQ(dialog.Margin(1)->Text(), QLocale().toString(QLocale::c().toDouble(QLatin1String(c.Right)))) << c.Units;
  }
}

TEST(PageSetupDialog, AMarginThatIsNoNumberKeepsTheDialogOpen)
{
  std::vector<TMessageRequest> shown;
  const TMessageProvider old = SetMessageProvider([&](const TMessageRequest& r) {
    shown.push_back(r);
    return int(mrOk);
  });
  TznSyntPrinter printer;
  TznPageSetupDlg dialog;
  dialog.LoadFrom(printer);
  // The trailing x makes this no number whether the locale takes the comma as decimal sign or as
  // group separator.
  dialog.Margin(2)->SetText(QStringLiteral("1,2,3x"));
  dialog.accept();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, QStringLiteral("Invalid value"));
  EXPECT_EQ(shown[0].Caption, QStringLiteral("Error"));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // focusWidget() names the child that last asked for focus, even in a dialog that is not shown.
  EXPECT_EQ(dialog.focusWidget(), dialog.Margin(2));
  dialog.Margin(2)->SetText(QStringLiteral("1"));
  dialog.accept();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  SetMessageProvider(old);
}

} // namespace
