// The formatted list popup under the completion list: columns lined up over
// the rows in view, the list's colour and font, rows of their own heights.
// The formatted text renderer is replaced by a stand-in with simple
// measures, so that the expected sizes can be worked out by hand.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoHints.h"
#include "services/znPopupCtrl.h"
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace {

constexpr int kCharWidth = 10;
constexpr int kTextHeight = 12;
constexpr int kPictureHeight = 30;
const QString kColumn = QStringLiteral("\\T\\");
const QString kPicture = QStringLiteral("\\I0\\");

// What a row was drawn with.
struct TDrawnRow
{
  QString Text;
  std::vector<int> Columns;
  int PointSize = 0;
};

// Every character is kCharWidth wide, "\T\" separates columns, a picture
// code takes no width but makes its line kPictureHeight high.
int PieceWidth(QString piece) { return int(piece.remove(kPicture).size()) * kCharWidth; }

TFormattedHintRenderer StandInRenderer(std::vector<TDrawnRow>& drawn)
{
  TFormattedHintRenderer r;
  r.Measure = [](const QString& text, const QFont&, const THintProps&) {
    int width = 0;
    for (const QString& piece : text.split(kColumn))
      width += PieceWidth(piece);
    return QSize(width, text.contains(kPicture) ? kPictureHeight : kTextHeight);
  };
  r.Draw = [](QPainter&, const QString&, const QFont&, const THintProps&, const QRect&) {};
  r.MeasureColumns = [](const QString& text, const QFont&, const THintProps&, int space) {
    std::vector<int> widths;
    for (const QString& piece : text.split(kColumn))
      widths.push_back(PieceWidth(piece) + space);
    return widths;
  };
  r.DrawRow = [&drawn](QPainter&, const QString& text, const QFont& font, const THintProps&, const QRect&, int,
                       const std::vector<int>& columns, bool) {
    drawn.push_back(TDrawnRow{text, columns, font.pointSize()});
  };
  return r;
}

class FormattedList : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Saved = FormattedHintRenderer();
    SetFormattedHintRenderer(StandInRenderer(Drawn));
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    Memo = new TSyntaxMemo(Window.get());
    layout->addWidget(Memo);
    Window->resize(600, 400);
    Window->show();
    QApplication::setActiveWindow(Window.get());
    Memo->setFocus();
    List = std::make_unique<TAutoCompletePopup>();
    List->SetSyntMemo(Memo);
    List->SetAutoSize(true);
  }
  void TearDown() override
  {
    List.reset();
    Window.reset();
    SetFormattedHintRenderer(Saved);
  }
  // Opens the list on the word typed at the end of "x ".
  void OpenOn(const QString& word)
  {
    Memo->SetText(QStringLiteral("x ") + word);
    Memo->SetCaretPos(TPoint{int(word.size()) + 2, 0});
    Memo->ExecCommand(smAutoComplete);
  }
  // The rows as the list paints them now.
  std::vector<TDrawnRow> Paint()
  {
    Drawn.clear();
    List->List()->grab();
    return Drawn;
  }
  int Frame() const { return 2 * List->Container()->frameWidth(); }

  TFormattedHintRenderer Saved;
  std::vector<TDrawnRow> Drawn;
  std::unique_ptr<QWidget> Window;
  TSyntaxMemo* Memo = nullptr;
  std::unique_ptr<TAutoCompletePopup> List;
};

// Each column is as wide as its widest piece among the rows in view, plus
// the column space; rows without a column code count for the first column.
TEST_F(FormattedList, ColumnsAreSizedOverTheRowsInView)
{
  List->Items() = QStringList{"alpha", "alps", "beta"};
  List->DisplayItems() = QStringList{"al" + kColumn + "pha", "a" + kColumn + "lps" + kColumn + "xy", "beta"};
  struct Case { const char* Typed; bool WithColumns; int Space; std::vector<int> Widths; };
  const Case cases[] = {
    {"", true, 8, {48, 38, 28}},
    {"al", true, 8, {28, 38, 28}},
    {"alph", true, 8, {28, 38}},
    {"b", true, 8, {48}},
    {"", true, 2, {42, 32, 22}},
    {"", false, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.Typed + "\", space " + std::to_string(c.Space));
    TAutoCompleteOptions options = List->Options();
    options.setFlag(aoWithColumns, c.WithColumns);
    List->SetOptions(options);
    List->SetColumnSpace(c.Space);
    OpenOn(QString::fromLatin1(c.Typed));
    ASSERT_TRUE(List->IsShown());
    EXPECT_EQ(List->ColumnWidths(), c.Widths);
    // Every row is drawn by the same widths, so their columns line up.
    const std::vector<TDrawnRow> rows = Paint();
    ASSERT_EQ(rows.size(), List->VisibleItems().size());
    for (const TDrawnRow& row : rows)
      EXPECT_EQ(row.Columns, c.Widths) << row.Text.toStdString();
    if (!c.Widths.empty()) {
      int total = 0;
      for (const int w : c.Widths)
        total += w;
      EXPECT_EQ(List->Container()->width(), std::max(total + 4, 50) + Frame());
    }
    List->CloseUp(false);
  }
}

// Only a column code makes columns; a literal backslash before a T, or a
// T after another code, does not.
TEST_F(FormattedList, ColumnCodesAreToldFromOtherText)
{
  List->Items() = QStringList{"item"};
  struct Case { const char* Display; bool Columns; };
  const Case cases[] = {
    {"a\\T\\b", true},
    {"a\\t\\b", true},
    {"a\\\\Tb", false},
    {"\\S1\\Tab", false},
    {"plain", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Display);
    List->DisplayItems() = QStringList{QString::fromLatin1(c.Display)};
    OpenOn(QString());
    ASSERT_TRUE(List->IsShown());
    EXPECT_EQ(!List->ColumnWidths().empty(), c.Columns);
    List->CloseUp(false);
  }
}

// Typing while the list is open sizes the columns again over what is left.
TEST_F(FormattedList, ColumnsFollowTheFilterWhileOpen)
{
  List->Items() = QStringList{"long", "lid"};
  List->DisplayItems() = QStringList{"longname" + kColumn + "x", "li" + kColumn + "yyy"};
  OpenOn(QStringLiteral("l"));
  ASSERT_TRUE(List->IsShown());
  EXPECT_EQ(List->ColumnWidths(), (std::vector<int>{88, 38}));
  QTest::keyClicks(Memo, QStringLiteral("i"));
  ASSERT_TRUE(List->IsShown());
  EXPECT_EQ(List->VisibleItems(), (std::vector<int>{1}));
  EXPECT_EQ(List->ColumnWidths(), (std::vector<int>{28, 38}));
  QTest::keyClick(Memo, Qt::Key_Backspace);
  ASSERT_TRUE(List->IsShown());
  EXPECT_EQ(List->VisibleItems(), (std::vector<int>{0, 1}));
  EXPECT_EQ(List->ColumnWidths(), (std::vector<int>{88, 38}));
}

// Unselected rows are filled with BgColor (the style's base colour when
// it is not valid); the rows are measured and drawn in the list's font.
TEST_F(FormattedList, BgColorAndFontAreApplied)
{
  List->Items() = QStringList{"one", "two"};
  struct Case { QColor Bg; int PointSize; bool Formatted; };
  const Case cases[] = {
    {QColor(200, 0, 0), 9, true},
    {QColor(0, 120, 40), 22, false},
    {QColor(), 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bg.name().toStdString() + " " + std::to_string(c.PointSize));
    List->SetOptions(c.Formatted ? TAutoCompleteOptions(aoFormatted) : TAutoCompleteOptions());
    List->SetBgColor(c.Bg);
    QFont font = List->Font();
    font.setPointSize(c.PointSize);
    List->SetFont(font);
    OpenOn(QString());
    ASSERT_TRUE(List->IsShown());
    EXPECT_EQ(List->BgColor(), c.Bg);
    EXPECT_EQ(List->Font().pointSize(), c.PointSize);
    if (!c.Formatted) {
      EXPECT_EQ(List->RowHeight(), QFontMetrics(font).height() + 2);
    }
    Drawn.clear();
    const QImage image = List->List()->grab().toImage();
    const std::vector<TDrawnRow> rows = Drawn;
    if (c.Formatted) {
      ASSERT_EQ(rows.size(), 2u);
      for (const TDrawnRow& row : rows)
        EXPECT_EQ(row.PointSize, c.PointSize);
    }
    const QRect unselected = List->List()->visualRect(List->List()->model()->index(1, 0));
    const QRect selected = List->List()->visualRect(List->List()->model()->index(0, 0));
    const QColor base = c.Bg.isValid() ? c.Bg : List->List()->style()->standardPalette().color(QPalette::Base);
    const QPoint inside(unselected.right() - 2, unselected.center().y());
    EXPECT_EQ(image.pixelColor(inside).rgb(), base.rgb());
    EXPECT_NE(image.pixelColor(QPoint(selected.right() - 2, selected.center().y())).rgb(), base.rgb());
    List->CloseUp(false);
  }
}

// Rows that are not fixed-height are as high as their own rendered line
// + 2 when the formatted rows differ; the fitted popup adds them up.
TEST_F(FormattedList, RowsOfTheirOwnHeights)
{
  List->Items() = QStringList{"a1", "a2", "a3"};
  const int plain = QFontMetrics(List->Font()).height() + 2;
  struct Case { const char* Name; QStringList Display; bool Fixed; bool Formatted; std::vector<int> Heights; };
  const Case cases[] = {
    {"pictures in some rows", {kPicture + "a1", "a2", kPicture + "a3"}, false, true,
     {kPictureHeight + 2, kTextHeight + 2, kPictureHeight + 2}},
    {"fixed rows", {kPicture + "a1", "a2", kPicture + "a3"}, true, true, {20, 20, 20}},
    {"codes shown as typed", {kPicture + "a1", "a2", kPicture + "a3"}, false, false, {plain, plain, plain}},
    {"no codes", {"a1", "a2", "a3"}, false, true,
     {std::max(plain, kTextHeight + 2), std::max(plain, kTextHeight + 2), std::max(plain, kTextHeight + 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    List->DisplayItems() = c.Display;
    List->SetFixedItemHeight(c.Fixed);
    List->SetItemHeight(20);
    List->SetOptions(c.Formatted ? TAutoCompleteOptions(aoFormatted) : TAutoCompleteOptions());
    OpenOn(QStringLiteral("a"));
    ASSERT_TRUE(List->IsShown());
    int sum = 0;
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(List->RowHeightAt(row), c.Heights[size_t(row)]) << row;
      EXPECT_EQ(List->List()->sizeHintForRow(row), c.Heights[size_t(row)]) << row;
      sum += c.Heights[size_t(row)];
    }
    EXPECT_EQ(List->Container()->height(), sum + 2 + Frame());
    // The view lays the rows out by those heights.
    EXPECT_EQ(List->List()->visualRect(List->List()->model()->index(2, 0)).top()
                - List->List()->visualRect(List->List()->model()->index(0, 0)).top(),
              c.Heights[0] + c.Heights[1]);
    List->CloseUp(false);
  }
}

} // namespace
