// The character popup: a 16 x 16 grid of the narrow code page's
// characters; accepting inserts the current one.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "platform/znCodePages.h"
#include "services/znPopupCtrl.h"
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace zn {

// Shows the characters of a one-byte code page in a 16 x 16 grid and inserts the chosen one into
// the memo. The grid widget keeps the current column and row, and the popup derives the code from
// them. Keys reach the widget through the popup's key handler and come back to the popup's
// selection method, which the mouse handler also uses, so one callback can refuse either kind of
// move. Closing with acceptance turns the current cell into text.
QString CharacterOfCode(int code)
{
  Q_ASSERT(code >= 0 && code < 256);
  // The byte is decoded through the system code page; a result that is not exactly one character,
  // or is the replacement character, falls back to the character whose number equals the code.
  const QString text = NarrowToWide(QByteArray(1, char(code)), SystemAnsiCodePage());
  if (text.size() == 1 && text[0] != QChar::ReplacementCharacter)
    return text;
  return QString(QChar(char16_t(code)));
}

// Invariant: 0 <= FCol, FRow < 16.
class TznCharGrid : public QWidget
{
public:
  // Mouse tracking delivers move events with no button held, which InnerEvent needs for selecting
  // the cell under the pointer.
  explicit TznCharGrid(TznSelCharPopup& popup) : FPopup(popup) { setMouseTracking(true); }

  int Col() const { return FCol; }
  int Row() const { return FRow; }
  void MoveTo(int col, int row)
  {
    // Clamping here keeps the class invariant whatever the caller passes.
    FCol = std::clamp(col, 0, 15);
    FRow = std::clamp(row, 0, 15);
    update();
  }
  // The cell under a point of the grid; false outside the cells.
  bool CellAt(const QPoint& pt, int& col, int& row) const
  {
    // The step includes the grid line, so a point on a line belongs to the cell left of it or
    // above it: with cells 20 wide and a line of 1, x = 20 gives 20 / 21 = 0 and x = 21 gives 1.
    const int w = FPopup.CellWidth() + TznSelCharPopup::kGridLine;
    const int h = FPopup.CellHeight() + TznSelCharPopup::kGridLine;
    // Tested before dividing, because integer division rounds towards zero and x = -5 would
    // otherwise land in column 0.
    if (pt.x() < 0 || pt.y() < 0)
      return false;
    col = pt.x() / w;
    row = pt.y() / h;
    return col < 16 && row < 16;
  }

protected:
  void keyPressEvent(QKeyEvent* key) override
  {
    int col = FCol, row = FRow;
    switch (key->key()) {
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Home: col = 0; break;
    case Qt::Key_End: col = 15; break;
    case Qt::Key_PageUp: row = 0; break;
    case Qt::Key_PageDown: row = 15; break;
    default: return;
    }
    // Going through the popup rather than MoveTo lets OnCanSelect refuse the move and posts the
    // change. Clamping first means Left in column 0 asks for column 0 again, not -1.
    FPopup.SelectCell(std::clamp(col, 0, 15), std::clamp(row, 0, 15));
  }

  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const int cw = FPopup.CellWidth(), ch = FPopup.CellHeight(), line = TznSelCharPopup::kGridLine;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) {
        const QRect cell(c * (cw + line), r * (ch + line), cw, ch);
        const bool current = c == FCol && r == FRow;
        if (current)
          painter.fillRect(cell, palette().highlight());
        painter.setPen(current ? palette().highlightedText().color() : palette().text().color());
        // Codes below 32 get no text, but their cells are still highlighted when current.
        const int code = c + 16 * r;
        if (code >= 32)
          painter.drawText(cell, Qt::AlignCenter, CharacterOfCode(code));
      }
    painter.setPen(palette().mid().color());
    for (int i = 1; i < 16; ++i) {
      // Line i lies just before cell i: with cells 20 wide and a line of 1, the first is at x =
      // 20, between cell 0 (0 to 19) and cell 1 (from 21).
      const int x = i * (cw + line) - line, y = i * (ch + line) - line;
      painter.drawLine(x, 0, x, height());
      painter.drawLine(0, y, width(), y);
    }
  }

private:
  TznSelCharPopup& FPopup;
  int FCol = 0;
  int FRow = 0;
};

// The grid's constructor just stores the reference to the popup, so it can be passed while the
// popup is still being built.
TznSelCharPopup::TznSelCharPopup(TComponent* owner) : TSyntMemoPopup(owner), FGrid(new TznCharGrid(*this))
{
  SetCommandID(smSelCharacter);
  SetInnerControl(FGrid);
  ToolHint()->SetActive(true);
}

// The grid's invariant keeps the result within 0 to 255, the range CharacterOfCode asserts. Row 4,
// column 1 gives 65.
int TznSelCharPopup::CurrentCode() const
{
  return 16 * FGrid->Row() + FGrid->Col();
}

// A refusal by OnCanSelect leaves the current cell as it was and posts no change.
void TznSelCharPopup::SelectCell(int col, int row)
{
  bool can = true;
  if (OnCanSelect)
    OnCanSelect(this, col, row, can);
  if (!can)
    return;
  FGrid->MoveTo(col, row);
  PostChange();
}

bool TznSelCharPopup::Execute()
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || memo->ReadOnly() || !memo->CanInsert(memo->CaretStrPos()))
    return false;
  // The memo's font is taken at each opening, so the grid draws its characters in the font the
  // editor uses at that time.
  FGrid->setFont(memo->font());
  PopupAt(memo->CaretPos());
  return true;
}

// There are 15 lines for 16 cells because the outer edge has none; paintEvent relies on the same
// layout.
QSize TznSelCharPopup::GetPreferredSize(int)
{
  return QSize(FCellWidth * 16 + 15 * kGridLine, FCellHeight * 16 + 15 * kGridLine);
}

bool TznSelCharPopup::EditorKey(QKeyEvent* key)
{
  const int k = key->key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
    CloseUp(true);
    return true;
  }
  // Left and Right are tested separately from IsMoveKey; these keys go to the grid's
  // keyPressEvent, which works out the new cell.
  if (IsMoveKey(k) || k == Qt::Key_Left || k == Qt::Key_Right) {
    ForwardKey(key);
    return true;
  }
  return TSyntMemoPopup::EditorKey(key);
}

bool TznSelCharPopup::InnerEvent(QObject*, QEvent* event)
{
  int col = 0, row = 0;
  switch (event->type()) {
  case QEvent::MouseButtonRelease: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
      return false;
    const bool inside = FGrid->rect().contains(mouse->position().toPoint());
    if (inside && FGrid->CellAt(mouse->position().toPoint(), col, row))
      SelectCell(col, row);
    // A left release outside the grid closes without accepting, so nothing is inserted.
    CloseUp(inside);
    return true;
  }
  case QEvent::MouseMove:
    // Comparing with the current cell keeps OnCanSelect and the change notice from running for
    // every pixel moved within one cell.
    if (FAutoSelect && FGrid->CellAt(static_cast<QMouseEvent*>(event)->position().toPoint(), col, row)
        && (col != FGrid->Col() || row != FGrid->Row()))
      SelectCell(col, row);
    return false;
  default:
    return false;
  }
}

void TznSelCharPopup::DoCloseUp(bool Accept)
{
  if (!Accept || !SyntMemo())
    return;
  SyntMemo()->InsertText(CharacterOfCode(CurrentCode()));
}

void TznSelCharPopup::DoChange()
{
  // The code is shown as upper-case hexadecimal padded to two digits, so 10 becomes $0A.
  if (FShowCodeHint)
    ToolHint()->SetText(QStringLiteral("Char code: $%1").arg(QString::number(CurrentCode(), 16).toUpper().rightJustified(2, QLatin1Char('0'))));
  TSyntMemoPopup::DoChange();
}

} // namespace zn
