// The completion list's columns drawn by the formatted text renderer: the
// rows, drawn one at a time, line their columns up as the renderer does
// for all of them at once.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoHints.h"
#include "output/znComplRend.h"
#include "platform/gui/znGraphics.h"
#include "services/znPopupCtrl.h"
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// The first column from the left of row's rectangle, from x on, that
// holds a dark pixel; -1 when none does.
int FirstInk(const QImage& image, const QRect& row, int from)
{
  for (int x = from; x <= row.right(); ++x)
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (qGray(image.pixel(x, y)) < 100)
        return x;
  return -1;
}

TEST(FormattedListColumns, RowsLineUpTheirSecondColumn)
{
  InstallFormattedHints();
  TSyntaxMemo memo;
  memo.resize(500, 300);
  memo.show();
  QApplication::setActiveWindow(&memo);
  memo.setFocus();
  TAutoCompletePopup list;
  list.SetSyntMemo(&memo);
  list.SetAutoSize(true);
  list.Items() = QStringList{"i", "integer"};
  list.DisplayItems() = QStringList{"i\\T\\X", "integer_value\\T\\X"};
  memo.SetText(QStringLiteral("x "));
  memo.SetCaretPos(TPoint{2, 0});
  list.Execute();
  ASSERT_TRUE(list.IsShown());

  TComplexRender whole;
  whole.SetLines(list.DisplayItems());
  whole.SetFont(QFontToFont(list.Font()));
  whole.Recalculate();
  EXPECT_EQ(list.ColumnWidths(), whole.ColumnWidths());
  ASSERT_EQ(list.ColumnWidths().size(), 2u);

  TznPopupListBox& box = *list.List();
  box.setCurrentRow(-1);
  const QImage image = box.grab().toImage();
  const QRect first = box.visualRect(box.model()->index(0, 0));
  const QRect second = box.visualRect(box.model()->index(1, 0));
  // The "X" stands where the first column ends, in both rows.
  const int x0 = FirstInk(image, first, first.left() + list.ColumnWidths()[0] - 2);
  const int x1 = FirstInk(image, second, second.left() + list.ColumnWidths()[0] - 2);
  ASSERT_GE(x0, 0);
  EXPECT_EQ(x0, x1);
  EXPECT_GT(x0, first.left() + QFontMetrics(list.Font()).horizontalAdvance(QStringLiteral("integer")));
  if (const QByteArray shots = qgetenv("ZN_SCREENSHOT_DIR"); !shots.isEmpty())
    list.Container()->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("completion_columns.png")));
  list.CloseUp(false);
}

} // namespace
