// The go-to-line dialog: reading positions, the history, the real dialog
// driven with keys, and command 564 through it.
#include "dialogs/znGoLineDlg.h"
#include "edits/znEdits.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoCompanions.h"
#include "platform/znErrors.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// Line and Column are the values expected after the call. Every case starts from 3 and 7, so an
// error row with 3, 7 shows that a refused text changes neither.
struct TParseCase
{
  const char* Text;
  const char* Error;
  int Line, Column;
};

TEST(GotoPosition, ReadsLineAndColumnOrSaysWhatIsWrong)
{
  // "12" has no column and keeps 7. "x:y" is wrong on both sides but gets the column message, and
  // "3:" counts as a bad column, not a missing one.
  const TParseCase cases[] = {
    {"12", "", 12, 7},
    {"12:5", "", 12, 5},
    {" 12 : 5 ", "", 12, 5},
    {"100", "", 100, 7},
    {"0", "Line number must be between 1 and 100", 3, 7},
    {"101", "Line number must be between 1 and 100", 3, 7},
    {"-4", "Line number must be between 1 and 100", 3, 7},
    {"x", "Invalid line number.", 3, 7},
    {"", "Invalid line number.", 3, 7},
    {"3:x", "Invalid column number.", 3, 7},
    {"x:y", "Invalid column number.", 3, 7},
    {"3:", "Invalid column number.", 3, 7},
  };
  for (const TParseCase& c : cases) {
    int line = 3, column = 7;
    EXPECT_EQ(ParseGotoPosition(QLatin1String(c.Text), 100, line, column), QLatin1String(c.Error)) << c.Text;
    EXPECT_EQ(line, c.Line) << c.Text;
    EXPECT_EQ(column, c.Column) << c.Text;
  }
}

TEST(GotoHistory, KeepsTheLastTwentyAndMovesRepeatsToTheTop)
{
  ClearGotoLineHistory();
  // 21 entries are one more than the list holds, so "1" drops out and "2" becomes the oldest.
  for (int i = 1; i <= 21; ++i)
    AddGotoLineHistory(QString::number(i));
  ASSERT_EQ(GotoLineHistory().size(), kGotoHistoryLimit);
  EXPECT_EQ(GotoLineHistory().first(), QStringLiteral("2"));
  // The repeat moves from the middle to the end: 2, 3, 4, 6 to 21, then 5. The dialog shows that
  // order reversed.
  AddGotoLineHistory(QStringLiteral("5"));
  EXPECT_EQ(GotoLineHistory().size(), kGotoHistoryLimit);
  EXPECT_EQ(GotoLineHistory().last(), QStringLiteral("5"));
  EXPECT_EQ(GotoLineHistory().count(QStringLiteral("5")), 1);

  // The dialog offers them newest first.
  TznGotoLineDlg dialog(100);
  ASSERT_EQ(dialog.PositionCombo()->Items().size(), kGotoHistoryLimit);
  EXPECT_EQ(dialog.PositionCombo()->Items()[0], QStringLiteral("5"));
  EXPECT_EQ(dialog.PositionCombo()->Items()[1], QStringLiteral("21"));
  EXPECT_EQ(dialog.PositionCombo()->Items()[kGotoHistoryLimit - 1], QStringLiteral("2"));
  ClearGotoLineHistory();
}

// Records message boxes and answers OK for as long as it lives, then restores the previous
// provider.
struct TMessages
{
  QStringList Texts;
  QStringList Captions;
  TMessageProvider Previous;
  TMessages()
  {
    Previous = SetMessageProvider([this](const TMessageRequest& r) {
      Texts += r.Text;
      Captions += r.Caption;
      return int(mrOk);
    });
  }
  ~TMessages() { SetMessageProvider(Previous); }
};

// Types into the dialog once it is shown; each step runs after the last.
void TypeIntoDialog(const QStringList& entries)
{
  // Must be called before the dialog opens: the timer fires once the dialog's own event loop runs.
  // The entries are captured by value because this function has returned by then.
  QTimer::singleShot(0, [entries] {
    auto* dialog = qobject_cast<TznGotoLineDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    TSyntaxComboBox* edit = dialog->PositionCombo();
    for (const QString& entry : entries) {
      if (entry == QLatin1String("<esc>")) {
        QTest::keyClick(edit, Qt::Key_Escape);
        return;
      }
      // Selecting everything first makes the typed text replace what a refused entry left behind.
      edit->SelectAll();
      QTest::keyClicks(edit, entry);
      QTest::keyClick(edit, Qt::Key_Return);
    }
  });
}

TEST(GotoLineDialog, ConfirmsOnlyAValidPosition)
{
  ClearGotoLineHistory();
  TMessages messages;
  int line = 4, column = 2;
  // "0" is refused for a range of 1 to 50 and the dialog stays open, so "7:3" goes into the same
  // dialog. Only the accepted text enters the history.
  TypeIntoDialog({QStringLiteral("0"), QStringLiteral("7:3")});
  EXPECT_TRUE(ShowGotoLine(line, column, 50));
  EXPECT_EQ(line, 7);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Line number must be between 1 and 50")});
  EXPECT_EQ(messages.Captions, QStringList{QStringLiteral("Error")});
  EXPECT_EQ(GotoLineHistory(), QStringList{QStringLiteral("7:3")});

  TypeIntoDialog({QStringLiteral("<esc>")});
  EXPECT_FALSE(ShowGotoLine(line, column, 50));
  EXPECT_EQ(line, 7);
  EXPECT_EQ(GotoLineHistory().size(), 1);
  ClearGotoLineHistory();
}

TEST(GotoLineDialog, CommandMovesTheCaret)
{
  SetGotoLineDialog([](QWidget* parent, int& line, int& column, int count) {
    return ShowGotoLine(line, column, count, parent);
  });
  TSyntaxMemo memo;
  memo.resize(300, 200);
  memo.show();
  memo.SetText(QStringLiteral("one\ntwo\nthree\nfour"));
  TypeIntoDialog({QStringLiteral("3:4")});
  memo.ExecCommand(smGotoLine);
  // Typed positions count from 1 and the caret from 0, with the column first: 3:4 becomes {3, 2}.
  EXPECT_EQ(memo.CaretPos(), (TPoint{3, 2}));
  // A line alone keeps the column the caret had.
  TypeIntoDialog({QStringLiteral("1")});
  memo.ExecCommand(smGotoLine);
  EXPECT_EQ(memo.CaretPos(), (TPoint{3, 0}));
  // The dialog hook and the history outlive the test, so both are emptied for the tests that
  // follow.
  SetGotoLineDialog({});
  ClearGotoLineHistory();
}

} // namespace
} // namespace zn::test
