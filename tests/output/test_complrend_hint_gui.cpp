// The editor's hint window in its formatted mode draws through the
// renderer; without it the codes show as typed.
#include "editor/znSyntMemoHints.h"
#include "output/znComplRend.h"
#include "syntax/znSyntAnal.h"
#include "platform/gui/znGraphics.h"
#include "services/znPopupCtrl.h"
#include "editor/znSyntMemo.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QFontMetrics>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QTest>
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

// A picture of a formatted completion list open in an editor: the
// editor's window with the list's window painted over it where it stands.
void SaveCompletionShot(TSyntaxMemo& memo, TStylesCollection& styles, const QString& file)
{
  TAutoCompletePopup list;
  list.SetSyntMemo(&memo);
  list.SetStyles(&styles);
  list.SetOptions(aoFormatted);
  list.SetAutoSize(true);
  const char* const names[][2] = {{"printf", "(const char* format, ...)"},
                                  {"println", "(const char* text)"},
                                  {"private", "access"}};
  for (const auto& n : names) {
    list.Items() << QLatin1String(n[0]);
    list.DisplayItems() << QStringLiteral("\\S1\\") + QLatin1String(n[0]) + QStringLiteral("\\S0\\  ")
                             + QLatin1String(n[1]);
  }
  memo.SetText(QStringLiteral("int main()\n{\n  pri\n}"));
  memo.SetCaretPos(TPoint{5, 2});
  list.Execute();
  QTest::qWait(100);
  QWidget& window = *memo.window();
  QPixmap shot = window.grab();
  QPainter painter(&shot);
  painter.drawPixmap(window.mapFromGlobal(list.Container()->geometry().topLeft()), list.Container()->grab());
  painter.end();
  shot.save(file);
  list.CloseUp(false);
}

// The completion list draws formatted display items through the renderer;
// with aoFormatted off the codes show as typed.
TEST(FormattedHints, CompletionRowsDrawThroughTheRenderer)
{
  InstallFormattedHints();
  TStylesCollection styles;
  AddRedStyle(styles);
  QWidget window;
  auto* memo = new TSyntaxMemo(&window);
  memo->resize(400, 200);
  window.resize(400, 200);
  window.show();
  QApplication::setActiveWindow(&window);
  memo->setFocus();
  for (const bool formatted : {false, true}) {
    TAutoCompletePopup list;
    list.SetSyntMemo(memo);
    list.SetStyles(&styles);
    list.SetOptions(formatted ? TAutoCompleteOptions(aoFormatted) : TAutoCompleteOptions());
    list.Items() << QStringLiteral("alpha") << QStringLiteral("beta");
    list.DisplayItems() << QStringLiteral("\\S1\\alpha\\S0\\ (red)") << QStringLiteral("beta");
    memo->SetText(QStringLiteral("x "));
    memo->SetCaretPos(TPoint{2, 0});
    list.Execute();
    ASSERT_TRUE(list.IsShown()) << formatted;
    list.List()->setCurrentRow(1);
    EXPECT_EQ(RedPixels(list.List()->grab().toImage()) > 10, formatted) << formatted;
    list.CloseUp(false);
  }
  if (const QByteArray shots = qgetenv("ZN_SCREENSHOT_DIR"); !shots.isEmpty())
    SaveCompletionShot(*memo, styles, QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("completion_list.png")));
}

} // namespace
