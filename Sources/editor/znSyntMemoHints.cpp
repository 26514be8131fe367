/*
 * Picks the hint that fits the mouse's place over the editor and shows it in a tool tip window. An
 * event filter notes mouse moves and starts a delay timer; when it fires, Choose tries the gutter
 * or the text, and a hint that is found goes through Shown, which records its kind, the area it
 * holds for and its expiry. Moves within that area leave it alone, while clicks, keys, the wheel,
 * lost focus and scrolling hide it. Dragging the vertical thumb skips the timer and shows the top
 * line's number at once.
 */
#include "editor/znSyntMemoHints.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutterHost.h"
#include "editor/znSyntMemoPaint.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

namespace zn {

namespace {
// Gutter and multi-line token hints stand this far below the mouse.
constexpr int kBelowMouse = 16;
// Room between the hint window's frame and its contents.
constexpr int kPadding = 3;
// Plain hints wrap at this width.
constexpr int kMaxTextWidth = 480;
} // namespace

// ------------------------------------------------------------ the window

namespace {
// One renderer serves all hint windows. Being a local static it is built on first use, so it can
// be set during start-up whatever the order of initialisation.
TFormattedHintRenderer& FormattedRenderer()
{
  static TFormattedHintRenderer renderer;
  return renderer;
}
} // namespace

void SetFormattedHintRenderer(TFormattedHintRenderer renderer) { FormattedRenderer() = std::move(renderer); }

const TFormattedHintRenderer& FormattedHintRenderer() { return FormattedRenderer(); }

TSyntHintWindow::TSyntHintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
  // The hint must not take the focus: the editor's FocusOut hides hints, so an activated window
  // would close itself.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TSyntHintWindow::ShowText(const QString& text, const QPoint& at, const THintProps& props)
{
  FText = text;
  // paintEvent looks at the image first, so an old one would hide the new text.
  FImage = QImage();
  FFont = props.Font.Name().isEmpty() ? QToolTip::font() : FontToQFont(props.Font);
  FColor = ColorToQColor(props.Color);
  // Formatted text needs both renderer functions; lacking either, the text is drawn plain.
  FFormatted = props.Formated && FormattedRenderer().Measure && FormattedRenderer().Draw;
  if (FFormatted) {
    // Drawing comes later, in paintEvent, so the settings are kept here rather than read from the
    // caller's props.
    FProps.Assign(props);
    FProps.Styles = props.Styles;
    FProps.Images = props.Images;
  }
  const QSize size = FFormatted ? FormattedRenderer().Measure(text, FFont, props)
                                : QFontMetrics(FFont).boundingRect(QRect(0, 0, kMaxTextWidth, 100000), Qt::TextWordWrap, text).size();
  // Each side gets 3 pixels of padding and 1 of frame, so text of 100 by 14 gives a window of 108
  // by 22. paintEvent insets its contents by the same 4 pixels.
  Place(at, size + QSize(2 * kPadding + 2, 2 * kPadding + 2));
}

void TSyntHintWindow::ShowImage(const QImage& image, const QPoint& at, const THintProps& props)
{
  FText.clear();
  FImage = image;
  FColor = ColorToQColor(props.Color);
  // An image gets only the frame's pixel on each side, which is why it is drawn at 1, 1.
  Place(at, image.size() + QSize(2, 2));
}

// Moved left when it would leave the desktop by its right edge.
void TSyntHintWindow::Place(const QPoint& at, const QSize& size)
{
  QPoint pos = at;
  if (const QScreen* screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : QGuiApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    // On a desktop whose right edge is 1919, a hint 200 wide asked for at 1800 would end at 2000
    // and moves to 1714. One wider than the desktop starts at its left edge.
    if (pos.x() + size.width() > desk.right() - 5)
      pos.setX(std::max(desk.left(), desk.right() - 5 - size.width()));
  }
  setGeometry(QRect(pos, size));
  show();
  // A window already shown at the same place and size would not repaint by itself, though its
  // contents are new.
  update();
}

void TSyntHintWindow::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), FColor);
  if (!FImage.isNull()) {
    p.drawImage(1, 1, FImage);
  } else if (FFormatted) {
    p.setFont(FFont);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    FormattedRenderer().Draw(p, FText, FFont, FProps, rect().adjusted(kPadding + 1, kPadding + 1, -kPadding - 1, -kPadding - 1));
  } else {
    p.setFont(FFont);
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(kPadding + 1, kPadding + 1, -kPadding - 1, -kPadding - 1), Qt::TextWordWrap, FText);
  }
  p.setPen(Qt::black);
  // Drawn last, so the frame lies over whatever the contents put at the edge.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ------------------------------------------------------------ choosing

TSyntMemoHints::TSyntMemoHints(TCustomSyntaxMemo& memo) : FMemo(memo), FWindow(std::make_unique<TSyntHintWindow>())
{
  // Both are watched: mouse moves and leaving count for the viewport only, while keys and focus
  // belong to the editor itself.
  memo.installEventFilter(this);
  memo.viewport()->installEventFilter(this);
  QScrollBar* vert = memo.verticalScrollBar();
  connect(vert, &QScrollBar::valueChanged, this, [this] { ScrollMoved(); });
  // Ends the line number hint, which has no expiry of its own.
  connect(vert, &QScrollBar::sliderReleased, this, [this] { Hide(); });
  connect(memo.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Hide(); });
}

TSyntMemoHints::~TSyntMemoHints() = default;

bool TSyntMemoHints::Visible() const { return FWindow->isVisible(); }

QString TSyntMemoHints::Text() const { return FWindow->isVisible() ? FWindow->Text() : QString(); }

// Also cancels a hint still waiting for its delay. FArea is kept, so after a click or key the same
// hint does not return until the mouse has left its area.
void TSyntMemoHints::Hide()
{
  FExpire.stop();
  FDelay.stop();
  FWindow->hide();
  FKind = hkNone;
}

// Only watches: the result is false for each event, so the editor still gets it.
bool TSyntMemoHints::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::MouseMove:
    // No hints while a button is held (selecting, dragging).
    if (watched == FMemo.viewport() && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
      Hide();
    else if (watched == FMemo.viewport())
      MouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    break;
  case QEvent::Leave:
    if (watched == FMemo.viewport()) {
      Hide();
      // Forgets the area, so coming back to the same spot can show the hint again.
      FArea = QRect();
    }
    break;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::Wheel:
  case QEvent::KeyPress:
  case QEvent::FocusOut:
    Hide();
    break;
  default: break;
  }
  return false;
}

void TSyntMemoHints::MouseMoved(const QPoint& pt)
{
  // The timer event carries no position, so the last one is kept for Choose.
  FMouse = pt;
  if (FArea.contains(pt))
    return;
  FArea = QRect();
  if (Visible())
    FWindow->hide();
  FExpire.stop();
  FKind = hkNone;
  // Each move restarts the timer, so the delay counts from when the mouse comes to rest.
  if (Props.ShowHints != 0)
    FDelay.start(std::max(1, Props.DelayBefore), this);
}

void TSyntMemoHints::timerEvent(QTimerEvent* event)
{
  if (event->timerId() == FDelay.timerId()) {
    // A QBasicTimer repeats until stopped; this makes it fire once.
    FDelay.stop();
    // A hint that cannot be made (a handler's error, a line the painter
    // fails on) is just not shown.
    try {
      Choose(FMouse);
    } catch (const std::exception&) {
      Hide();
    }
  } else if (event->timerId() == FExpire.timerId()) {
    // Expiry keeps FArea as well, so a hint that ran out does not pop up again under a mouse that
    // stays there.
    FExpire.stop();
    FWindow->hide();
    FKind = hkNone;
  }
}

void TSyntMemoHints::Choose(const QPoint& pt)
{
  if (FMemo.LineCount() == 0 || !FMemo.viewport()->rect().contains(pt))
    return;
  // GutterWidth() includes the separator's two pixels; over them HintTarget reports ghNone and no
  // hint appears.
  if (pt.x() < FMemo.GutterWidth())
    GutterHint(pt);
  else if (FMemo.TextArea().contains(pt))
    TextHint(pt);
}

bool TSyntMemoHints::GutterHint(const QPoint& pt)
{
  int line = -1;
  TCustomGutterObject* object = nullptr;
  QRect area;
  const TGutterHit hit = FMemo.GutterPart().HintTarget(pt, line, object, area);
  if (hit == ghExpandButton && (Props.ShowHints & THintProps::shCollapsed)) {
    // An expand button gives a hint only when its line heads a block found here.
    const int block = FMemo.Folding().IndexOfHeader(line);
    if (block >= 0 && !FMemo.Folding().DisableFolding()) {
      ShowCollapsed(block, area);
      return true;
    }
  }
  if (hit == ghObject && object && !object->Hint().isEmpty() && (Props.ShowHints & THintProps::shGutter)) {
    ShowText(hkGutter, object->Hint(), FMemo.viewport()->mapToGlobal(pt + QPoint(0, kBelowMouse)), area,
             Props.TimeGutter());
    return true;
  }
  return false;
}

bool TSyntMemoHints::TextHint(const QPoint& pt)
{
  const TPoint at = FMemo.ClientToCaret(pt.x(), pt.y());
  TSyntMemoPainter* painter = SyntMemoPainter(FMemo);
  if (painter && at.Y >= 0 && at.Y < FMemo.LineCount() && (Props.ShowHints & THintProps::shCollapsed)) {
    const QRect mark = painter->CollapseMarkRect(at.Y);
    if (mark.contains(pt)) {
      ShowCollapsed(FMemo.Folding().IndexOfHeader(at.Y), mark);
      return true;
    }
  }
  // Margins are tried before tokens, and the first one to show a hint ends the search.
  return MarginHint(pt) || TokenHint(pt);
}

// Within 2 pixels of a visible text margin's line; the hint stays while
// the mouse keeps within 5 pixels of where it showed.
bool TSyntMemoHints::MarginHint(const QPoint& pt)
{
  const TznTextMargins& margins = *FMemo.TextMargins();
  const QRect area = FMemo.TextArea();
  const int cell = FMemo.DefTextExt().width();
  for (int i = 0; i < margins.Count(); ++i) {
    const TznTextMargin* m = margins.Items(i);
    if (!m->Visible() || m->Hint().isEmpty())
      continue;
    // Absolute positions are in pixels, others in columns, while scrolling is in columns for both.
    // With the text at 40, cells 8 wide and 10 columns scrolled off, column 80 and pixel position
    // 640 both land at 600.
    const int x = margins.AbsolutePos() ? area.left() + m->Position() - FMemo.ScrollPosX() * cell
                                        : area.left() + (m->Position() - FMemo.ScrollPosX()) * cell;
    if (std::abs(pt.x() - x) > 2)
      continue;
    ShowText(hkMargin, m->Hint(), FMemo.viewport()->mapToGlobal(pt + QPoint(0, kBelowMouse)),
             QRect(pt - QPoint(5, 5), QSize(11, 11)), Props.TimeGutter());
    return true;
  }
  return false;
}

bool TSyntMemoHints::TokenHint(const QPoint& pt)
{
  // Null when there is no analyzer or it is of another kind, and then there are no token hints.
  auto* client = dynamic_cast<TClientSyntAnalyzer*>(FMemo.SyntClient());
  if (!(Props.ShowHints & THintProps::shTokens) || !client || !FMemo.OnGetTokenHint)
    return false;
  // The caret position nearest the point; the character under it is the
  // one before when the point lies left of that position.
  TPoint at = FMemo.ClientToCaret(pt.x(), pt.y());
  if (at.Y < 0 || at.Y >= FMemo.LineCount())
    return false;
  // With characters 8 wide from x 40, a point at 46 is nearest to caret position 1 at 48; since 48
  // lies to its right, the character meant is 0.
  if (at.X > 0 && FMemo.CaretToClient(at).x() > pt.x())
    --at.X;
  // Rejects points in the empty space after the line's last character.
  if (at.X >= FMemo.LineLength(at.Y) || FMemo.CaretToClient({at.X + 1, at.Y}).x() <= pt.x())
    return false;
  const int index = client->TokenIndexAt(FMemo.CaretPosToStrPos(at));
  if (index < 0)
    return false;
  QString text;
  FMemo.OnGetTokenHint(&FMemo, index, text);
  // The handler may have changed the text and with it the tokens.
  if (text.isEmpty() || index >= client->TokenCount())
    return false;
  const TSyntToken& token = client->Tags(index);
  const TPoint first = FMemo.StrPosToCaretPos(token.StartPos), last = FMemo.StrPosToCaretPos(token.EndPos);
  const QPoint a = FMemo.CaretToClient(first), b = FMemo.CaretToClient(last);
  const int height = FMemo.Layout().SubLineHeight(last.Y, FMemo.Layout().SubLineOf(last.Y, last.X));
  QRect area;
  QPoint showAt;
  // Equal heights are tested too, because a token on a single line may still be wrapped over two
  // rows.
  if (first.Y == last.Y && a.y() == b.y()) {
    // Both corners belong to the rectangle, hence the - 1: a token from 40 to 72 covers 40 to 71.
    area = QRect(QPoint(a.x(), a.y()), QPoint(b.x() - 1, a.y() + height - 1));
    showAt = QPoint(a.x(), area.bottom() + 1);
  } else {
    const QRect text = FMemo.TextArea();
    // A token over several rows has no simple outline, so its rows count over the text area's
    // whole width.
    area = QRect(QPoint(text.left(), a.y()), QPoint(text.right(), b.y() + height - 1));
    showAt = pt + QPoint(0, kBelowMouse);
  }
  ShowText(hkToken, text, FMemo.viewport()->mapToGlobal(showAt), area, Props.TimeTokens());
  return true;
}

// ------------------------------------------------------------ showing

void TSyntMemoHints::ShowText(TSyntHintKind kind, const QString& text, const QPoint& at, const QRect& area, int time)
{
  FWindow->ShowText(text, at, Props);
  Shown(kind, area, time);
}

void TSyntMemoHints::Shown(TSyntHintKind kind, const QRect& area, int time)
{
  FKind = kind;
  // In viewport coordinates, as MouseMoved compares it with the mouse; the window's own place is
  // global.
  FArea = area;
  // A time of zero or less keeps the hint up until something else hides it.
  if (time > 0)
    FExpire.start(time, this);
  else
    FExpire.stop();
}

QImage TSyntMemoHints::CollapsedImage(int block)
{
  const TCollapsedRanges& folding = FMemo.Folding();
  TSyntMemoPainter* const painter = SyntMemoPainter(FMemo);
  TMemoLayout* const layout = SyntMemoLayout(FMemo);
  if (block < 0 || block >= folding.Count() || !painter || !layout)
    return {};
  const TCollapsedRange& b = folding.Items(block);
  const int first = Props.ShowFirstLine ? b.Line : b.Line + 1;
  const int last = std::min(b.Line + std::min(b.LineCount - 1, Props.CollapsedLines()), FMemo.LineCount() - 1);
  // A block of one line has nothing to show once its header is left out.
  if (last < first)
    return {};
  // Each line one sub-line high.
  std::vector<int> heights;
  // Heights are added up first because the image needs its full size before painting starts.
  int total = 0;
  for (int line = first; line <= last; ++line) {
    heights.push_back(layout->GetLineInfo(line).Height(0));
    total += heights.back();
  }
  // Kept at 1 or more, since an image without width would be null.
  const int width = std::max(1, FMemo.TextArea().width() - 6);
  QImage image(width, std::max(1, total), QImage::Format_ARGB32_Premultiplied);
  image.fill(ColorToQColor(clWindow));
  QPainter p(&image);
  int y = 0;
  for (int line = first; line <= last; ++line) {
    const int h = heights[size_t(line - first)];
    // Clip and painter state are restored after each line, so one line's settings do not reach the
    // next.
    p.save();
    p.setClipRect(QRect(0, y, width, h));
    TLineRoutineArgs a;
    a.Mode = lrPaint;
    a.Canvas = &p;
    a.Line = line;
    a.Info = &layout->GetLineInfo(line);
    a.Rect = QRect(kPadding, y, width - kPadding, h);
    painter->LineRoutine(a);
    p.restore();
    y += h;
  }
  return image;
}

// At the text area's left edge just below the header line.
void TSyntMemoHints::ShowCollapsed(int block, const QRect& area)
{
  const QImage image = CollapsedImage(block);
  // Without a picture the window, FKind and FArea stay as they were.
  if (image.isNull())
    return;
  const int header = FMemo.Folding().Items(block).Line;
  const QPoint top = FMemo.CaretToClient({0, header});
  // A wrapped header has several sub-lines, and the picture must stand below the last of them.
  int height = 0;
  for (int sub = 0; sub < FMemo.Layout().SubLineCount(header); ++sub)
    height += FMemo.Layout().SubLineHeight(header, sub);
  FWindow->ShowImage(image, FMemo.viewport()->mapToGlobal(QPoint(FMemo.TextArea().left(), top.y() + height)), Props);
  Shown(hkCollapsed, area, Props.TimeCollapsed());
}

// While the thumb is dragged the top line's number shows at the right
// edge of the control, at the mouse's height.
void TSyntMemoHints::ScrollMoved()
{
  QScrollBar* bar = FMemo.verticalScrollBar();
  // The value also changes through the wheel, keys or code; then the text moves under the mouse
  // and a shown hint no longer fits.
  if (!bar->isSliderDown() || !(Props.ShowHints & THintProps::shScroll)) {
    Hide();
    return;
  }
  const int y = QCursor::pos().y();
  const QPoint at(FMemo.mapToGlobal(QPoint(FMemo.width(), 0)).x(), y);
  // TopLine() counts from 0, the number shown from 1.
  FWindow->ShowText(QStringLiteral("Line: %1").arg(FMemo.TopLine() + 1), at, Props);
  // Stops a pending mouse hint from replacing the line number during the drag.
  FDelay.stop();
  FExpire.stop();
  FKind = hkScroll;
}

} // namespace zn
