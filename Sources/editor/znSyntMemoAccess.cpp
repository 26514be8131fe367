// The control as the platform's edit-control protocol sees it: assistive
// tools read and change the text, the caret and the selection through the
// accessibility interfaces, in text positions.
#include "editor/znSyntMemo.h"
#include "text/znMemoStrings.h"
#include "platform/znUpdateScope.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <mutex>

namespace zn {

namespace {

// Keeps no state of its own: each call reads or changes the memo directly. Offsets are zero-based
// text positions, and end offsets are exclusive.
class TSyntMemoAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
  explicit TSyntMemoAccessible(TCustomSyntaxMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

  // The result travels as void*, so each cast must name its interface: with several base classes
  // the subobjects sit at different addresses, and a plain this would give the caller a wrong
  // pointer.
  void* interface_cast(QAccessible::InterfaceType type) override
  {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override
  {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = Memo()->MultiLine();
    s.readOnly = Memo()->ReadOnly();
    s.editable = !s.readOnly;
    s.selectableText = true;
    return s;
  }

  QString text(QAccessible::Text t) const override
  {
    // The value is the whole text; name, description and the rest come from the base class.
    return t == QAccessible::Value ? Memo()->Text() : QAccessibleWidget::text(t);
  }

  // -- QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override
  {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && selectionCount() == 1) {
      *startOffset = Memo()->SelStart();
      *endOffset = Memo()->SelStart() + Memo()->SelLength();
    }
  }
  int selectionCount() const override
  {
    // A column selection counts as none, because one start and end offset cannot describe a block
    // across lines; selection() then leaves both offsets at 0.
    return Memo()->SelectMode() != msColumn && Memo()->SelLength() > 0 ? 1 : 0;
  }
  // There is at most one selection, so adding one replaces the current one.
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int) override { Memo()->ResetSelection(); }
  // The caret ends at the larger of the two offsets.
  void setSelection(int, int startOffset, int endOffset) override
  {
    // Column mode has to end first, or selectionCount() would go on reporting 0 for the new range.
    if (Memo()->SelectMode() == msColumn)
      Memo()->SetSelectMode(msNone);
    // Offsets may come in either order: 9 and 4 select from 4 with length 5.
    Memo()->SetSelection(std::min(startOffset, endOffset), std::abs(endOffset - startOffset), false);
  }
  int cursorPosition() const override { return Memo()->CaretStrPos(); }
  void setCursorPosition(int position) override { Memo()->SetCaretStrPos(position); }
  QString text(int startOffset, int endOffset) const override
  {
    // The end is clamped against the clamped start, so a reversed range gives a length of 0, never
    // a negative one. SubText counts from 1: in a text of 10, offsets 8 and 50 become SubText(9,
    // 2).
    const int start = std::clamp(startOffset, 0, Memo()->TextLength());
    const int end = std::clamp(endOffset, start, Memo()->TextLength());
    return Memo()->Lines().SubText(start + 1, end - start);
  }
  int characterCount() const override { return Memo()->TextLength(); }
  QRect characterRect(int offset) const override
  {
    // Every character gets the same default cell size, whatever is drawn there.
    const QPoint pt = Memo()->CaretToClient(Memo()->StrPosToCaretPos(offset));
    return QRect(Memo()->viewport()->mapToGlobal(pt), Memo()->DefTextExt());
  }
  int offsetAtPoint(const QPoint& point) const override
  {
    const QPoint pt = Memo()->viewport()->mapFromGlobal(point);
    const TPoint caret = Memo()->ClientToCaret(pt.x(), pt.y());
    // A point to the right of a line's text resolves to the end of that line.
    const int length = Memo()->LineLength(caret.Y);
    return Memo()->CaretPosToStrPos({std::min(caret.X, length), caret.Y});
  }
  void scrollToSubstring(int startIndex, int endIndex) override
  {
    // The start is shown last, so it wins when the range is too large for both ends to fit.
    Memo()->MakeVisible(Memo()->StrPosToCaretPos(endIndex));
    Memo()->MakeVisible(Memo()->StrPosToCaretPos(startIndex));
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override
  {
    *startOffset = *endOffset = offset;
    return {};
  }

  // -- QAccessibleEditableTextInterface: refused edits change nothing
  void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
  // An empty range at offset makes the replacement a pure insertion.
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override
  {
    // Reversed offsets are accepted: 7 and 3 replace 4 characters from position 3.
    const int start = std::min(startOffset, endOffset);
    TUpdateScope update(*Memo());
    Memo()->ReplaceText(start, std::abs(endOffset - startOffset), text);
  }

private:
  // The cast holds because the constructor takes nothing but a TCustomSyntaxMemo.
  TCustomSyntaxMemo* Memo() const { return static_cast<TCustomSyntaxMemo*>(widget()); }
};

QAccessibleInterface* SyntMemoAccessibleFactory(const QString&, QObject* object)
{
  // A null result for other objects lets Qt go on to its other factories.
  if (auto* memo = qobject_cast<TCustomSyntaxMemo*>(object))
    return new TSyntMemoAccessible(memo);
  return nullptr;
}

} // namespace

void TCustomSyntaxMemo::InstallAccessibility()
{
  // Factories are registered for the whole process, so one installation serves all memos.
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(SyntMemoAccessibleFactory); });
}

// Call this after the buffer has changed. A negative Pos reports the whole text as replaced;
// otherwise the sign of Count tells insertion from removal, and 0 sends nothing. With Pos 4, a
// Count of 3 reads the new text by SubText(5, 3), while -3 sends three placeholder characters.
void TCustomSyntaxMemo::NotifyAccessibleText(int Pos, int Count)
{
  // Leaving early avoids copying text when no assistive tool is listening.
  if (!QAccessible::isActive())
    return;
  if (Pos < 0) {
    QAccessibleTextUpdateEvent e(this, 0, QString(), Text());
    QAccessible::updateAccessibility(&e);
  } else if (Count > 0) {
    QAccessibleTextInsertEvent e(this, Pos, Lines().SubText(Pos + 1, Count));
    QAccessible::updateAccessibility(&e);
  } else if (Count < 0) {
    // The removed characters are gone from the buffer by now; their count
    // is what the event carries.
    QAccessibleTextRemoveEvent e(this, Pos, QString(-Count, QChar::ReplacementCharacter));
    QAccessible::updateAccessibility(&e);
  }
}

// Caret and selection are sent together; with nothing selected, the selection event has equal
// start and end.
void TCustomSyntaxMemo::NotifyAccessibleCaret()
{
  if (!QAccessible::isActive())
    return;
  QAccessibleTextCursorEvent caret(this, CaretStrPos());
  QAccessible::updateAccessibility(&caret);
  QAccessibleTextSelectionEvent selection(this, FSelStart, FSelStart + FSelLength);
  QAccessible::updateAccessibility(&selection);
}

} // namespace zn
