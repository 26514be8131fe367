// The popup framework: placement, showing without activation, the event
// filters that route keys while the editor keeps the focus, and closing.
#include "services/znPopupCtrl.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoHints.h"
#include "platform/znException.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace zn {

namespace {

// The minimum is applied last and wins a conflict: 500 with limits 100 and 300 gives 300, but with
// limits 400 and 300 it gives 400. A maximum of 0 or less means no upper limit.
int Limited(int value, int minimum, int maximum)
{
  if (maximum > 0)
    value = std::min(value, maximum);
  return std::max(value, minimum);
}

std::vector<QRect> ScreenMonitors()
{
  std::vector<QRect> result;
  for (const QScreen* screen : QGuiApplication::screens())
    result.push_back(screen->geometry());
  return result;
}

QSize PrimaryScreenSize()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

bool IsMousePress(QEvent::Type type)
{
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
         || type == QEvent::NonClientAreaMouseButtonPress;
}

// Watches the presses of the whole application while a popup is shown: a
// press on any widget outside the popup and its editor closes it.
class TPopupClickWatcher : public QObject
{
public:
  // The predicate decides what counts as outside, so the rules for the editor, the popup and its
  // extra controls stay in TPopupControl::Hook.
  TPopupClickWatcher(TPopupControl& popup, std::function<bool(QObject*)> outside)
    : FPopup(popup), FOutside(std::move(outside)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // Qt also sends a press to the native window object before the widget; isWidgetType skips that
    // one. The filter answers false, so the press that closes the popup still reaches its target.
    if (IsMousePress(event->type()) && watched->isWidgetType() && FOutside(watched))
      FPopup.CloseUp(false);
    return false;
  }

private:
  TPopupControl& FPopup;
  std::function<bool(QObject*)> FOutside;
};

} // namespace

// Works in three steps: find the monitor holding the anchor's top left corner, ask preferred for a
// size within the room there, then turn to the opposite side if that helps. Answers false, with
// out untouched, when the preferred size is empty. Constraints are applied both to the width
// offered and to the size returned.
bool PlacePopupAround(const QRect& anchor, const std::vector<QRect>& monitors, const QSize& screen,
                      TLayoutSide side, int minMaxWidth, const TPopupConstraints& c,
                      const std::function<QSize(int)>& preferred, QRect& out)
{
  QPoint pt = anchor.topLeft();
  QPoint origin(0, 0);
  int W = screen.width();
  int H = screen.height();
  for (const QRect& monitor : monitors)
    if (monitor.contains(pt)) {
      // From here to the point where origin is added back, pt is relative to the monitor, so it
      // can be compared with W and H directly. If no monitor holds the point, origin stays 0 and
      // the given screen size is used.
      origin = monitor.topLeft();
      W = monitor.width();
      H = monitor.height();
      pt -= origin;
      break;
    }
  const int aw = anchor.width();
  const int ah = anchor.height();
  const bool vertical = side == lsTop || side == lsBottom;
  // Above or below, the popup may run from the anchor's left edge to the monitor's right edge;
  // beside the anchor, the wider of the two sides counts.
  int largest = vertical ? W - pt.x() : std::max(W - pt.x() - aw, pt.x());
  largest = std::max(largest, minMaxWidth);
  largest = Limited(largest, c.MinWidth, c.MaxWidth);

  const QSize wanted = preferred(largest);
  if (wanted.width() <= 0 || wanted.height() <= 0)
    return false;
  const int w = Limited(wanted.width(), c.MinWidth, c.MaxWidth);
  const int h = Limited(wanted.height(), c.MinHeight, c.MaxHeight);

  if (vertical) {
    // With H 1080, an anchor at y 1000 of height 20 and h 200, 1220 exceeds 1080 and 1000 leaves
    // room above, so lsBottom becomes lsTop and the popup starts at 800. When neither side has
    // room, the requested side stays. The sum is 64 bits wide so that a huge h cannot overflow it.
    const bool overflows = qint64(pt.y()) + ah + h > H;
    if (side == lsBottom && overflows && pt.y() >= h)
      side = lsTop;
    else if (side == lsTop && pt.y() < h && !overflows)
      side = lsBottom;
    // Shifts the popup left until it fits: with W 1920, x 1800 and w 300 it starts at 1620. A
    // popup wider than the monitor starts at its left edge.
    if (pt.x() + w > W)
      pt.setX(std::max(0, W - w));
  } else {
    const bool overflows = qint64(pt.x()) + aw + w > W;
    if (side == lsRight && overflows && pt.x() >= w)
      side = lsLeft;
    else if (side == lsLeft && pt.x() < w && !overflows)
      side = lsRight;
  }
  pt += origin;
  QPoint at;
  switch (side) {
  case lsLeft: at = QPoint(pt.x() - w, pt.y()); break;
  case lsTop: at = QPoint(pt.x(), pt.y() - h); break;
  case lsRight: at = QPoint(pt.x() + aw, pt.y()); break;
  case lsBottom: at = QPoint(pt.x(), pt.y() + ah); break;
  }
  out = QRect(at, QSize(w, h));
  return true;
}

// -- the container and the hint

TznPopupContainer::TznPopupContainer()
  : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
  // Together with the window flags this keeps the focus in the editor, whose key events drive the
  // popup.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  // The sizing frame shows its cursor when the mouse passes over it.
  setMouseTracking(true);
}

void TznPopupContainer::SetSizable(bool value)
{
  FSizable = value;
  // A window's sizing frame: a raised edge around a band of the window's
  // colour, kSizingFrame wide in all.
  setFrameStyle(QFrame::Box | (value ? QFrame::Raised : QFrame::Plain));
  // A raised box is drawn as two lines around the middle band, so its width is 2 * 1 +
  // (kSizingFrame - 2), which is kSizingFrame; a plain box is just the one line.
  setLineWidth(1);
  setMidLineWidth(value ? kSizingFrame - 2 : 0);
  Q_ASSERT(frameWidth() == (value ? kSizingFrame : 1));
  Arrange();
}

void TznPopupContainer::SetContent(const TznControlCollection* controls, QWidget* inner)
{
  FControls = controls;
  FInner = inner;
  Arrange();
}

void TznPopupContainer::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  Arrange();
}

// Each docked control cuts a strip off r and the inner control gets what remains. Sides are
// handled in a fixed order, so top and bottom controls span the full width and left and right ones
// only the height between them. Controls of one side stack inward in collection order.
// ExtraControlsSize has to count the same controls, or the inner control would not get its
// preferred size.
void TznPopupContainer::Arrange()
{
  QRect r = contentsRect();
  for (const TAlign side : {alTop, alBottom, alLeft, alRight})
    for (int i = 0; FControls && i < FControls->Count(); ++i) {
      const TznControlItem* item = FControls->Items(i);
      QWidget* control = item->Control();
      if (!control || item->Align() != side || control->isHidden())
        continue;
      // A widget without a size hint reports an invalid size of -1; it is given one pixel instead.
      const QSize hint = control->sizeHint().expandedTo(QSize(1, 1));
      switch (side) {
      case alTop:
        control->setGeometry(r.left(), r.top(), r.width(), hint.height());
        r.setTop(r.top() + hint.height());
        break;
      case alBottom:
        // QRect::bottom is the last row inside, hence the + 1: with rows 0 to 99 and a height of
        // 20 the control starts at 80 and r then ends at 79.
        control->setGeometry(r.left(), r.bottom() + 1 - hint.height(), r.width(), hint.height());
        r.setBottom(r.bottom() - hint.height());
        break;
      case alLeft:
        control->setGeometry(r.left(), r.top(), hint.width(), r.height());
        r.setLeft(r.left() + hint.width());
        break;
      default:
        control->setGeometry(r.right() + 1 - hint.width(), r.top(), hint.width(), r.height());
        r.setRight(r.right() - hint.width());
        break;
      }
    }
  if (FInner)
    FInner->setGeometry(r);
  // Client controls share the inner control's rectangle and are raised, so a visible one covers
  // it. They take no room from the others.
  for (int i = 0; FControls && i < FControls->Count(); ++i)
    if (QWidget* control = FControls->Items(i)->Control(); control && FControls->Items(i)->Align() == alClient) {
      control->setGeometry(r);
      control->raise();
    }
}

// Bit 1 is the right edge and bit 2 the bottom edge, so the corner gives 3. With a width of 300
// and a frame of 4, x from 296 on counts as the right edge. The left and top edges do not resize.
int TznPopupContainer::EdgesAt(const QPoint& point) const
{
  if (!FSizable)
    return 0;
  const int frame = frameWidth();
  return (point.x() >= width() - frame ? 1 : 0) | (point.y() >= height() - frame ? 2 : 0);
}

void TznPopupContainer::mousePressEvent(QMouseEvent* event)
{
  FDragEdges = event->button() == Qt::LeftButton ? EdgesAt(event->position().toPoint()) : 0;
  // The position and size at the press are kept, and each move computes the new size from them, so
  // reaching the minimum during a drag leaves no lasting offset.
  FDragStart = event->globalPosition().toPoint();
  FDragSize = size();
  QFrame::mousePressEvent(event);
}

void TznPopupContainer::mouseMoveEvent(QMouseEvent* event)
{
  if (!FDragEdges) {
    // Indexed by the bits of EdgesAt: 0 none, 1 right, 2 bottom, 3 corner.
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::SizeHorCursor, Qt::SizeVerCursor,
                                             Qt::SizeFDiagCursor};
    setCursor(shapes[EdgesAt(event->position().toPoint())]);
    QFrame::mouseMoveEvent(event);
    return;
  }
  const QPoint moved = event->globalPosition().toPoint() - FDragStart;
  const int minimum = 2 * frameWidth() + 10;
  resize(std::max(minimum, FDragSize.width() + (FDragEdges & 1 ? moved.x() : 0)),
         std::max(minimum, FDragSize.height() + (FDragEdges & 2 ? moved.y() : 0)));
}

void TznPopupContainer::mouseReleaseEvent(QMouseEvent* event)
{
  // The drag state is cleared before OnUserResize runs, so the handler finds the drag finished. A
  // click that hits no edge does not call it.
  const bool dragged = FDragEdges != 0;
  FDragEdges = 0;
  QFrame::mouseReleaseEvent(event);
  if (dragged && OnUserResize)
    OnUserResize();
}

TznToolHint::TznToolHint(TPopupControl& owner)
  : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FOwner(owner)
{
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

void TznToolHint::SetActive(bool value)
{
  FActive = value;
  UpdatePlacement();
}

void TznToolHint::SetText(const QString& value)
{
  FText = value;
  UpdatePlacement();
}

void TznToolHint::SetLayoutSide(TLayoutSide value)
{
  FLayoutSide = value;
  UpdatePlacement();
}

void TznToolHint::SetFormatted(bool value)
{
  FProps.Formated = value;
  UpdatePlacement();
}

bool TznToolHint::DrawsFormatted() const
{
  const TFormattedHintRenderer& r = FormattedHintRenderer();
  return FProps.Formated && r.Measure && r.Draw;
}

// The 6 extra pixels in width are the 3 on each side that paintEvent leaves free, so both must
// change together. Plain text is wrapped at largestWidth less that margin, in a rectangle tall
// enough not to limit it; formatted text is measured without regard to largestWidth.
QSize TznToolHint::TextSize(int largestWidth) const
{
  if (DrawsFormatted()) {
    const QSize text = FormattedHintRenderer().Measure(FText, font(), FProps);
    return QSize(text.width() + 6, text.height() + 2 + 4);
  }
  const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(largestWidth - 6, 1), 1 << 20),
                                             Qt::TextWordWrap | Qt::TextExpandTabs, FText);
  return QSize(r.width() + 6, r.height() + 2 + 4);
}

// The anchor is the container's current geometry, so this must run after the container was moved
// or resized. Each setter calls it, and it both shows and hides the hint: an inactive hint, a
// closed popup, an empty text or a failed placement hides it.
void TznToolHint::UpdatePlacement()
{
  QRect rect;
  const bool visible = FActive && FOwner.IsShown() && !FText.isEmpty()
                    && PlacePopupAround(FOwner.Container()->geometry(), FOwner.Monitors(), PrimaryScreenSize(),
                                        FLayoutSide, FMinMaxWidth, Constraints,
                                        [this](int largest) { return TextSize(largest); }, rect);
  if (!visible) {
    hide();
    return;
  }
  setGeometry(rect);
  show();
  update();
}

void TznToolHint::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), palette().toolTipBase());
  painter.setPen(palette().toolTipText().color());
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (DrawsFormatted())
    FormattedHintRenderer().Draw(painter, FText, font(), FProps, rect().adjusted(3, 3, -3, -3));
  else
    painter.drawText(rect().adjusted(3, 1, -3, -1), Qt::TextWordWrap | Qt::TextExpandTabs, FText);
}

// -- TPopupControl

TPopupControl::TPopupControl(TComponent* owner)
  : TSyntMemoPlugin(owner), FContainer(std::make_unique<TznPopupContainer>())
{
  FToolHint = std::make_unique<TznToolHint>(*this);
  FControls = std::make_unique<TznControlCollection>(*this);
  Monitors = ScreenMonitors;
  // The size the user gave stays the popup's size.
  FContainer->OnUserResize = [this] {
    FWidth = FContainer->width();
    FHeight = FContainer->height();
    FToolHint->UpdatePlacement();
  };
}

// The container is laid out anew first, then UpdatePosition adapts the size of a shown popup to
// the changed strips.
void TPopupControl::ControlsChanged()
{
  FContainer->SetContent(FControls.get(), FInner);
  UpdatePosition();
}

void TPopupControl::SetShadow(bool value)
{
  if (value == FShadow)
    return;
  // Changing a window flag hides the window in Qt. Closing first makes that a regular close, with
  // filters removed and handlers called.
  CloseUp(false);
  FShadow = value;
  FContainer->setWindowFlag(Qt::NoDropShadowWindowHint, !value);
}

void TPopupControl::SetSizable(bool value)
{
  FContainer->SetSizable(value);
  UpdatePosition();
}

QSize TPopupControl::ExtraControlsSize() const
{
  QSize extra(0, 0);
  for (int i = 0; i < FControls->Count(); ++i) {
    const TznControlItem* item = FControls->Items(i);
    const QWidget* control = item->Control();
    if (!control || control->isHidden())
      continue;
    const QSize hint = control->sizeHint().expandedTo(QSize(1, 1));
    if (item->Align() == alTop || item->Align() == alBottom)
      extra.rheight() += hint.height();
    else if (item->Align() == alLeft || item->Align() == alRight)
      extra.rwidth() += hint.width();
  }
  return extra;
}

// Only the filters are removed; no close handler is called from here.
TPopupControl::~TPopupControl()
{
  Hook(false);
}

// May be called once only, before the first Popup. The container becomes the Qt parent and so owns
// the control, and show is needed because setParent hides a widget.
void TPopupControl::SetInnerControl(QWidget* inner)
{
  Q_ASSERT(!FInner && inner);
  FInner = inner;
  inner->setFocusPolicy(Qt::NoFocus);
  // The popup sizes itself; the control's own minimum must not enlarge it.
  inner->setMinimumSize(1, 1);
  inner->setParent(FContainer.get());
  inner->show();
  FContainer->SetContent(FControls.get(), inner);
}

bool TPopupControl::IsShown() const
{
  return FContainer->isVisible();
}

void TPopupControl::SetSyntMemo(TCustomSyntaxMemo* value)
{
  // Closing comes before the switch, so the filters are removed and the focus returned while the
  // old editor is still attached.
  if (value != SyntMemo())
    CloseUp(false);
  TSyntMemoPlugin::SetSyntMemo(value);
}

QSize TPopupControl::GetPreferredSize(int)
{
  return QSize(FWidth, FHeight);
}

bool TPopupControl::PlaceAround(const QRect& anchor, QRect& popupRect)
{
  const int frame = 2 * FContainer->frameWidth();
  // GetPreferredSize speaks of the inner control alone; the docked controls and both frame edges
  // are added here. An empty answer must become an invalid QSize first, since adding the frame
  // would make it look like a real size.
  const auto preferred = [&](int largest) {
    const QSize s = GetPreferredSize(largest);
    return s.width() > 0 && s.height() > 0 ? s + ExtraControlsSize() + QSize(frame, frame) : QSize();
  };
  if (!PlacePopupAround(anchor, Monitors(), PrimaryScreenSize(), FLayoutSide, FMinMaxWidth, Constraints, preferred,
                        popupRect))
    return false;
  // The handler may move or resize the rectangle, and by emptying it can refuse the placement.
  if (OnAdjustPopupPos) {
    OnAdjustPopupPos(anchor, popupRect);
    return !popupRect.isEmpty();
  }
  return true;
}

// Called for a shown popup it only moves it, or closes it when no place is found, without asking
// OnCanShow again. The anchor is kept for UpdatePosition.
void TPopupControl::Popup(const QRect& anchor)
{
  FAnchor = anchor;
  QRect rect;
  if (IsShown()) {
    if (PlaceAround(anchor, rect))
      FContainer->setGeometry(rect);
    else
      CloseUp(false);
    return;
  }
  TCustomSyntaxMemo* memo = SyntMemo();
  // While FClosing is set the popup cannot be opened again, so a close handler cannot restart it
  // halfway through CloseUp.
  if (!memo || !FInner || FClosing)
    return;
  bool show = true;
  if (OnCanShow)
    OnCanShow(this, show);
  if (!show || !PlaceAround(anchor, rect))
    return;
  FContainer->setGeometry(rect);
  // The container is shown before the filters go in, since eventFilter ignores events while it is
  // hidden. DoShow comes last, so handlers meet a popup that is fully set up and may close it.
  FContainer->show();
  Hook(true);
  DoShow();
}

void TPopupControl::UpdatePosition()
{
  if (!IsShown())
    return;
  QRect rect;
  if (!PlaceAround(FAnchor, rect)) {
    CloseUp(false);
    return;
  }
  FContainer->setGeometry(rect);
  FContainer->update();
  FToolHint->UpdatePlacement();
}

// The filters go first, so focus or window changes made by the handlers cannot close the popup a
// second time; FClosing stops a direct nested call. OnCloseUp and then DoCloseUp run while the
// container is still visible, and the guard hides it afterwards, even when one of them throws.
void TPopupControl::CloseUp(bool Accept)
{
  if (!IsShown() || FClosing)
    return;
  Hook(false);
  FClosing = true;
  // Whatever the handlers do, the popup ends hidden and the editor has the
  // focus back, unless the user moved it to another widget.
  const auto finish = qScopeGuard([this] {
    FToolHint->hide();
    QWidget* focused = QApplication::focusWidget();
    if (TCustomSyntaxMemo* memo = SyntMemo(); memo && (!focused || FContainer->isAncestorOf(focused)))
      memo->setFocus();
    FContainer->hide();
    FClosing = false;
  });
  if (OnCloseUp)
    OnCloseUp(this, Accept);
  DoCloseUp(Accept);
}

void TPopupControl::DoShow()
{
  if (OnShow)
    OnShow(this);
  DoChange();
}

void TPopupControl::DoCloseUp(bool)
{
}

void TPopupControl::DoChange()
{
  if (OnChange)
    OnChange(this);
}

// The change is reported from the event loop, after the caller has finished its own update. The
// popup may have closed by then, so IsShown is tested at delivery, not at posting.
void TPopupControl::PostChange()
{
  QMetaObject::invokeMethod(this, [this] { if (IsShown()) DoChange(); }, Qt::QueuedConnection);
}

void TPopupControl::ForwardKey(QKeyEvent* key)
{
  // The inner control never has the focus, so a copy of the key is sent to it directly, while the
  // original stays with the filter handling it.
  QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
  QCoreApplication::sendEvent(FInner, &copy);
}

bool TPopupControl::IsMoveKey(int key)
{
  switch (key) {
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
  case Qt::Key_End:
  case Qt::Key_Home:
  case Qt::Key_Up:
  case Qt::Key_Down:
    return true;
  default:
    return false;
  }
}

// Like the other event hooks, answers true when the event is used up and must not reach the
// editor. Descendants handle their own keys first and leave Escape to this one.
bool TPopupControl::EditorKey(QKeyEvent* key)
{
  if (key->key() != Qt::Key_Escape)
    return false;
  CloseUp(false);
  return true;
}

bool TPopupControl::EditorWheel(QWheelEvent*)
{
  CloseUp(false);
  return false;
}

bool TPopupControl::InnerEvent(QObject*, QEvent*)
{
  return false;
}

bool TPopupControl::WatchesEditor(QObject* watched) const
{
  // The hooked pointers are null while no filter is installed, so a null object must not match
  // them.
  return watched && (watched == FHookedEditor || watched == FHookedViewport);
}

bool TPopupControl::InsidePopup(QObject* watched) const
{
  auto* widget = qobject_cast<QWidget*>(watched);
  return widget && (widget == FContainer.get() || FContainer->isAncestorOf(widget) || widget == FToolHint.get());
}

// Switching off may be repeated and does nothing when no filter is installed; switching on
// requires an editor and no earlier hook. The hooked widgets are remembered, so removal reaches
// the same objects even if the editor has since moved to another window.
void TPopupControl::Hook(bool on)
{
  if (!on) {
    for (QWidget* w : {FHookedEditor.data(), FHookedViewport.data(), FHookedWindow.data()})
      if (w)
        w->removeEventFilter(this);
    FHookedEditor = FHookedViewport = FHookedWindow = nullptr;
    if (FInner) {
      FInner->removeEventFilter(this);
      if (auto* area = qobject_cast<QAbstractScrollArea*>(FInner))
        area->viewport()->removeEventFilter(this);
    }
    if (FClickWatcher) {
      qApp->removeEventFilter(FClickWatcher);
      // This can run inside the watcher's own eventFilter, when a press leads to CloseUp, so the
      // watcher must outlive the call.
      FClickWatcher->deleteLater();
      FClickWatcher = nullptr;
    }
    return;
  }
  TCustomSyntaxMemo* memo = SyntMemo();
  Q_ASSERT(memo && !FHookedEditor);
  FHookedEditor = memo;
  FHookedViewport = memo->viewport();
  FHookedWindow = memo->window();
  for (QWidget* w : {FHookedEditor.data(), FHookedViewport.data(), FHookedWindow.data()})
    w->installEventFilter(this);
  FInner->installEventFilter(this);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(FInner))
    area->viewport()->installEventFilter(this);
  // A press in the editor is left to eventFilter. For an extra control its CloseOnClick decides,
  // even though it lies inside the popup; for other widgets only the position inside or outside
  // counts.
  auto* watcher = new TPopupClickWatcher(*this, [this](QObject* w) {
    if (WatchesEditor(w))
      return false;
    const TznControlItem* item = FControls->ItemOf(qobject_cast<QWidget*>(w));
    return item ? item->CloseOnClick() : !InsidePopup(w);
  });
  watcher->setParent(this);
  FClickWatcher = watcher;
  qApp->installEventFilter(watcher);
  // A popup whose editor goes away just disappears.
  connect(memo, &QObject::destroyed, watcher, [this] {
    // The signal comes from the QObject destructor, when the editor part of the object is already
    // gone, so CloseUp with its handlers and setFocus is not used.
    Hook(false);
    FToolHint->hide();
    FContainer->hide();
  });
}

// Sorts events by their receiver: the editor and its viewport, the editor's window, and otherwise
// the inner control or its viewport, which go to InnerEvent. While closing, everything passes
// through untouched.
bool TPopupControl::eventFilter(QObject* watched, QEvent* event)
{
  if (!IsShown() || FClosing)
    return false;
  const QEvent::Type type = event->type();
  if (WatchesEditor(watched)) {
    switch (type) {
    case QEvent::ShortcutOverride:
      // The popup's keys must arrive as key presses, not as shortcuts of
      // the window's actions.
      if (static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Accepting makes Qt deliver the key as a KeyPress next, which then arrives at EditorKey.
        // Keys with a modifier remain available as shortcuts.
        event->accept();
        return true;
      }
      return false;
    case QEvent::KeyPress:
      return EditorKey(static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
      CloseUp(false);
      return false;
    case QEvent::Wheel:
      return EditorWheel(static_cast<QWheelEvent*>(event));
    default:
      if (IsMousePress(type))
        CloseUp(false);
      return false;
    }
  }
  if (watched == FHookedWindow) {
    // The popup is a separate window placed in screen coordinates, so it would not follow the
    // editor's window.
    if (type == QEvent::WindowDeactivate || type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide)
      CloseUp(false);
    return false;
  }
  return InnerEvent(watched, event);
}

// -- TSyntMemoPopup

TSyntMemoPopup::TSyntMemoPopup(TComponent* owner) : TPopupControl(owner)
{
}

bool TSyntMemoPopup::Execute()
{
  return false;
}

// An already handled command is left alone, and Handled stays false when Execute declines.
void TSyntMemoPopup::ExecuteCommand(int Command, void*, bool& Handled)
{
  if (Command == FCommandID && !Handled)
    Handled = Execute();
}

void TSyntMemoPopup::IsCommandEnabled(int Command, void*, bool& Enabled)
{
  if (Command == FCommandID)
    Enabled = true;
}

void TSyntMemoPopup::PopupAt(TPoint P)
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo)
    return;
  memo->Hints().Hide();
  const QPoint at = memo->viewport()->mapToGlobal(memo->CaretToClient(P));
  // With height 0 the popup opens directly at the caret point instead of below a line.
  int height = 0;
  // A line hidden in a collapsed block has no height on the screen.
  if (P.Y >= 0 && P.Y < memo->LineCount() && !memo->Folding().IsHidden(P.Y)) {
    ISyntMemoLayout& layout = memo->Layout();
    // In a wrapped line only the part holding the caret counts, so the popup opens right below
    // that part.
    height = layout.SubLineHeight(P.Y, layout.SubLineOf(P.Y, std::max(P.X, 0)));
  }
  Popup(QRect(at, QSize(10, height)));
}

// -- the list box

QVariant TznPopupListModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= FCount)
    return QVariant();
  // Texts are fetched only when the view asks for a row, so whatever FText reads must match FCount
  // until the next SetRows.
  if (role == Qt::DisplayRole)
    return FText ? FText(index.row()) : QString();
  if (role == Qt::SizeHintRole) {
    const auto* box = qobject_cast<const TznPopupListBox*>(QObject::parent());
    return QSize(box ? std::max(box->RowWidth(), 1) : 1, box ? box->RowHeightAt(index.row()) : 15);
  }
  return QVariant();
}

void TznPopupListModel::SetRows(int count, std::function<QString(int)> text)
{
  Q_ASSERT(count >= 0);
  // Count and text function change together inside the reset, so the view does not see one without
  // the other.
  beginResetModel();
  FCount = count;
  FText = std::move(text);
  endResetModel();
}

TznPopupListBox::TznPopupListBox() : FModel(this)
{
  setModel(&FModel);
  setUniformItemSizes(true);
  setLayoutMode(QListView::SinglePass);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With this mode the scroll bar's value is a row number, which TopRow and SetTopRow depend on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // setModel creates the selection model, so the connection must follow it; another setModel call
  // would lose it.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
}

int TznPopupListBox::currentRow() const
{
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TznPopupListBox::setCurrentRow(int row)
{
  if (row < 0 || row >= count()) {
    selectionModel()->clear();
    return;
  }
  setCurrentIndex(FModel.index(row));
}

QString TznPopupListBox::RowText(int row) const
{
  return FModel.data(FModel.index(row), Qt::DisplayRole).toString();
}

// A model reset drops the current row without a signal from the selection model. Selecting row 0
// then emits the change by itself; in the other case -1 is emitted here, so listeners hear of
// every new list.
void TznPopupListBox::SetRows(int count, std::function<QString(int)> text, bool select)
{
  FModel.SetRows(count, std::move(text));
  if (select && count > 0)
    setCurrentRow(0);
  else
    emit currentRowChanged(-1);
}

void TznPopupListBox::SetRowHeight(int value)
{
  if (value < 1 || value == FRowHeight)
    return;
  FRowHeight = value;
  // The view keeps the size of its first row: it must ask again.
  doItemsLayout();
}

void TznPopupListBox::SetRowHeights(std::function<int(int)> heightOf)
{
  if (!heightOf && !FRowHeightOf)
    return;
  // An empty function returns to the single FRowHeight for all rows.
  FRowHeightOf = std::move(heightOf);
  // With one height for all the view asks the first row only.
  setUniformItemSizes(!FRowHeightOf);
  doItemsLayout();
}

void TznPopupListBox::SetRowWidth(int value)
{
  value = std::max(value, 0);
  if (value == FRowWidth)
    return;
  FRowWidth = value;
  setHorizontalScrollBarPolicy(value > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  doItemsLayout();
}

int TznPopupListBox::TopRow() const
{
  return verticalScrollBar()->value();
}

void TznPopupListBox::SetTopRow(int row)
{
  // The inner max keeps the upper bound at 0 for an empty list, as clamp needs bounds in order.
  verticalScrollBar()->setValue(std::clamp(row, 0, std::max(count() - 1, 0)));
}

// -- TSyntMemoPopupList

TSyntMemoPopupList::TSyntMemoPopupList(TComponent* owner) : TSyntMemoPopup(owner), FList(new TznPopupListBox)
{
  FList->setFrameShape(QFrame::NoFrame);
  FList->setMouseTracking(true);
  // Hands the list over to the container, which deletes it.
  SetInnerControl(FList);
  // Through PostChange the handlers run after the list has finished changing, and not at all if
  // the popup has closed meanwhile.
  connect(FList, &TznPopupListBox::currentRowChanged, this, [this] { PostChange(); });
}

void TSyntMemoPopupList::SetDropDownCount(int value)
{
  if (value < 0 || value > 100)
    throw Exception(QStringLiteral("Invalid drop-down count"));
  FDropDownCount = value;
}

// Accepting without a current row closes the popup but inserts nothing. AcceptItem runs before the
// container is hidden.
void TSyntMemoPopupList::DoCloseUp(bool Accept)
{
  if (Accept && FList->currentRow() >= 0)
    AcceptItem();
}

bool TSyntMemoPopupList::EditorKey(QKeyEvent* key)
{
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter is used up even when no row is current, so the editor gets no line break from it.
    CloseUp(true);
    return true;
  }
  if (IsMoveKey(key->key())) {
    ForwardKey(key);
    return true;
  }
  return TSyntMemoPopup::EditorKey(key);
}

bool TSyntMemoPopupList::EditorWheel(QWheelEvent* wheel)
{
  // One row per notch, upward when the wheel turns away from the user.
  FList->SetTopRow(FList->TopRow() - wheel->angleDelta().y() / 120);
  return true;
}

bool TSyntMemoPopupList::InnerEvent(QObject*, QEvent* event)
{
  switch (event->type()) {
  case QEvent::MouseButtonRelease: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && !FOnlyDblClick) {
      // Below the last row RowAt finds no row, so the selection is cleared and DoCloseUp has
      // nothing to accept. A release outside the viewport, after dragging off the list, closes
      // without accepting.
      FList->setCurrentRow(FList->RowAt(mouse->position().toPoint()));
      CloseUp(FList->viewport()->rect().contains(mouse->position().toPoint()));
      return true;
    }
    return false;
  }
  case QEvent::MouseButtonDblClick:
    CloseUp(FList->currentRow() >= 0);
    return true;
  case QEvent::MouseMove:
    if (FAutoSelect) {
      const int row = FList->RowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Positions without a row keep the current selection, and comparing with the current row
      // avoids selecting it again on each small move.
      if (row >= 0 && row != FList->currentRow())
        FList->setCurrentRow(row);
    }
    return false;
  default:
    return false;
  }
}

} // namespace zn
