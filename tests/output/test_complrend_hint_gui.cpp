// The editor's hint window in its formatted mode draws through the
// renderer; without it the codes show as typed.
#include "editor/znSyntMemoHints.h"
#include "output/znComplRend.h"
#include "syntax/znSyntAnal.h"
#include "platform/gui/znGraphics.h"
#include "services/znPopupCtrl.h"
#include <QFontMetrics>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace zn;

namespace {

int RedPixels(const QImage& image)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
    }
  return n;
}

// Style 1 of the list: red text.
void AddRedStyle(TStylesCollection& styles)
{
  TSyntaxFormat* red = styles.Add();
  TFont font = red->Font();
  font.SetColor(clRed);
  red->SetFont(font);
  red->SetFormatType(ftColor);
}

TEST(FormattedHints, DrawStylesThroughTheRenderer)
{
  InstallFormattedHints();
  TStylesCollection styles;
  AddRedStyle(styles);
  THintProps props;
  props.Styles = &styles;
  const QString text = QStringLiteral("\\S1\\warning\\S0\\ here\nsecond line");

  TSyntHintWindow plain;
  plain.ShowText(text, QPoint(10, 10), props);
  EXPECT_EQ(RedPixels(plain.grab().toImage()), 0);

  props.Formated = true;
  TSyntHintWindow formatted;
  formatted.ShowText(text, QPoint(10, 10), props);
  EXPECT_GT(RedPixels(formatted.grab().toImage()), 10);
  // Sized by the renderer: two lines, as wide as the wider one.
  TComplexRender render;
  render.SetLines(text.split(u'\n'));
  render.SetFont(QFontToFont(QToolTip::font()));
  render.SetStyles(&styles);
  // Both windows keep the same frame around their contents.
  const int plainText =
    QFontMetrics(QToolTip::font()).boundingRect(QRect(0, 0, 480, 100000), Qt::TextWordWrap, text).height();
  EXPECT_EQ(formatted.height() - render.TotalHeight(), plain.height() - plainText);
  EXPECT_LT(formatted.width(), plain.width());
}

// A popup's tool hint draws its codes through the same renderer once it is
// formatted, and shows them as typed before.
TEST(FormattedHints, PopupToolHintsDrawThroughTheRenderer)
{
  InstallFormattedHints();
  TStylesCollection styles;
  AddRedStyle(styles);
  TznSelCharPopup popup;
  TznToolHint& hint = *popup.ToolHint();
  hint.SetText(QStringLiteral("\\S1\\code\\S0\\ 65"));
  hint.SetStyles(&styles);
  hint.resize(200, 40);
  EXPECT_EQ(RedPixels(hint.grab().toImage()), 0);
  hint.SetFormatted(true);
  EXPECT_GT(RedPixels(hint.grab().toImage()), 10);
}

} // namespace
