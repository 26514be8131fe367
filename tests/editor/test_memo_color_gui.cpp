// The editor's own colour fills the text area, and its font's colour draws
// unstyled text.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "platform/znColors.h"
#include <QImage>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(MemoColor, ColorFillsTheTextAreaAndTheFontColorDrawsText)
{
  TSyntaxMemo memo;
  memo.resize(300, 120);
  memo.Gutter().SetVisible(false);
  memo.SetText(QStringLiteral("WWWWWWWW"));
  memo.SetColor(0x00FF00);               // green (colours are BGR)
  TFont font = memo.GetFont();
  font.SetColor(0x0000FF);               // red
  memo.SetFont(font);
  memo.show();
  const QImage shot = memo.viewport()->grab().toImage();
  // Below the only line: nothing but the background.
  EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), QColor(0, 255, 0));
  // Somewhere in the first line the text is drawn in the font's colour
  // (edges are blended with the background).
  bool red = false;
  for (int x = 0; x < shot.width() / 2 && !red; ++x)
    for (int y = 0; y < 20 && !red; ++y) {
      const QColor c = shot.pixelColor(x, y);
      red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  EXPECT_TRUE(red);
}

// A gutter object shown on a line colours that whole line.
TEST(MemoColor, AGutterObjectColoursTheLineItIsShownOn)
{
  TSyntaxMemo memo;
  memo.resize(300, 120);
  memo.SetText(QStringLiteral("first\nsecond\nthird"));
  memo.SetColor(0xFFFFFF);
  auto* mark = static_cast<TCustomGutterObject*>(memo.Gutter().Objects()->Add());
  mark->SetLine(1);
  mark->SetBgColor(0x00FF00);
  memo.show();
  const QImage shot = memo.viewport()->grab().toImage();
  const int line = memo.DefTextExt().height();
  const int x = shot.width() - 5;
  EXPECT_EQ(shot.pixelColor(x, line / 2), QColor(255, 255, 255)) << "line 0 keeps the editor's colour";
  EXPECT_EQ(shot.pixelColor(x, line + line / 2), QColor(0, 255, 0)) << "line 1 has the object's colour";
  EXPECT_EQ(shot.pixelColor(x, 2 * line + line / 2), QColor(255, 255, 255));
}

} // namespace
} // namespace zn
