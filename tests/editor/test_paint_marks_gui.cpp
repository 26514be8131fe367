// Search marks as the screen shows them: over plain and highlighted text
// the marked characters get the search-mark colours, and clearing the
// marks repaints what they covered.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoPaint.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "../syntax/znTestLexer.h"
#include "znMemoFixture.h"
#include "znPaintSpy.h"
#include <QApplication>
#include <QDir>
#include <QTest>

namespace zn::test {
namespace {

enum class LexerKind { None, Small, SmallOwnMarkStyle, Cpp };

class SearchMarkPaint : public MemoTest, public ::testing::WithParamInterface<LexerKind>
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    // A small lexer whose keyword style has colours and a background of its own.
    Small.Token("\\b(int|return)\\b", tKeyword)->SetStyleName(QStringLiteral("Keyword"));
    Small.lexer.TokenRules()->Move(Small.lexer.TokenRules()->Count() - 1, 0);
    Small.keyword->SetBgColor(clYellow);
    TFont font = Small.keyword->Font();
    font.SetColor(clBlue);
    Small.keyword->SetFont(font);
    Cpp.LoadFromFile(QDir(QStringLiteral(ZN_LEXER_SOURCES)).filePath(QStringLiteral("Cpp.lcf")));
    switch (GetParam()) {
    case LexerKind::None: break;
    case LexerKind::SmallOwnMarkStyle: {
      // The lexer's own search-mark style replaces the default one.
      TSyntaxFormat* found = Small.lexer.Formats()->Add();
      found->SetDisplayName(QStringLiteral("Found"));
      found->SetFormatType(ftColor);
      found->SetBgColor(clNavy);
      TFont font = found->Font();
      font.SetColor(clWhite);
      found->SetFont(font);
      Small.lexer.SetSearchMatchStyle(QStringLiteral("Found"));
      Memo->SetSyntaxAnalyzer(&Small.lexer);
      break;
    }
    case LexerKind::Small: Memo->SetSyntaxAnalyzer(&Small.lexer); break;
    case LexerKind::Cpp: Memo->SetSyntaxAnalyzer(&Cpp); break;
    }
    SetText(QStringLiteral("int main() { return value; }\nint other;"));
    if (GetParam() != LexerKind::None)
      Settle(Memo->Source());
  }
  void TearDown() override
  {
    Memo->SetSyntaxAnalyzer(nullptr);
    MemoTest::TearDown();
  }
  // The share of pixels of characters [from, to) of line 0 that pass.
  template <class Test> static double Share(const QImage& image, TCustomSyntaxMemo& memo, int from, int to, Test pass)
  {
    const QPoint a = memo.CaretToClient({from, 0});
    const QPoint b = memo.CaretToClient({to, 0});
    int hits = 0, all = 0;
    for (int y = a.y(); y < a.y() + memo.DefTextExt().height(); ++y)
      for (int x = a.x(); x < b.x(); ++x, ++all)
        hits += pass(image.pixelColor(x, y));
    return all ? double(hits) / all : 0;
  }
  static double Share(const QImage& image, TCustomSyntaxMemo& memo, int from, int to, Qt::GlobalColor color)
  {
    return Share(image, memo, from, to, [color](const QColor& c) { return c == QColor(color); });
  }

  // The background the marks show in.
  static Qt::GlobalColor MarkColor() { return GetParam() == LexerKind::SmallOwnMarkStyle ? Qt::darkBlue : Qt::black; }

  TTestLexer Small;
  TSyntAnalyzer Cpp;
};

} // namespace

TEST_P(SearchMarkPaint, MarkedTextShowsInTheMarkColoursAndGoesWithTheMarks)
{
  // "return" and part of "value": a keyword token and an identifier.
  const int from = 13, to = 23;
  Memo->AddSearchMark(from, to - from, false);
  QImage image = Memo->viewport()->grab().toImage();
  // The mark's background, light glyphs on it, and nothing of the token colours.
  EXPECT_GT(Share(image, *Memo, from, to, MarkColor()), 0.5);
  EXPECT_GT(Share(image, *Memo, from, to, [](const QColor& c) { return c.lightness() > 160; }), 0.05);
  EXPECT_EQ(Share(image, *Memo, from, to, Qt::yellow), 0.0);
  EXPECT_LT(Share(image, *Memo, to, to + 3, MarkColor()), 0.5) << "the mark ends where it ends";

  // Clearing the marks asks for a repaint of what they covered.
  Memo->viewport()->repaint();
  PaintSpy spy;
  Memo->viewport()->installEventFilter(&spy);
  Memo->ExecCommand(smResetSearchMarks);
  QCoreApplication::processEvents();
  const QRect marked(Memo->CaretToClient({from, 0}), Memo->CaretToClient({to, 0}) + QPoint(0, Memo->DefTextExt().height() - 1));
  EXPECT_TRUE(spy.Painted.contains(marked)) << "a repaint covers the old mark";
  image = Memo->viewport()->grab().toImage();
  EXPECT_LT(Share(image, *Memo, from, to, MarkColor()), 0.3);
}

std::string LexerName(const ::testing::TestParamInfo<LexerKind>& info)
{
  switch (info.param) {
  case LexerKind::None: return "NoLexer";
  case LexerKind::Small: return "SmallLexer";
  case LexerKind::SmallOwnMarkStyle: return "SmallLexerWithItsOwnMarkStyle";
  case LexerKind::Cpp: return "CppLexer";
  }
  return {};
}

INSTANTIATE_TEST_SUITE_P(Lexers, SearchMarkPaint, ::testing::Values(LexerKind::None, LexerKind::Small, LexerKind::SmallOwnMarkStyle,
                                                                    LexerKind::Cpp),
                         LexerName);

} // namespace zn::test
