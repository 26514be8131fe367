// Long lines are measured in pieces and built only where they are seen:
// what is built must place characters exactly where a line measured whole
// places them, before and after edits inside the line, and the hit tests
// must answer the characters the caret is drawn at.
#include "znMemoFixture.h"
#include "editor/znSyntMemoPaint.h"
#include <QImage>
#include <QScrollBar>

using namespace zn;
using namespace zn::test;

namespace {

constexpr int kPiece = TSyntMemoPainter::kPiece;
constexpr int kLong = TSyntMemoPainter::kLongLine;
// The part of the long line the short one holds.
constexpr int kPrefix = 3000;

// Characters of different widths in a proportional font, so that an
// estimate of the default cell never equals a measurement.
QString LongText(int length)
{
  const QString unit = QStringLiteral("iW.m, lW\tx(iiWW) ");
  QString text;
  while (text.size() < length)
    text += unit;
  text.truncate(length);
  return text;
}

class LongLine : public MemoTest
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    Short = std::make_unique<TSyntaxMemo>();
    Short->resize(400, 300);
    Short->show();
  }
  // Caret home and no horizontal scroll on both editors.
  void Home()
  {
    for (TSyntaxMemo* m : {Memo.get(), Short.get()}) {
      m->SetCaretPos({0, 0});
      m->SetScrollPosX(0);
      m->viewport()->repaint();
    }
  }
  void ExpectSamePlaces(int upTo)
  {
    Home();
    for (int i : {0, 1, 7, 100, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 3, upTo - 1}) {
      SCOPED_TRACE(i);
      const QPoint at = Memo->CaretToClient({i, 0});
      EXPECT_EQ(at, Short->CaretToClient({i, 0}));
      // Just right of a character's left edge hits that character.
      EXPECT_EQ(Memo->ClientToCaret(at.x() + 1, at.y() + 1), (TPoint{i, 0}));
    }
  }
  // Brings character i into view: the caret stands in the viewport, a
  // hit just right of it answers i, and text is drawn left of it.
  void ShowAndHit(int i)
  {
    Memo->SetCaretPos({i, 0});
    Memo->MakeVisible(Memo->CaretPos(), 1, 1);
    Memo->viewport()->repaint();
    const QPoint at = Memo->CaretToClient({i, 0});
    ASSERT_TRUE(Memo->viewport()->rect().contains(at)) << at.x() << "," << at.y();
    EXPECT_EQ(Memo->ClientToCaret(at.x() + 1, at.y() + 1), (TPoint{i, 0}));
    const QImage shot = Memo->viewport()->grab().toImage();
    const QRgb background = shot.pixel(shot.width() - 2, shot.height() - 2);
    int inked = 0;
    for (int x = std::max(0, at.x() - 60); x < at.x(); ++x)
      for (int y = at.y(); y < at.y() + 10 && y < shot.height(); ++y)
        inked += shot.pixel(x, y) != background;
    EXPECT_GT(inked, 0);
  }
  std::unique_ptr<TSyntaxMemo> Short;
};

TEST_F(LongLine, PiecesPlaceCharactersAsAWholeLineDoes)
{
  const QString text = LongText(4 * kLong + 77);
  SetText(text);
  Short->SetText(text.left(kPrefix));
  ExpectSamePlaces(kPrefix);

  // Edits inside the long line: inserting within a piece and more than
  // a piece, deleting within one piece and across pieces.
  const struct
  {
    int Pos;
    int Deleted;
    QString Inserted;
  } edits[] = {
      {5, 0, QStringLiteral("WWWW")},
      {kPiece - 2, 0, QString(3 * kPiece, u'W')},
      {kPiece + 10, 2 * kPiece, QString()},
      {3, 40, QStringLiteral("\t\t")},
      {0, 0, QStringLiteral("m")},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.Pos);
    ASSERT_TRUE(Memo->ReplaceText(e.Pos, e.Deleted, e.Inserted));
    Memo->viewport()->repaint();
    // The short editor measures the same beginning afresh.
    Short->SetText(Memo->Text().left(kPrefix));
    ExpectSamePlaces(kPrefix);
  }
  EXPECT_GT(Memo->Lines().LineLength(0), kLong);
}

// Far into the line the view shows the characters the hit tests answer,
// and the line's end is reachable.
TEST_F(LongLine, ScrolledFarItDrawsAndHitsWhatIsThere)
{
  const int length = 20 * kPiece + 5;
  SetText(LongText(length));
  for (int i : {10 * kPiece + 17, length - 1, length}) {
    SCOPED_TRACE(i);
    ShowAndHit(i);
    EXPECT_GT(Memo->ScrollPosX(), 0);
  }
  // Typing at the end keeps the caret after what was typed.
  Memo->SetCaretPos({length, 0});
  Memo->InsertText(QStringLiteral("WW"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{length + 2, 0}));
  const QPoint end = Memo->CaretToClient(Memo->CaretPos());
  EXPECT_GT(end.x(), Memo->CaretToClient({length, 0}).x());
}

// Under word wrap a long line breaks where the same text measured whole
// breaks, and keeps doing so after an edit; its far sub-lines draw and
// answer hit tests like near ones.
TEST_F(LongLine, WrappedItBreaksAsAWholeLineDoes)
{
  for (TSyntaxMemo* m : {Memo.get(), Short.get()})
    m->SetWordWrap(true);
  const auto sameBreaks = [&] {
    Short->SetText(Memo->Text().left(kPrefix));
    ISyntMemoLayout& longOne = Memo->Layout();
    ISyntMemoLayout& shortOne = Short->Layout();
    ASSERT_GT(shortOne.SubLineCount(0), 5);
    int compared = 0;
    for (int sub = 0; sub + 1 < shortOne.SubLineCount(0); ++sub, ++compared)
      ASSERT_EQ(longOne.SubLineStart(0, sub), shortOne.SubLineStart(0, sub)) << sub;
    EXPECT_GT(compared, 5);
    EXPECT_GT(longOne.SubLineCount(0), 10 * shortOne.SubLineCount(0));
  };
  // (Without tabs: a long line breaks with one width for every tab.)
  SetText(LongText(8 * kLong).replace(u'\t', u' '));
  sameBreaks();
  // Each edit breaks again only near itself; the breaks must still be
  // those of a fresh measurement (words pulled back to the sub-line
  // before, sub-lines deleted whole, a long word that must be cut).
  const struct
  {
    int Pos;
    int Deleted;
    QString Inserted;
  } edits[] = {
      {10, 0, QString(500, u'W') + QStringLiteral(" ")},
      {200, 30, QString()},
      {40, 900, QString()},
      {300, 0, QStringLiteral("x")},
      {301, 0, QStringLiteral(" ")},
      {0, 1, QString()},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.Pos);
    ASSERT_TRUE(Memo->ReplaceText(e.Pos, e.Deleted, e.Inserted));
    Memo->viewport()->repaint();
    sameBreaks();
  }

  ShowAndHit(6 * kLong + 5);
  EXPECT_GT(Memo->TopSubLine(), 0);
}

} // namespace
