#include "edits/znEdits.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoStyles.h"
#include "platform/gui/znGraphics.h"
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace zn {

// -- TCustomSyntaxEdit

TCustomSyntaxEdit::TCustomSyntaxEdit(QWidget* parent) : TCustomSyntaxMemo(parent)
{
  SetMultiLine(false);
  Gutter().SetVisible(false);
  SetScrollBars(ssNone);
  SetTabMode(tmDialog);
  SetShowRightMargin(false);
  SetRightMargin(0);
  TextMargins()->Clear();
  SetTextMargin(0);
  HorzRuler()->SetVisible(false);
  setFocusPolicy(Qt::StrongFocus);
  SetFont(QFontToFont(QApplication::font()));
  SetOptions(Options() | soKeepCaretInText);
  Caret()->Insert()->SetWidth(-1);
  // The strip above the text area belongs to the edit; the editor keeps
  // its viewport.
  setViewportMargins(0, 1, 0, 0);
  resize(121, 25);
  AdjustHeight();
}

void TCustomSyntaxEdit::SetText(const QString& value)
{
  if (MultiLine() || !value.contains(QStringLiteral("\r\n"))) {
    TCustomSyntaxMemo::SetText(value);
    return;
  }
  QString joined = value;
  joined.remove(QStringLiteral("\r\n"));
  TCustomSyntaxMemo::SetText(joined);
}

void TCustomSyntaxEdit::ReplaceAll(const QString& value)
{
  SetSelection(0, TextLength());
  if (value.isEmpty())
    ClearSelection();
  else
    InsertText(value);
}

void TCustomSyntaxEdit::SetAutoSize(bool value)
{
  if (value == FAutoSize)
    return;
  FAutoSize = value;
  if (!value) {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
  AdjustHeight();
}

int TCustomSyntaxEdit::AutoHeight() const
{
  // The frame's room: one border pixel above and below the text on each
  // of the frame's layers, as the platform's edits have it.
  const int border = std::max(1, frameWidth());
  return QFontMetrics(FontToQFont(GetFont())).height() + border * 8;
}

void TCustomSyntaxEdit::AdjustHeight()
{
  if (!FAutoSize || frameShape() == QFrame::NoFrame)
    return;
  setFixedHeight(AutoHeight());
}

QSize TCustomSyntaxEdit::sizeHint() const { return {121, FAutoSize ? AutoHeight() : 25}; }

QSize TCustomSyntaxEdit::minimumSizeHint() const { return {FLeftInset + FRightInset + 16, sizeHint().height()}; }

QRect TCustomSyntaxEdit::TextAreaRect() const
{
  QRect r = contentsRect();
  r.adjust(FLeftInset, 1, -FRightInset, 0);
  return r;
}

void TCustomSyntaxEdit::SetTextInsets(int left, int right)
{
  if (left == FLeftInset && right == FRightInset)
    return;
  FLeftInset = left;
  FRightInset = right;
  setViewportMargins(left, 1, right, 0);
}

void TCustomSyntaxEdit::PaintFrameArea(QPainter& canvas)
{
  const QRect area = TextAreaRect();
  canvas.fillRect(QRect(area.left(), area.top() - 1, area.width(), 1), ColorToQColor(Color(), palette()));
}

bool TCustomSyntaxEdit::event(QEvent* event)
{
  const bool done = TCustomSyntaxMemo::event(event);
  if (event->type() == QEvent::Paint) {
    QPainter canvas(this);
    PaintFrameArea(canvas);
  } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    AdjustHeight();
  }
  return done;
}

void TCustomSyntaxEdit::changeEvent(QEvent* event)
{
  TCustomSyntaxMemo::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    update();
}

void TCustomSyntaxEdit::focusInEvent(QFocusEvent* event)
{
  TCustomSyntaxMemo::focusInEvent(event);
  if (FAutoSelect && event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason
      && event->reason() != Qt::ActiveWindowFocusReason)
    SelectAll();
}

// -- TButtonProps

void TButtonProps::Changed()
{
  if (FOwner)
    FOwner->ButtonChanged(FIndex);
}

void TButtonProps::SetGlyph(const QImage& v)
{
  FGlyph = v;
  Changed();
}

QImage TButtonProps::StateImage(int offset) const
{
  if (offset >= FImageCount)
    offset = 0;
  if (FGlyphImages && FImageIndex >= 0) {
    const size_t i = size_t(FImageIndex + offset);
    return i < FGlyphImages->size() ? (*FGlyphImages)[i] : QImage();
  }
  if (FGlyph.isNull())
    return {};
  const int w = FGlyph.width() / FImageCount;
  if (w <= 0)
    return {};
  QImage part = FGlyph.copy(offset * w, 0, w, FGlyph.height()).convertToFormat(QImage::Format_ARGB32);
  // The bottom-left pixel of the strip names the colour that shows through.
  const QRgb transparent = FGlyph.pixel(0, FGlyph.height() - 1);
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x)
      if (line[x] == transparent)
        line[x] = qRgba(0, 0, 0, 0);
  }
  return part;
}

int ButtonStateOffset(bool enabled, bool pressed, bool hot, bool checked)
{
  if (!enabled)
    return 1;
  if (pressed)
    return 2;
  if (hot)
    return checked ? 5 : 4;
  return checked ? 3 : 0;
}

// -- TCustomBtnSyntaxEdit

TCustomBtnSyntaxEdit::TCustomBtnSyntaxEdit(QWidget* parent) : TCustomSyntaxEdit(parent)
{
  setMouseTracking(true);
}

TCustomBtnSyntaxEdit::~TCustomBtnSyntaxEdit() = default;

TButtonProps* TCustomBtnSyntaxEdit::AddButton()
{
  FButtons.push_back(std::make_unique<TButtonProps>(this, ButtonCount()));
  LayoutButtons();
  return FButtons.back().get();
}

void TCustomBtnSyntaxEdit::LayoutButtons()
{
  const QRect client = contentsRect();
  const int h = client.height();
  int left = 0, right = 0;
  for (size_t i = 0; i < FButtons.size(); ++i) {
    TButtonProps& b = *FButtons[i];
    if (!b.Visible()) {
      b.FRect = QRect();
      continue;
    }
    QRect slot;
    if (b.Layout() == blRight) {
      right += b.Width();
      slot = QRect(client.right() + 1 - right, client.top(), b.Width(), h);
    } else {
      slot = QRect(client.left() + left, client.top(), b.Width(), h);
      left += b.Width();
    }
    if (b.UpDown() && i + 1 < FButtons.size()) {
      // The pair shares the slot: the upper part here, the lower part for
      // the next button, which takes no slot of its own.
      b.FRect = QRect(slot.left(), slot.top(), slot.width(), h / 2 + h % 2);
      TButtonProps& lower = *FButtons[++i];
      lower.FRect = lower.Visible() ? QRect(slot.left(), slot.top() + h / 2, slot.width(), h - h / 2) : QRect();
    } else {
      b.FRect = slot;
    }
  }
  SetTextInsets(left, right);
  update();
}

int TCustomBtnSyntaxEdit::ButtonAt(int x, int y) const
{
  for (const auto& b : FButtons)
    if (b->Visible() && b->Rect().contains(x, y))
      return b->Index();
  return -1;
}

void TCustomBtnSyntaxEdit::ButtonChanged(int /*index*/) { LayoutButtons(); }

void TCustomBtnSyntaxEdit::ButtonDown(int index)
{
  Q_ASSERT(index >= 0 && index < ButtonCount());
  FPressed = FHot = index;
  TButtonProps& b = *Button(index);
  if (b.OnMouseDown)
    b.OnMouseDown(&b);
  // A handler may have ended the press already (a list opened, say).
  if (FPressed != index)
    return;
  update(b.Rect());
  if (b.TrackTime() > 0)
    FTrackTimer.start(b.TrackDelay() > 0 ? b.TrackDelay() : b.TrackTime(), this);
}

void TCustomBtnSyntaxEdit::ButtonUp()
{
  if (FPressed >= 0)
    update(Button(FPressed)->Rect());
  const QPoint at = mapFromGlobal(QCursor::pos());
  FPressed = -1;
  FTrackTimer.stop();
  SetHot(ButtonAt(at.x(), at.y()));
}

void TCustomBtnSyntaxEdit::CancelPress()
{
  if (FPressed >= 0)
    ButtonUp();
  SetHot(-1);
}

void TCustomBtnSyntaxEdit::SetHot(int index)
{
  if (index >= 0 && (!Button(index)->Enabled() || !isEnabled()))
    index = -1;
  if (index == FHot)
    return;
  if (FHot >= 0 && FHot < ButtonCount())
    update(Button(FHot)->Rect());
  FHot = index;
  if (FHot >= 0)
    update(Button(FHot)->Rect());
}

void TCustomBtnSyntaxEdit::UpdateCursor(int index)
{
  if (index >= 0)
    setCursor(Button(index)->Cursor());
  else
    unsetCursor();
}

void TCustomBtnSyntaxEdit::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != FTrackTimer.timerId()) {
    TCustomSyntaxEdit::timerEvent(event);
    return;
  }
  if (FPressed < 0) {
    FTrackTimer.stop();
    return;
  }
  TButtonProps& b = *Button(FPressed);
  FTrackTimer.start(std::max(1, b.TrackTime()), this);
  if (FHot == FPressed && b.OnTrack)
    b.OnTrack(&b);
}

bool TCustomBtnSyntaxEdit::ButtonMouse(QMouseEvent* event)
{
  const QPoint pt = event->position().toPoint();
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    setFocus(Qt::MouseFocusReason);
    const int index = ButtonAt(pt.x(), pt.y());
    if (index < 0)
      return false;
    TButtonProps& b = *Button(index);
    if (event->button() == Qt::LeftButton && b.Enabled() && isEnabled()) {
      if (event->type() == QEvent::MouseButtonDblClick && b.OnDblClick)
        b.OnDblClick(&b);
      else
        ButtonDown(index);
    }
    UpdateCursor(index);
    return true;
  }
  case QEvent::MouseMove: {
    const int index = ButtonAt(pt.x(), pt.y());
    if (FPressed >= 0) {
      const int hot = index == FPressed ? FPressed : -1;
      if (hot != FHot) {
        FHot = hot;
        update(Button(FPressed)->Rect());
      }
      return true;
    }
    SetHot(index);
    UpdateCursor(FHot);
    return index >= 0;
  }
  case QEvent::MouseButtonRelease: {
    if (FPressed < 0)
      return false;
    const int index = ButtonAt(pt.x(), pt.y());
    TButtonProps& b = *Button(FPressed);
    // ButtonUp runs whatever the click does, even when it throws.
    struct TUp
    {
      TCustomBtnSyntaxEdit* Edit;
      ~TUp() { Edit->ButtonUp(); }
    } up{this};
    if (index == FPressed) {
      if (b.GlyphKind() == bgRadioButton || b.GlyphKind() == bgCheckBox)
        b.SetChecked(!b.Checked());
      if (b.OnClick)
        b.OnClick(&b);
    }
    return true;
  }
  default: return false;
  }
}

bool TCustomBtnSyntaxEdit::event(QEvent* event)
{
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::MouseButtonRelease:
    // Presses on the viewport reach the editor there; these are the ones
    // on the strips beside it.
    if (ButtonMouse(static_cast<QMouseEvent*>(event)))
      return true;
    break;
  case QEvent::ToolTip: {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = ButtonAt(help->pos().x(), help->pos().y());
    if (index >= 0 && !Button(index)->Hint().isEmpty()) {
      QToolTip::showText(help->globalPos(), Button(index)->Hint(), this, Button(index)->Rect());
      return true;
    }
    break;
  }
  default: break;
  }
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)
    CancelPress();
  return TCustomSyntaxEdit::event(event);
}

void TCustomBtnSyntaxEdit::mouseMoveEvent(QMouseEvent* event)
{
  // Over the text: no button is hot.
  if (FPressed < 0 && FHot >= 0) {
    SetHot(-1);
    UpdateCursor(-1);
  }
  TCustomSyntaxEdit::mouseMoveEvent(event);
}

void TCustomBtnSyntaxEdit::leaveEvent(QEvent* event)
{
  CancelPress();
  UpdateCursor(-1);
  TCustomSyntaxEdit::leaveEvent(event);
}

void TCustomBtnSyntaxEdit::resizeEvent(QResizeEvent* event)
{
  TCustomSyntaxEdit::resizeEvent(event);
  LayoutButtons();
}

void TCustomBtnSyntaxEdit::PaintFrameArea(QPainter& canvas)
{
  TCustomSyntaxEdit::PaintFrameArea(canvas);
  for (const auto& b : FButtons)
    if (b->Visible() && !b->Rect().isEmpty()) {
      const bool pressed = b->Index() == FPressed && FHot == FPressed;
      PaintButton(canvas, b->Index(), pressed, b->Index() == FHot);
    }
}

void TCustomBtnSyntaxEdit::PaintButton(QPainter& canvas, int index, bool pressed, bool hot)
{
  TButtonProps& b = *Button(index);
  if (!isEnabled() || !b.Enabled())
    pressed = hot = false;
  canvas.save();
  canvas.setClipRect(b.Rect());
  DrawButtonFace(canvas, b, pressed, hot);
  DrawButtonContent(canvas, b, pressed, hot);
  canvas.restore();
  if (b.OnPaint)
    b.OnPaint(&b, canvas, pressed, hot);
}

namespace {

bool UsesTheme(const TButtonProps& b)
{
  // Qt always draws through a style; "no theme" means the plain frames
  // drawn here instead.
  return b.ThemeUsing() != tuDoNotUse;
}

void PlainFrame(QPainter& canvas, const QRect& r, const QPalette& pal, bool pressed, bool hot, bool flat)
{
  canvas.fillRect(r, pal.button());
  if (flat && !pressed && !hot)
    return;
  const QColor light = pal.light().color(), dark = pal.dark().color();
  canvas.setPen(pressed ? dark : light);
  canvas.drawLine(r.topLeft(), r.topRight());
  canvas.drawLine(r.topLeft(), r.bottomLeft());
  canvas.setPen(pressed ? light : dark);
  canvas.drawLine(r.bottomLeft(), r.bottomRight());
  canvas.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void TCustomBtnSyntaxEdit::DrawButtonFace(QPainter& canvas, const TButtonProps& b, bool pressed, bool hot)
{
  const QRect r = b.Rect();
  const QPalette pal = palette();
  switch (b.GlyphKind()) {
  case bgStaticImage:
    canvas.fillRect(r, pal.button());
    canvas.setPen(pal.dark().color());
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
    return;
  case bgCustomImages: canvas.fillRect(r, ColorToQColor(Color(), pal)); return;
  default: break;
  }
  const bool enabled = isEnabled() && b.Enabled();
  const bool radioOrCheck = b.GlyphKind() == bgRadioButton || b.GlyphKind() == bgCheckBox;
  const bool down = pressed || (!radioOrCheck && b.Checked());
  if (radioOrCheck) {
    canvas.fillRect(r, ColorToQColor(Color(), pal));
    QStyleOptionButton opt;
    opt.initFrom(this);
    const int side = std::min({r.width(), r.height(), 13});
    opt.rect = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    opt.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | (b.Checked() ? QStyle::State_On : QStyle::State_Off)
                | (pressed ? QStyle::State_Sunken : QStyle::State_None) | (hot ? QStyle::State_MouseOver : QStyle::State_None);
    if (UsesTheme(b)) {
      style()->drawPrimitive(b.GlyphKind() == bgRadioButton ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                             &opt, &canvas, this);
    } else {
      canvas.setPen(pal.text().color());
      canvas.setBrush(pal.base());
      if (b.GlyphKind() == bgRadioButton)
        canvas.drawEllipse(opt.rect.adjusted(0, 0, -1, -1));
      else
        canvas.drawRect(opt.rect.adjusted(0, 0, -1, -1));
      if (b.Checked())
        canvas.fillRect(opt.rect.adjusted(3, 3, -3, -3), pal.text());
    }
    return;
  }
  if (!UsesTheme(b)) {
    PlainFrame(canvas, r, pal, down, hot, b.Flat());
    return;
  }
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.rect = r;
  opt.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | (down ? QStyle::State_Sunken : QStyle::State_Raised)
              | (hot ? QStyle::State_MouseOver : QStyle::State_None);
  if (b.Flat())
    opt.features |= QStyleOptionButton::Flat;
  if (b.Flat() && !down && !hot)
    canvas.fillRect(r, pal.button());
  else
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &canvas, this);
}

void TCustomBtnSyntaxEdit::DrawButtonContent(QPainter& canvas, const TButtonProps& b, bool pressed, bool hot)
{
  const QRect r = b.Rect().adjusted(1, 1, -1, -1).translated(pressed ? 1 : 0, pressed ? 1 : 0);
  const bool enabled = isEnabled() && b.Enabled();
  QStyleOption opt;
  opt.initFrom(this);
  opt.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
  switch (b.GlyphKind()) {
  case bgScrollDown:
  case bgScrollUp: {
    const int side = std::min(r.width(), r.height());
    opt.rect = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    // The halves of an up-down pair take the spin look.
    const bool up = b.GlyphKind() == bgScrollUp;
    const bool spin = up ? b.UpDown() : b.Index() > 0 && Button(b.Index() - 1)->UpDown();
    const QStyle::PrimitiveElement arrow = spin ? (up ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown)
                                                : (up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown);
    style()->drawPrimitive(arrow, &opt, &canvas, this);
    return;
  }
  case bgEllipsis: {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(enabled ? palette().buttonText() : palette().mid());
    const QPoint c = r.center();
    for (int dx : {-4, 0, 4})
      canvas.drawRect(c.x() + dx - 1, c.y(), 2, 2);
    return;
  }
  case bgRadioButton:
  case bgCheckBox: return;
  default: break;
  }
  const QImage image = b.StateImage(ButtonStateOffset(enabled, pressed, hot, b.Checked()));
  const QString caption = b.Caption();
  const QFontMetrics fm(font());
  const int imageWidth = image.isNull() ? 0 : image.width();
  const int gap = caption.isEmpty() || imageWidth == 0 ? 0 : 4;
  const int total = imageWidth + gap + (caption.isEmpty() ? 0 : fm.horizontalAdvance(caption));
  int x = r.left() + (r.width() - total) / 2;
  if (!image.isNull()) {
    canvas.drawImage(QPoint(x, r.top() + (r.height() - image.height()) / 2), image);
    x += imageWidth + gap;
  }
  if (!caption.isEmpty()) {
    canvas.setPen(enabled ? palette().buttonText().color() : palette().mid().color());
    canvas.drawText(QRect(x, r.top(), r.right() - x + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, caption);
  }
}

} // namespace zn
