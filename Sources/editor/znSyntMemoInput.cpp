// Keyboard, mouse, input-method and drag-and-drop input of the control.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutterHost.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoAutoScroll.h"
#include "editor/znSyntMemoCompanions.h"
#include "platform/gui/znKeys.h"
#include "platform/gui/znClipboard.h"
#include "platform/znCodePages.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "text/gui/znClipboardText.h"
#include "text/gui/znOleDrag.h"
#include "text/znMemoStrings.h"
#include "platform/znUpdateScope.h"
#include <QApplication>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCharFormat>
#include <QScrollBar>
#include <QStyleHints>
#include <cmath>
#include <utility>

namespace zn {

namespace {

// Constant-initialized, so it is set before any static initializer of a
// higher layer installs its factory.
TDefaultKeyCommandsFactory gDefaultKeyCommands = nullptr;

} // namespace

void SetDefaultKeyCommandsFactory(TDefaultKeyCommandsFactory factory) { gDefaultKeyCommands = factory; }
TDefaultKeyCommandsFactory DefaultKeyCommandsFactory() { return gDefaultKeyCommands; }

ISyntKeyCommands* TCustomSyntaxMemo::KeysInUse() const
{
  if (FKeyMapping)
    return FKeyMapping.get();
  // Made on first use and kept: it holds this editor's key queue.
  if (!FDefaultKeys && gDefaultKeyCommands)
    FDefaultKeys = gDefaultKeyCommands();
  return FDefaultKeys.get();
}

int TCustomSyntaxMemo::PeekKeyCommand(quint16 Key) const
{
  ISyntKeyCommands* keys = KeysInUse();
  return keys ? keys->PeekCommand(const_cast<TCustomSyntaxMemo*>(this), Key) : 0;
}

int TCustomSyntaxMemo::StandardEditCommandOf(const QKeyEvent& Event)
{
  for (QKeySequence::StandardKey action : {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                           QKeySequence::Delete, QKeySequence::Undo, QKeySequence::SelectAll})
    if (Event.matches(action))
      return StandardEditCommand(action);
  return 0;
}

// -- keyboard

void TCustomSyntaxMemo::keyPressEvent(QKeyEvent* event)
{
  if (IsModifierQtKey(event->key())) {
    // The cursor follows the modifier keys while the mouse is over the text.
    if (underMouse())
      UpdateMouseCursor(viewport()->mapFromGlobal(QCursor::pos()), event->modifiers());
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const quint16 key = event->key() == Qt::Key_Backtab ? MakeShortCut(VK_TAB, ModifierBits(event->modifiers()) | scShift)
                                                       : ShortCutFromKeyEvent(*event);
  bool taken = false;
  ISyntKeyCommands* keys = KeysInUse();
  if (key) {
    if (keys)
      keys->AddKey(this, key);
    FPlugins.ForEach<IKeyMouseHandler>([&](IKeyMouseHandler* h) { return taken = h->HandleKey(key); });
    if (!taken) {
      // The mapping first; a platform key of a standard edit action that
      // it leaves unbound still runs that action.
      int command = keys ? keys->QueueCommand(this) : 0;
      if (!command)
        command = StandardEditCommandOf(*event);
      if (command) {
        ExecCommand(command);
        taken = true;
      }
    }
  }
  if (!taken) {
    // A character reaches the control as the insert-character command.
    // Ctrl or Alt chords produce no text of their own (Alt+E is the Edit
    // menu's key, not an "e"); Ctrl and Alt together are AltGr on some
    // keyboards and do type.
    const QString text = event->text();
    const bool chord = event->modifiers().testFlag(Qt::ControlModifier) !=
                       event->modifiers().testFlag(Qt::AltModifier);
    if (!text.isEmpty() && !chord) {
      for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() != 127) {
          char16_t ch = c.unicode();
          ExecCommand(smChar, &ch);
          taken = true;
        }
      if (taken && FOptions.testFlag(soHideCursorOnType) && underMouse())
        viewport()->setCursor(Qt::BlankCursor);
    }
  }
  if (taken)
    event->accept();
  else
    QAbstractScrollArea::keyPressEvent(event);
}

void TCustomSyntaxMemo::keyReleaseEvent(QKeyEvent* event)
{
  if (IsModifierQtKey(event->key()) && underMouse())
    UpdateMouseCursor(viewport()->mapFromGlobal(QCursor::pos()), event->modifiers());
  QAbstractScrollArea::keyReleaseEvent(event);
}

bool TCustomSyntaxMemo::focusNextPrevChild(bool next)
{
  if (FTabMode != tmDialog)
    return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

bool TCustomSyntaxMemo::event(QEvent* event)
{
  // Keys that are commands here, and the platform's keys of the standard
  // edit actions, win over the window's shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* ke = static_cast<const QKeyEvent*>(event);
    const quint16 key = ShortCutFromKeyEvent(*ke);
    if ((key && PeekKeyCommand(key)) || StandardEditCommandOf(*ke)) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

// -- input methods

void TCustomSyntaxMemo::inputMethodEvent(QInputMethodEvent* event)
{
  for (QChar c : event->commitString()) {
    char16_t ch = c.unicode();
    ExecCommand(smChar, &ch);
  }
  // The composition is drawn at the caret in the formats the input method
  // gives; its cursor is shown unless the method hides it.
  TPreedit preedit;
  preedit.Text = event->preeditString();
  preedit.Cursor = int(preedit.Text.size());
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::TextFormat) {
      const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
      if (format.isValid() && a.length > 0)
        preedit.Formats.push_back({a.start, a.length, format});
    } else if (a.type == QInputMethodEvent::Cursor) {
      preedit.Cursor = a.length > 0 ? a.start : -1;
    }
  }
  const bool changed = !preedit.Text.isEmpty() || !FPreedit.Text.isEmpty();
  FPreedit = std::move(preedit);
  if (changed)
    RepaintLines(FCaretPos.Y, FCaretPos.Y);
  event->accept();
}

QVariant TCustomSyntaxMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
  switch (query) {
  case Qt::ImCursorRectangle:
  case Qt::ImAnchorRectangle: {
    // The composition window sits at the caret (at the cursor within a
    // composition), kept inside the text area.
    const QRect area = TextArea();
    QPoint pt = CaretToClient(FCaretPos);
    if (FPreedit.Cursor > 0)
      pt.rx() += QFontMetrics(ZoomedFont()).horizontalAdvance(FPreedit.Text.left(FPreedit.Cursor));
    pt.setX(std::clamp(pt.x(), area.left(), area.right()));
    pt.setY(std::clamp(pt.y(), area.top(), area.bottom()));
    return QRect(viewport()->mapTo(this, pt), QSize(1, DefTextExt().height()));
  }
  case Qt::ImFont:
    return ZoomedFont();
  case Qt::ImCursorPosition:
    return std::min(FCaretPos.X, LineLength(FCaretPos.Y));
  case Qt::ImSurroundingText:
    return FCaretPos.Y < LineCount() ? Lines().Get(FCaretPos.Y) : QString();
  case Qt::ImEnabled:
    return !ReadOnly();
  default:
    return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// -- focus

void TCustomSyntaxMemo::focusInEvent(QFocusEvent* event)
{
  QAbstractScrollArea::focusInEvent(event);
  if (FOptions.testFlag(soAutoSelect))
    SelectAll();
  RestartCaretBlink();
  viewport()->update();
}

void TCustomSyntaxMemo::focusOutEvent(QFocusEvent* event)
{
  QAbstractScrollArea::focusOutEvent(event);
  FCaretTimer.stop();
  viewport()->update();
}

// -- mouse

void TCustomSyntaxMemo::MouseSelectTo(const QPoint& pt)
{
  const TPoint p = ValidCaretPos(ClientToCaret(pt.x(), pt.y()), false);
  FNavigating = true;
  ApplyCaret(p, p.Y > FCaretPos.Y || (p.Y == FCaretPos.Y && p.X >= FCaretPos.X));
  FNavigating = false;
}

void TCustomSyntaxMemo::mousePressEvent(QMouseEvent* event)
{
  const QPoint pt = event->position().toPoint();
  // Any press ends auto scroll and does nothing else; a middle press
  // starts it.
  if (FAutoScroll && FAutoScroll->Active()) {
    FAutoScroll->Stop();
    event->accept();
    return;
  }
  if (event->button() == Qt::MiddleButton && FOptionsEx.testFlag(soMiddleAutoScroll)) {
    MiddleAutoScroll().Start(pt);
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  FMouseDownPoint = pt;
  setFocus(Qt::MouseFocusReason);
  // The ruler only lets the margins marked on it be dragged.
  if (OnRuler(pt)) {
    if (event->button() == Qt::LeftButton)
      StartEdgeDrag(pt, mods);
    event->accept();
    return;
  }
  if (!TextArea().contains(pt)) {
    // A staple at column 0 stands in the strip left of the text.
    if (event->button() == Qt::LeftButton && StartEdgeDrag(pt, mods))
      event->accept();
    else if (FGutter->MousePress(pt, event->button(), mods))
      event->accept();
    else
      QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  TokenClicked(pt, event->button(), mods);
  bool stop = false;
  if (event->button() == Qt::LeftButton) {
    const bool triple = FLastDoubleClick.isValid() &&
                        FLastDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    FLastDoubleClick.invalidate();
    if (triple && !FOptions.testFlag(soDoubleClickLine)) {
      const TPoint p = ClientToCaret(pt.x(), pt.y());
      SelectLines(p.Y, p.Y);
      return;
    }
    if (StartEdgeDrag(pt, mods))
      return;
    const TPoint click = ValidCaretPos(ClientToCaret(pt.x(), pt.y()), false);
    if (FOptions.testFlag(soDragText) && !mods.testFlag(Qt::ShiftModifier) && HaveSelection() &&
        IsInSelection(click)) {
      FDragPending = true;
      return;
    }
    FSelecting = selMouse;
    FDragScrollTimer.start(100, this);
    if (!mods.testFlag(Qt::ShiftModifier)) {
      FSelecting = selNone;
      ResetSelection();
      FSelecting = selMouse;
      FAnchorCaret = click;
      FAnchorPos = CaretPosToStrPos(click);
    }
    TSyntSelectionMode mode = msNone;
    const bool alt = mods.testFlag(Qt::AltModifier), ctrl = mods.testFlag(Qt::ControlModifier);
    if (alt && ctrl)
      mode = msLine;
    else if (alt)
      mode = msColumn;
    else if (!mods && FOptions.testFlag(soKeepSelMode))
      mode = FSelectMode;
    if (OnGetMouseSelMode)
      OnGetMouseSelMode(this, mods, mode);
    SetSelectMode(mode);
    TPoint target = click;
    const int command = FSelectMode == msColumn ? smColSelGotoXY : FSelectMode == msNone ? smGotoXY : smSelGotoXY;
    ExecCommand(command, &target);
  } else if (event->button() == Qt::RightButton) {
    const TPoint click = ValidCaretPos(ClientToCaret(pt.x(), pt.y()), false);
    if (FOptionsEx.testFlag(soRightClickMoveCaret) && !IsInSelection(click))
      ApplyCaret(click, false);
  }
  FPlugins.ForEach<IKeyMouseHandler>([&](IKeyMouseHandler* h) {
    return stop = h->HandleMouseDown(event->button(), mods, pt.x(), pt.y());
  });
}

void TCustomSyntaxMemo::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint pt = event->position().toPoint();
  UpdateMouseCursor(pt, event->modifiers());
  if (FEdgeDrag.Active) {
    if (FEdgeDrag.Margin >= 0 && (event->buttons() & Qt::LeftButton))
      DragMarginTo(pt.x());
    return;
  }
  if (FGutter->MouseMove(pt, event->buttons()))
    return;
  if (!(event->buttons() & Qt::LeftButton))
    return;
  if (FDragPending) {
    if ((pt - FMouseDownPoint).manhattanLength() >= QApplication::startDragDistance()) {
      FDragPending = false;
      StartTextDrag();
    }
    return;
  }
  if (FSelecting == selMouse && TextArea().contains(pt))
    MouseSelectTo(pt);
}

// The token under a press may have a click handler of its lexer.
void TCustomSyntaxMemo::TokenClicked(const QPoint& pt, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
  TClientSyntAnalyzer* client = Source().SyntClient();
  if (!client)
    return;
  const TPoint p = ClientToCaret(pt.x(), pt.y());
  if (p.Y > LastLine() || p.X >= LineLength(p.Y))
    return;
  const int index = client->TokenIndexAt(CaretPosToStrPos(p));
  if (index < 0)
    return;
  // Tag-detect block rules may have replaced the token rule.
  if (auto* rule = dynamic_cast<TTokenRule*>(client->Tags(index).Rule.Get()); rule && rule->OnMouseClick)
    rule->OnMouseClick(this, index, button, mods);
}

// The text cursor over the text, the arrow over a selection that can be
// dragged; plug-ins have the last word.
void TCustomSyntaxMemo::UpdateMouseCursor(const QPoint& pt, Qt::KeyboardModifiers mods)
{
  // What a press would drag; not while a selection or a text drag runs.
  TSyntMemoPainter::TStapleHit staple;
  if (FEdgeDrag.Active ||
      (FSelecting == selNone && (DraggableMargin(pt, mods) >= 0 || StapleUnder(pt, mods, staple)))) {
    if (viewport()->cursor().shape() != Qt::SplitHCursor)
      viewport()->setCursor(Qt::SplitHCursor);
    return;
  }
  if (OnRuler(pt)) {
    if (viewport()->cursor().shape() != Qt::ArrowCursor)
      viewport()->setCursor(Qt::ArrowCursor);
    return;
  }
  if (!TextArea().contains(pt)) {
    if (pt.x() < GutterWidth())
      FGutter->UpdateCursor(pt);
    return;
  }
  Qt::CursorShape shape = Qt::IBeamCursor;
  if (FOptions.testFlag(soDragText) && HaveSelection() && FSelecting == selNone &&
      IsInSelection(ClientToCaret(pt.x(), pt.y())))
    shape = Qt::ArrowCursor;
  FPlugins.ForEach<IKeyMouseHandler>([&](IKeyMouseHandler* h) {
    h->GetCursor(pt.x(), pt.y(), mods, shape);
    return false;
  });
  if (viewport()->cursor().shape() != shape)
    viewport()->setCursor(shape);
}

void TCustomSyntaxMemo::mouseReleaseEvent(QMouseEvent* event)
{
  if (FEdgeDrag.Active && event->button() == Qt::LeftButton) {
    const TEdgeDrag drag = std::exchange(FEdgeDrag, TEdgeDrag());
    if (drag.Margin < 0)
      DropStaple(drag.Staple, event->position().toPoint().x());
    UpdateMouseCursor(event->position().toPoint(), event->modifiers());
    event->accept();
    return;
  }
  if (event->button() == Qt::MiddleButton && FAutoScroll)
    FAutoScroll->Released(event->position().toPoint());
  if (FDragPending) {
    // A click inside the selection without dragging just places the caret.
    FDragPending = false;
    const QPoint pt = event->position().toPoint();
    ApplyCaret(ValidCaretPos(ClientToCaret(pt.x(), pt.y()), false), false);
    ResetSelection();
  }
  if (FSelecting == selMouse)
    FSelecting = selNone;
  FDragScrollTimer.stop();
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void TCustomSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
  const QPoint pt = event->position().toPoint();
  if (event->button() != Qt::LeftButton || !TextArea().contains(pt)) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  FSelecting = selNone;
  FDragScrollTimer.stop();
  FDragPending = false;
  const TPoint p = ClientToCaret(pt.x(), pt.y());
  if (FOptions.testFlag(soDoubleClickLine)) {
    SelectLines(p.Y, p.Y);
  } else {
    ApplyCaret(ValidCaretPos(p, false), false);
    SelectWord();
  }
  FLastDoubleClick.start();
}

void TCustomSyntaxMemo::wheelEvent(QWheelEvent* event)
{
  const int lines = event->angleDelta().y() / 40;
  if (lines)
    SetScrollPosY(ScrollPosY() - lines);
  event->accept();
}

void TCustomSyntaxMemo::contextMenuEvent(QContextMenuEvent* event)
{
  // A menu of the gutter's own answered the press already.
  if (event->reason() == QContextMenuEvent::Mouse && FGutter->TakeRightClick()) {
    event->accept();
    return;
  }
  if (!FDefaultPopup || contextMenuPolicy() != Qt::DefaultContextMenu) {
    QAbstractScrollArea::contextMenuEvent(event);
    return;
  }
  // Built anew for every request, so the enabled states are current.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int command : {smUndo, smRedo, 0, smCut, smCopy, smPaste, smClearSelection, 0, smSelectAll}) {
    if (!command) {
      menu->addSeparator();
      continue;
    }
    // Only the commands the key mapping in use has an item for, with its
    // captions.
    QString caption = CommandCaption(command);
    if (ISyntKeyCommands* keys = KeysInUse(); keys && !keys->CommandItemCaption(command, caption))
      continue;
    QAction* action = menu->addAction(caption);
    action->setEnabled(IsCommandEnabled(command, nullptr));
    connect(action, &QAction::triggered, this, [this, command] { ExecCommand(command); });
  }
  if (OnContextPopup)
    OnContextPopup(this, menu);
  menu->popup(event->globalPos());
  event->accept();
}

void TCustomSyntaxMemo::enterEvent(QEnterEvent* event)
{
  QAbstractScrollArea::enterEvent(event);
  if (OnMouseEnter)
    OnMouseEnter(this);
}

void TCustomSyntaxMemo::leaveEvent(QEvent* event)
{
  QAbstractScrollArea::leaveEvent(event);
  if (OnMouseLeave)
    OnMouseLeave(this);
}

void TCustomSyntaxMemo::timerEvent(QTimerEvent* event)
{
  if (event->timerId() == FCaretTimer.timerId()) {
    FCaretBlinkOn = !FCaretBlinkOn;
    RepaintLines(FCaretPos.Y, FCaretPos.Y);
  } else if (event->timerId() == FDragScrollTimer.timerId()) {
    const QRect area = TextArea();
    const QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
    const int margin = FSelecting == selDrag ? 30 : INT_MAX / 2;
    if ((FSelecting == selMouse || FSelecting == selDrag) && !area.contains(pt) &&
        QRect(area.adjusted(-margin, -margin, margin, margin)).contains(pt)) {
      // Just outside the text area: the caret goes one line or column past
      // the edge, which scrolls the view.
      const QSize cell = DefTextExt();
      const QPoint clamped(std::clamp(pt.x(), area.left() - cell.width(), area.right() + cell.width()),
                           std::clamp(pt.y(), area.top() - 1, area.bottom() + 1));
      if (FSelecting == selMouse)
        MouseSelectTo(clamped);
      else
        ApplyCaret(DropCaret(clamped), true);
    }
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

// -- text margins and block staples

bool TCustomSyntaxMemo::OnRuler(const QPoint& pt) const
{
  const TznHorzRuler& ruler = *HorzRuler();
  return ruler.Visible() && pt.y() >= 0 && pt.y() < ruler.Height() && viewport()->rect().contains(pt);
}

int TCustomSyntaxMemo::DraggableMargin(const QPoint& pt, Qt::KeyboardModifiers mods) const
{
  const TznTextMargins& margins = *TextMargins();
  const bool ruler = OnRuler(pt);
  if (!margins.AllowDrag() || (!ruler && !TextArea().contains(pt)))
    return -1;
  if (!ruler && margins.DragWithCtrl() && !mods.testFlag(Qt::ControlModifier))
    return -1;
  // Within 2 pixels of the line in the text, of its mark on the ruler.
  DefTextExt(); // brings the painter up to the editor's font and lexer
  const int index = Painter().MarginNear(pt.x(), 2, ruler);
  return index >= 0 && margins.Items(index)->AllowDrag() ? index : -1;
}

bool TCustomSyntaxMemo::StapleUnder(const QPoint& pt, Qt::KeyboardModifiers mods,
                                    TSyntMemoPainter::TStapleHit& hit) const
{
  // The strip left of the text holds the staples of column 0.
  const QRect area = TextArea().adjusted(-TextMargin(), 0, 0, 0);
  if (!mods.testFlag(Qt::ControlModifier) || !area.contains(pt) || LineCount() == 0)
    return false;
  DefTextExt(); // brings the painter up to the editor's font and lexer
  const int line = ClientToCaret(pt.x(), pt.y()).Y;
  return line <= LastLine() && Painter().StapleNear(line, pt.x(), 1, hit);
}

bool TCustomSyntaxMemo::StartEdgeDrag(const QPoint& pt, Qt::KeyboardModifiers mods)
{
  TEdgeDrag drag;
  // A staple under Ctrl wins over a margin at the same place.
  if (!OnRuler(pt) && StapleUnder(pt, mods, drag.Staple))
    drag.Active = true;
  else
    drag.Active = (drag.Margin = DraggableMargin(pt, mods)) >= 0;
  if (!drag.Active)
    return false;
  FEdgeDrag = drag;
  viewport()->setCursor(Qt::SplitHCursor);
  return true;
}

void TCustomSyntaxMemo::DoDragTextMargin(TznTextMargin* Margin, int& Pos)
{
  if (OnDragTextMargin)
    OnDragTextMargin(this, Margin, Pos);
}

void TCustomSyntaxMemo::DragMarginTo(int x)
{
  TznTextMargins& margins = *TextMargins();
  // A handler may have taken margins away during the drag.
  if (FEdgeDrag.Margin >= margins.Count())
    return;
  TznTextMargin* margin = margins.Items(FEdgeDrag.Margin);
  int position = Painter().MarginPositionAt(x);
  DoDragTextMargin(margin, position);
  margin->SetPosition(std::max(0, position));
}

// The block's lines move by the whole columns between the staple and the
// mouse, both counted from the unscrolled start of the text; a move to the
// left stops at the block's least-indented line.
void TCustomSyntaxMemo::DropStaple(const TSyntMemoPainter::TStapleHit& staple, int x)
{
  const int cell = DefTextExt().width();
  const int mouse = x - TextArea().left() + FScrollPosX * cell;
  const int delta = int(std::lround(double(mouse - staple.X) / cell));
  if (delta == 0)
    return;
  const bool optimal = FOptions.testFlag(soOptimalFill) && FTabMode != tmSpaces;
  TUpdateScope update(*this);
  ShiftIndentation(staple.FirstLine, staple.LastLine, 0, delta, true, optimal);
}

// -- drag and drop

QMimeData* TCustomSyntaxMemo::SelectionMimeData() const
{
  auto* data = new QMimeData;
  const QString text = SelText();
  data->setText(text);
  // Beside the UTF-16 text, the narrow form the clipboard carries: the
  // buffer's code page, zero-terminated.
  QByteArray narrow = WideToNarrow(text, CharsetToCodePage(Lines().Charset()));
  narrow.append('\0');
  data->setData(ClipboardMimeType(CF_TEXT), narrow);
  if (FSelectMode == msColumn)
    data->setData(ClipboardMimeType(BlockTypeClipboardFormat()), QByteArray(1, char(2)));
  return data;
}

TPoint TCustomSyntaxMemo::DropCaret(const QPoint& pt) const
{
  return ValidCaretPos(ClientToCaret(pt.x(), pt.y()), false);
}

QMimeData* TCustomSyntaxMemo::DragMimeData(const QString& DragText) const
{
  auto* data = new QMimeData;
  QByteArray narrow = WideToNarrow(DragText, CharsetToCodePage(Lines().Charset()));
  narrow.append('\0');
  data->setData(ClipboardMimeType(CF_TEXT), narrow);
  data->setText(DragText);
  data->setData(ClipboardMimeType(BlockTypeClipboardFormat()), QByteArray(1, char(FSelectMode == msColumn ? 2 : 3)));
  if (FOptions.testFlag(soCopyAsRTF) && SelectionRtfExporter()) {
    QByteArray rtf = SelectionRtfExporter()(*const_cast<TCustomSyntaxMemo*>(this));
    if (!rtf.isEmpty()) {
      rtf.append('\0');
      data->setData(ClipboardMimeType(RtfClipboardFormat()), rtf);
    }
  }
  return data;
}

namespace {

int EffectOf(Qt::DropAction action)
{
  return action == Qt::MoveAction ? 2 : action == Qt::CopyAction ? 1 : 0;
}

Qt::DropAction ActionOf(int effect)
{
  return effect == 2 ? Qt::MoveAction : effect == 1 ? Qt::CopyAction : Qt::IgnoreAction;
}

// Copy with Ctrl held, else move.
int DropEffect(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::ControlModifier) ? 1 : 2; }

} // namespace

Qt::DropAction TCustomSyntaxMemo::ExecDrag(QDrag& Drag) { return Drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction); }

void TCustomSyntaxMemo::StartTextDrag()
{
  QString dragText = SelText();
  bool onlyCopy = false;
  if (OnOleBeginDrag)
    OnOleBeginDrag(this, dragText, onlyCopy);
  auto* drag = new QDrag(this);
  drag->setMimeData(DragMimeData(dragText));
  if (OnOleGiveFeedback)
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
      bool handled = false;
      OnOleGiveFeedback(this, EffectOf(action), handled);
    });
  FSelecting = selDrag;
  FDragFromHere = true;
  FDragScrollTimer.start(100, this);
  const Qt::DropAction action = ExecDrag(*drag);
  FDragScrollTimer.stop();
  // Dropped with a move somewhere that is not this editor (another editor
  // of the same text, another program): the text leaves here.
  if (action == Qt::MoveAction && FDragFromHere && !onlyCopy && HaveSelection())
    ClearSelection();
  FDragFromHere = false;
  if (FSelecting == selDrag) {
    // Cancelled, or dropped elsewhere.
    FSelecting = selNone;
    if (action == Qt::IgnoreAction)
      ResetSelection();
  }
}

void TCustomSyntaxMemo::dragEnterEvent(QDragEnterEvent* event)
{
  const QPoint screen = mapToGlobal(event->position().toPoint());
  int effect = EffectOf(event->proposedAction());
  bool handled = false;
  if (OnOleDragEnter)
    OnOleDragEnter(this, event->mimeData(), DragKeyState(event->buttons(), event->modifiers()), screen, effect, handled);
  if (handled) {
    event->setDropAction(ActionOf(effect));
    event->setAccepted(effect != 0);
    return;
  }
  const QMimeData* data = event->mimeData();
  // Without text the drag goes on to the widgets around the editor.
  if (!HasFormat(data, CF_TEXT) && !HasFormat(data, CF_UNICODETEXT) && !data->hasText()) {
    event->ignore();
    return;
  }
  if (!FDragFromHere) {
    ResetSelection();
    FSelecting = selDrag;
  }
  if (!hasFocus())
    setFocus(Qt::MouseFocusReason);
  event->setDropAction(ActionOf(DropEffect(event->modifiers())));
  event->accept();
}

void TCustomSyntaxMemo::dragMoveEvent(QDragMoveEvent* event)
{
  const QPoint pt = event->position().toPoint();
  int effect = 0;
  bool handled = false;
  if (OnOleDragOver)
    OnOleDragOver(this, event->mimeData(), DragKeyState(event->buttons(), event->modifiers()), mapToGlobal(pt), effect, handled);
  if (handled) {
    event->setDropAction(ActionOf(effect));
    event->setAccepted(effect != 0);
    return;
  }
  if (!TextArea().contains(pt)) {
    event->ignore();
    return;
  }
  const TSelecting was = FSelecting;
  FSelecting = selDrag;
  ApplyCaret(DropCaret(pt), true);
  FSelecting = was;
  // Only where the text takes an insertion.
  if (!CanInsert(CaretStrPos())) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return;
  }
  event->setDropAction(ActionOf(DropEffect(event->modifiers())));
  event->accept();
}

void TCustomSyntaxMemo::dragLeaveEvent(QDragLeaveEvent* event)
{
  if (FSelecting == selDrag && !FDragScrollTimer.isActive())
    FSelecting = selNone;
  event->accept();
}

void TCustomSyntaxMemo::dropEvent(QDropEvent* event)
{
  const QPoint pt = event->position().toPoint();
  int effect = EffectOf(event->dropAction());
  bool handled = false;
  if (OnOleDrop)
    OnOleDrop(this, event->mimeData(), DragKeyState(event->buttons(), event->modifiers()), mapToGlobal(pt), effect, handled);
  if (handled) {
    event->setDropAction(ActionOf(effect));
    event->setAccepted(effect != 0);
    return;
  }
  effect = DropEffect(event->modifiers());
  const TPoint target = DropCaret(pt);
  if (FDragFromHere) {
    // Moved or copied within this editor; the source need not delete.
    DropText(event->mimeData(), target, effect == 1, true);
    FDragFromHere = false;
  } else {
    DropForeign(event->mimeData(), target);
  }
  event->setDropAction(ActionOf(effect));
  event->accept();
}

// A drop that did not start in this editor: the text (narrow text decoded
// with the editor's charset) is inserted at the point, as a column block
// when the data says so.
void TCustomSyntaxMemo::DropForeign(const QMimeData* data, TPoint target)
{
  FSelecting = selNone;
  int blockType = 3;
  const QByteArray block = data->data(ClipboardMimeType(BlockTypeClipboardFormat()));
  if (!block.isEmpty())
    blockType = static_cast<unsigned char>(block.front());
  ApplyCaret(target, true);
  if (!CanInsert(CaretStrPos()))
    return;
  const QString text = GetDroppedText(data, Lines().Charset());
  if (text.isEmpty())
    return;
  TUpdateScope update(*this);
  ResetSelection();
  if (blockType == 2) {
    QStringList rows = text.split(QStringLiteral("\r\n"));
    if (rows.size() > 1 && rows.back().isEmpty())
      rows.pop_back();
    InsertColumnBlock(rows);
  } else {
    const int insertAt = CaretStrPos() + int(VirtualFill(FCaretPos).size());
    InsertText(text);
    SetSelection(std::min(insertAt, CaretStrPos()), std::abs(CaretStrPos() - insertAt), true);
  }
  FNeedRepaint = true;
}

void TCustomSyntaxMemo::DropText(const QMimeData* data, TPoint target, bool copy, bool fromSelf)
{
  FSelecting = selNone;
  if (fromSelf && IsInSelection(target)) {
    ResetSelection();
    return;
  }
  const bool column = data->hasFormat(ClipboardMimeType(BlockTypeClipboardFormat())) &&
                      data->data(ClipboardMimeType(BlockTypeClipboardFormat())).startsWith(char(2));
  const QString text = data->text();
  if (text.isEmpty())
    return;
  TUpdateScope update(*this);
  if (column) {
    QStringList rows = text.split(QStringLiteral("\r\n"));
    if (rows.size() > 1 && rows.back().isEmpty())
      rows.pop_back();
    const TRect block = FSelRect;
    if (fromSelf && !copy) {
      // Moving to the right of the block on a row it covers: the block's
      // removal shifts the drop point left by the block's width there.
      if (target.Y >= block.Top && target.Y <= block.Bottom) {
        const int left = ColumnToCaretPos({block.Left, target.Y});
        const int right = std::min(LineLength(target.Y), ColumnToCaretPos({block.Right, target.Y}));
        if (target.X >= right)
          target.X -= std::max(0, right - left);
      }
      ClearSelection();
    } else {
      ResetSelection();
    }
    FSelecting = selNone;
    ApplyCaret(target, true);
    const int column0 = CaretPosToColumn(target);
    InsertColumnBlock(rows);
    int width = 0;
    for (const QString& r : rows)
      width = std::max(width, int(r.size()));
    SetSelRect({column0, target.Y, column0 + width, target.Y + int(rows.size()) - 1});
  } else {
    int pos = CaretPosToStrPos({std::min(target.X, LineLength(target.Y)), target.Y});
    const bool moving = fromSelf && !copy;
    // A copy may land in virtual space; a move lands on the text that is
    // left once the selection is gone.
    const bool virtualTarget = !moving && (target.Y > LastLine() || target.X > LineLength(target.Y));
    if (moving) {
      const int start = FSelStart, length = FSelLength;
      const int before = TextLength();
      DeleteRange(start, length, false);
      const int removed = before - TextLength();
      if (pos > start)
        pos = std::max(start, pos - removed);
    }
    ResetSelection();
    ApplyCaret(virtualTarget ? target : StrPosToCaretPos(pos), true);
    const int insertAt = CaretStrPos() + int(VirtualFill(FCaretPos).size());
    InsertText(text);
    SetSelection(std::min(insertAt, CaretStrPos()), std::abs(CaretStrPos() - insertAt), true);
  }
  FNeedRepaint = true;
}

} // namespace zn
