// Undecodable bytes (kept as lone surrogates) and broken surrogate pairs
// shown as escapes: as wide as they are drawn, in the colour of
// non-printed characters, and hit, placed and selected where they show.
#include "editor/znSyntMemoPaint.h"
#include "znMemoFixture.h"
#include <QApplication>

namespace zn::test {
namespace {

struct EscapeCase
{
  const char* Name;
  char16_t Lone;
  TMonoFontMode Mode;
  const char* Shown; // what the escape shows
};

class EscapePaint : public MemoTest, public ::testing::WithParamInterface<EscapeCase>
{
protected:
  // Text "ab" + the lone surrogate + "xyz".
  void SetUp() override
  {
    MemoTest::SetUp();
    Memo->SetMonoFontMode(GetParam().Mode);
    Memo->NonPrinted()->SetColor(clRed);
    Text0 = QStringLiteral("ab") + QChar(GetParam().Lone) + QStringLiteral("xyz");
    SetText(Text0);
  }
  int X(int index) { return Memo->CaretToClient({index, 0}).x(); }
  // Columns [from, to) of line 0 that hold a pixel passing the test.
  template <class Test> std::vector<int> Columns(const QImage& image, int from, int to, Test pass)
  {
    std::vector<int> found;
    const int top = Memo->CaretToClient({0, 0}).y();
    for (int x = std::max(0, from); x < std::min(to, image.width()); ++x)
      for (int y = top; y < top + Memo->DefTextExt().height(); ++y)
        if (pass(image.pixelColor(x, y))) {
          found.push_back(x);
          break;
        }
    return found;
  }
  // Glyph pixels, anti-aliased: red ones, and grey to black ones.
  static bool Reddish(const QColor& c) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; }
  static bool Inked(const QColor& c) { return c.lightness() < 200 && std::abs(c.red() - c.green()) < 40; }

  QString Text0;
};

} // namespace

TEST_P(EscapePaint, AnEscapeIsDrawnInsideTheCellItMeasures)
{
  const int x2 = X(2), x3 = X(3), x4 = X(4);
  const int escape = x3 - x2;
  const QImage image = Memo->viewport()->grab().toImage();
  const std::vector<int> red = Columns(image, 0, image.width(), Reddish);
  ASSERT_FALSE(red.empty()) << "the escape shows in the non-printed colour";
  EXPECT_GE(red.front(), x2);
  EXPECT_LT(red.back(), x3) << "the escape does not reach into the next character";
  EXPECT_GT(red.back() - red.front(), escape / 2) << "the escape spans its cell";
  // The neighbours are drawn in the text colour in their own cells only.
  EXPECT_TRUE(Columns(image, x2, x3, Inked).empty());
  EXPECT_FALSE(Columns(image, x3, x4, Inked).empty());
  // The text itself is unchanged.
  EXPECT_EQ(Text(), Text0);
  // As wide as its characters typed out.
  const QString shown = QLatin1String(GetParam().Shown);
  SetText(QStringLiteral("ab") + shown + QStringLiteral("xyz"));
  EXPECT_EQ(X(2 + int(shown.size())) - X(2), escape);
}

TEST_P(EscapePaint, HitTestsCaretAndSelectionFollowTheEscapesDrawing)
{
  const int x2 = X(2), x3 = X(3);
  const int y = Memo->CaretToClient({0, 0}).y() + 2;
  const QImage plain = Memo->viewport()->grab().toImage();
  const std::vector<int> drawn = Columns(plain, 0, plain.width(), Reddish);
  ASSERT_FALSE(drawn.empty());
  // Clicks on the escape's left and right ends put the caret before and
  // after it; the caret after it stands behind its last drawn pixel.
  EXPECT_EQ(Memo->ClientToCaret(drawn.front(), y).X, 2);
  EXPECT_EQ(Memo->ClientToCaret(drawn.back(), y).X, 3);
  EXPECT_GT(Memo->CaretToClient({3, 0}).x(), drawn.back());

  // Selecting the escape paints the selection over all of it.
  RemoveOptions(soHideSelection);
  Memo->SetSelection(2, 1);
  Memo->DefaultStyles()->SelectioMark()->SetBgColor(clLime);
  const QImage image = Memo->viewport()->grab().toImage();
  const std::vector<int> lime = Columns(image, 0, image.width(), [](const QColor& c) { return c == QColor(Qt::green); });
  ASSERT_FALSE(lime.empty());
  EXPECT_EQ(lime.front(), x2);
  EXPECT_EQ(lime.back(), x3 - 1);
  EXPECT_LE(lime.front(), drawn.front());
  EXPECT_GE(lime.back(), drawn.back());
}

TEST_P(EscapePaint, LongLinesMeasureEscapesAlike)
{
  const int escape = X(3) - X(2);
  // A line long enough to be measured in pieces, and broken in one pass
  // over its characters under word wrap.
  const QString rest = QStringLiteral("xy ").repeated(TSyntMemoPainter::kLongLine / 3 + 100);
  SetText(QStringLiteral("ab") + QChar(GetParam().Lone) + rest);
  EXPECT_EQ(X(3) - X(2), escape);
  Memo->SetWordWrap(true);
  ASSERT_GT(Memo->Layout().ScreenLineCount(), 2);
  EXPECT_EQ(X(3) - X(2), escape);
  // The escape takes as much of the first sub-line as its characters
  // typed out would: the sub-line ends as many characters earlier.
  const auto lastOfFirstSubLine = [this] { return Memo->ClientToCaret(X(0) + 10000, Memo->CaretToClient({0, 0}).y() + 2).X; };
  const int withEscape = lastOfFirstSubLine();
  SetText(QStringLiteral("ab") + QLatin1String(GetParam().Shown) + rest);
  EXPECT_EQ(lastOfFirstSubLine() - withEscape, QLatin1String(GetParam().Shown).size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
  Escapes, EscapePaint,
  ::testing::Values(EscapeCase{"ByteProportional", u'\xDCE9', mfVariable, "\\xE9"},
                    EscapeCase{"ByteFixed", u'\xDCE9', mfFixed, "\\xE9"},
                    EscapeCase{"HighSurrogateAlone", u'\xD83D', mfVariable, "\\uD83D"},
                    EscapeCase{"LowSurrogateAlone", u'\xDC10', mfFixed, "\\uDC10"}),
  [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.Name); });

} // namespace zn::test
