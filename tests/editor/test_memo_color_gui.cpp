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

} // namespace
} // namespace zn
