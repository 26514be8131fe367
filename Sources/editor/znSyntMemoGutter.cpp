/*
 * Measures, paints and hit-tests an editor's gutter one line at a time: coloured bands, line
 * number, images, and the folding line with its button. Painting and hit-testing both get image
 * places from ObjectsOfLine and the button's from ExpandButtonRect, so the mouse meets what was
 * drawn. ObjectsOfLine also takes over temporary objects made by an event handler; FTemporary owns
 * them, and clearing it ends the pointers in the returned list. Bookmarks and markers keep text
 * positions, which their TextChanged methods shift with the edits.
 */
#include "editor/znSyntMemoGutter.h"
#include "platform/znException.h"
#include "platform/gui/znGraphics.h"
#include <QFontMetrics>
#include <QMetaProperty>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace zn {

Qt::CursorShape CursorShapeOf(int cursor)
{
  switch (cursor) {
  case crNone: return Qt::BlankCursor;
  case crCross: return Qt::CrossCursor;
  case crIBeam: return Qt::IBeamCursor;
  // Qt names the diagonals by their slope: SizeBDiagCursor is the one rising from bottom left to
  // top right.
  case crSizeNESW: return Qt::SizeBDiagCursor;
  case crSizeNS: return Qt::SizeVerCursor;
  case crSizeNWSE: return Qt::SizeFDiagCursor;
  case crSizeWE: return Qt::SizeHorCursor;
  case crUpArrow: return Qt::UpArrowCursor;
  case crHourGlass: return Qt::WaitCursor;
  case crNo: return Qt::ForbiddenCursor;
  case crHelp: return Qt::WhatsThisCursor;
  case crHandPoint: return Qt::PointingHandCursor;
  default: return Qt::ArrowCursor;
  }
}

namespace {

// Two 11 x 11 cells: a 9 x 9 box with a minus, then with a plus, on a
// magenta ground that the bottom-left pixel names transparent.
QImage DrawExpandButtons()
{
  constexpr int cell = 11;
  QImage image(2 * cell, cell, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  for (int half = 0; half < 2; ++half) {
    const int x0 = half * cell;
    // The box stays one pixel inside its cell, so the cell's bottom-left pixel keeps the ground
    // colour that ButtonImage reads as transparent.
    const QRect box(x0 + 1, 1, 9, 9);
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const bool edge = y == box.top() || y == box.bottom() || x == box.left() || x == box.right();
        image.setPixel(x, y, edge ? qRgb(128, 128, 128) : qRgb(255, 255, 255));
      }
    // The minus is five pixels long: in the left cell it covers x 3 to 7 at y 5.
    for (int x = box.left() + 2; x <= box.right() - 2; ++x)
      image.setPixel(x, box.top() + 4, qRgb(0, 0, 0));
    // The right cell also gets an upright stroke, which crosses the other at x 16 and turns it
    // into a plus.
    if (half == 1)
      for (int y = box.top() + 2; y <= box.bottom() - 2; ++y)
        image.setPixel(box.left() + 4, y, qRgb(0, 0, 0));
  }
  return image;
}

} // namespace

const QImage& StdExpandButtons()
{
  // Drawn on the first call and kept, so the returned reference stays valid afterwards.
  static const QImage image = DrawExpandButtons();
  return image;
}

void AssignStoredProperties(const QObject& source, QObject& dest)
{
  const QMetaObject* meta = dest.metaObject();
  // The classes must be identical; a derived class is refused too, before anything has been
  // copied.
  if (source.metaObject() != meta)
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                          .arg(QLatin1String(source.metaObject()->className()), QLatin1String(meta->className())));
  // Starting after QObject's own properties leaves the destination's objectName alone.
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    const QMetaProperty prop = meta->property(i);
    if (!prop.isStored())
      continue;
    const QVariant value = prop.read(&source);
    if (prop.isWritable()) {
      prop.write(&dest, value);
      continue;
    }
    // A read-only property may hold an owned object. Its contents are copied and the pointer
    // stays, so source and destination never share it. Read-only values of other kinds are passed
    // over.
    auto* from = qobject_cast<TPersistent*>(value.value<QObject*>());
    auto* to = qobject_cast<TPersistent*>(prop.read(&dest).value<QObject*>());
    if (from && to)
      to->Assign(*from);
  }
}

void TGutterBand::Assign(const TPersistent& source)
{
  AssignStoredProperties(source, *this);
  // The cast holds because AssignStoredProperties has thrown by now if the classes differ.
  Cursor = static_cast<const TGutterBand&>(source).Cursor;
}

void TGutter::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TGutter*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FBands->Assign(*other->FBands);
  AssignStoredProperties(source, *this);
  Cursor = other->Cursor;
  CollapsePenColor = other->CollapsePenColor;
}

// ------------------------------------------------------------ objects

bool TCustomGutterObject::ShowsOn(int line)
{
  // The handler receives the plain answer and may turn it either way, so one object can appear on
  // many lines.
  bool show = FLine == line;
  if (OnCheckLine)
    OnCheckLine(this, line, show);
  return show;
}

TBookmark::TBookmark(TCollection* collection) : TCustomGutterObject(collection) {}

void TBookmark::SetPosition(int v)
{
  // Once set, Moved stays set here, even if the position later returns to its old value.
  Moved = Moved || v != FPosition;
  FPosition = v;
  auto* owner = qobject_cast<TBookmarks*>(Collection());
  if (owner && owner->LineOfPos)
    SetLine(owner->LineOfPos(v));
}

TBookmark* TBookmarks::Find(int number) const
{
  // If two bookmarks share a number, the first one is found.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Number() == number)
      return Items(i);
  return nullptr;
}

int TBookmarks::GetBookmark(int number) const
{
  const TBookmark* b = Find(number);
  return b ? b->Position() : -1;
}

void TBookmarks::SetBookmark(int number, int position)
{
  TBookmark* b = Find(number);
  // A negative position removes the bookmark; with none of that number, deleting null does
  // nothing.
  if (position < 0) {
    delete b;
    return;
  }
  // Moving an existing bookmark does not ask OnSetBookmark; only a new one can be refused.
  if (b) {
    b->SetPosition(position);
    return;
  }
  b = static_cast<TBookmark*>(Add());
  b->SetNumber(number);
  b->SetDeleteWithText(true);
  b->SetPosition(position);
  // SetPosition has just counted the first placement as a move, so the flag is taken back before
  // the handler sees the bookmark.
  b->Moved = false;
  bool accept = true;
  if (OnSetBookmark)
    OnSetBookmark(this, b, accept);
  if (!accept)
    delete b;
}

void TBookmarks::ToggleBookmark(int number, int position)
{
  TBookmark* b = Find(number);
  // Lines are compared, not positions, so toggling anywhere on the bookmark's line removes it.
  // Without LineOfPos the position itself serves as the line.
  const int line = LineOfPos ? LineOfPos(position) : position;
  if (b && b->Line() == line)
    SetBookmark(number, -1);
  else
    SetBookmark(number, position);
}

void TBookmarks::TextChanged(int pos, int delta)
{
  // Runs backwards so that a deletion cannot shift the items still to be visited.
  for (int i = Count() - 1; i >= 0; --i) {
    TBookmark* b = Items(i);
    if (b->Position() <= pos)
      continue;
    // Deleting five characters at 10 gives delta -5 and hits positions 11 to 14; a bookmark at 15
    // survives and moves to 10.
    if (delta < 0 && b->Position() < pos - delta && b->DeleteWithText()) {
      bool allow = true;
      if (OnDeleteBookmark)
        OnDeleteBookmark(this, b, allow);
      if (allow) {
        delete b;
        continue;
      }
    }
    // Also reached when the bookmark stood in deleted text but was kept: 12 would become 7, and
    // the maximum holds it at 10.
    b->SetPosition(std::max(pos, b->Position() + delta));
  }
}

// Takes the newest marker off the stack; with an empty stack, out is left unchanged.
bool TMarkers::Collect(TMarker& out)
{
  if (FList.empty())
    return false;
  out = FList.back();
  FList.pop_back();
  return true;
}

// Trades places with the newest marker and keeps the stack's size, so repeated swaps go back and
// forth between two places.
bool TMarkers::Swap(const TMarker& current, TMarker& out)
{
  if (FList.empty())
    return false;
  out = FList.back();
  FList.back() = current;
  return true;
}

void TMarkers::TextChanged(int pos, int delta)
{
  // Markers are never dropped by an edit; one inside deleted text moves to the start of the
  // deletion.
  for (TMarker& m : FList)
    if (m.TextPos > pos)
      m.TextPos = std::max(pos, m.TextPos + delta);
}

// ------------------------------------------------------------ line numbers

TLineNumbers::TLineNumbers()
{
  Font.SetName(QStringLiteral("Courier New"));
  Font.SetSize(7);
}

QString TLineNumbers::LineNumberText(int line, bool caretLine, bool collapsedHeader) const
{
  QString text;
  const int human = line + 1;
  // The limits count lines from 1, and zero or less means no limit. Outside them the text stays
  // empty.
  if (!((FNumberingStart > 0 && human < FNumberingStart) || (FNumberingEnd > 0 && human > FNumberingEnd))) {
    int n = line + FFirstLineNumber;
    // Numbering restarts at the first numbered line: with FNumberingStart 10 and FFirstLineNumber
    // 1, line index 9 gives 10 - 9 = 1.
    if (FNumberingStart > 0)
      n -= FNumberingStart - 1;
    const bool always = caretLine || collapsedHeader;
    switch (NumberingStyle) {
    case lsBDS:
      // 20 shows as a number, 15 as a dash and 12 as a dot, unless the line has the caret or a
      // collapsed block.
      text = n % 10 == 0 || always ? QString::number(n) : QString(n % 5 == 0 ? QStringLiteral("-") : QStringLiteral("."));
      break;
    case lsEach5:
      text = n % 5 == 0 || always ? QString::number(n) : QStringLiteral(".");
      break;
    case lsOnlyCurent:
      // A collapsed header gets no exception in this style.
      text = caretLine ? QString::number(n) : QString();
      break;
    default:
      text = QString::number(n);
    }
  }
  // Called for lines outside the numbered range too, so a handler can label them.
  if (OnGetLineNumberStr)
    OnGetLineNumberStr(line, text);
  return text;
}

int THintProps::Checked(int v)
{
  if (v <= 0)
    throw Exception(QStringLiteral("Time must be greater 0"));
  return v;
}

// ------------------------------------------------------------ gutter layout

TGutter::TGutter()
  : ExpandButtons(StdExpandButtons()), FBands(std::make_unique<TGutterBands>(this)),
    FObjects(std::make_unique<TGutterObjects>(this))
{
}

TGutter::~TGutter() = default;

int TGutter::Width() const
{
  // A fixed width need not match the bands; PaintBands cuts them off or fills the rest.
  if (!FAutoSize)
    return FWidth;
  int sum = 0;
  for (int i = 0; i < FBands->Count(); ++i)
    sum += std::max(FBands->Items(i)->Width(), 0);
  return sum;
}

std::pair<int, int> TGutter::BandBounds(int band) const
{
  // An index without a band stands for the whole gutter. Bounds are half-open: widths 10, 0 and 20
  // put band 2 at {10, 30}.
  if (band < 0 || band >= FBands->Count())
    return {0, Width()};
  int left = 0;
  for (int i = 0; i < band; ++i)
    left += std::max(FBands->Items(i)->Width(), 0);
  return {left, left + std::max(FBands->Items(band)->Width(), 0)};
}

int TGutter::BandAt(int x) const
{
  int left = 0;
  for (int i = 0; i < FBands->Count(); ++i) {
    const int w = std::max(FBands->Items(i)->Width(), 0);
    // A band of no width contains no x and is never hit; past the last band the answer is -1.
    if (x >= left && x < left + w)
      return i;
    left += w;
  }
  return -1;
}

QRect TGutter::ExpandButtonRect(int top, int bottom, const QFont& font) const
{
  QSize size;
  if (ExpandButtons.isNull())
    size = QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("+"));
  else
    size = QSize(ExpandButtons.width() / 2, ExpandButtons.height());
  const int right = BandBounds(FExpBtnBand).second - 1;
  // bottom is exclusive, hence callers add 1 to QRect's inclusive bottom. In a band ending at 20,
  // an 11 x 11 button on a line from 100 to 116 goes to x 8, y 102.
  const int y = top + (bottom - top - size.height()) / 2;
  return QRect(right - size.width(), y, size.width(), size.height());
}

int TGutter::AutoSizeWidth(int lineCount, const QFont& numberFont) const
{
  // At least one digit is reserved. With 250 lines, an advance of 7 and a margin of 2 the width is
  // 3 * 7 + 2 + 2 = 25.
  const int digits = int(QString::number(std::max(lineCount, 1)).size());
  return digits * QFontMetrics(numberFont).horizontalAdvance(QLatin1Char('8')) + FLineNumbers.Margin() + 2;
}

std::vector<TPlacedObject> TGutter::ObjectsOfLine(const TGutterLine& line, TBookmarks* bookmarks)
{
  // Ends the temporary objects of the previous call, so object pointers from it must no longer be
  // used.
  FTemporary.clear();
  std::vector<TPlacedObject> list;
  // Sub-line -2 stands for all continuation rows of a wrapped line; PaintLine repeats the image on
  // them.
  if (line.SubLineCount > 1 && FLineBreakObj >= 0 && FLineBreakObj < FObjects->Count())
    list.push_back({FObjects->Items(FLineBreakObj), -2, {}, false});
  for (int i = 0; i < FObjects->Count(); ++i)
    if (FObjects->Items(i)->ShowsOn(line.Line))
      list.push_back({FObjects->Items(i), FObjects->Items(i)->SubLine(), {}, false});
  if (bookmarks)
    for (int i = 0; i < bookmarks->Count(); ++i)
      if (bookmarks->Items(i)->Line() == line.Line)
        list.push_back({bookmarks->Items(i), bookmarks->Items(i)->SubLine(), {}, false});
  if (OnGetGutterImage) {
    std::vector<TCustomGutterObject*> added;
    OnGetGutterImage(line.Line, added);
    for (TCustomGutterObject* o : added) {
      // Objects outside a collection live for this line only.
      if (!o->Collection())
        FTemporary.emplace_back(o);
      list.push_back({o, o->SubLine(), {}, !o->Collection()});
    }
  }
  for (size_t i = 0; i < list.size(); ++i) {
    TPlacedObject& placed = list[i];
    const TCustomGutterObject* o = placed.Object;
    const std::vector<QImage>& images = ImagesOf(o);
    // Without a valid image the rectangle stays empty, which makes painting and hit-testing skip
    // the object.
    if (o->ImageIndex() < 0 || o->ImageIndex() >= int(images.size()))
      continue;
    const QImage& image = images[size_t(o->ImageIndex())];
    const auto [left, right] = BandBounds(o->Band());
    int x = left + o->Margin();
    if (o->Margin() == -1) {
      // Automatic places fill the band from the left, the last object first.
      x = left + 1;
      // Each later automatic image in the same band and row pushes this one right by its width
      // plus 1. Three images 16 wide in a band at 0 stand at 35, 18 and 1, in list order.
      for (size_t j = i + 1; j < list.size(); ++j) {
        const TCustomGutterObject* later = list[j].Object;
        // The line-break image spans several rows, so it also makes room for objects on any row
        // below the first.
        const bool sameSub = list[j].SubLine == placed.SubLine || (placed.SubLine == -2 && list[j].SubLine > 0);
        const std::vector<QImage>& li = ImagesOf(later);
        if (later->Band() == o->Band() && later->Margin() == -1 && sameSub && later->ImageIndex() >= 0
            && later->ImageIndex() < int(li.size()))
          x += li[size_t(later->ImageIndex())].width() + 1;
      }
    }
    int top = line.Rect.top(), height = line.Rect.height();
    // An object on a valid sub-line is centred in that row: row 1 of height 16 in a line at 100
    // starts at 116. Otherwise it is centred in the whole line.
    if (placed.SubLine >= 0 && placed.SubLine < line.SubLineCount && line.SubLineHeight > 0) {
      top += placed.SubLine * line.SubLineHeight;
      height = line.SubLineHeight;
    } else if (placed.SubLine == -2 && line.SubLineHeight > 0) {
      // The rectangle describes the first continuation row only; the others are derived from it
      // when painting.
      top += line.SubLineHeight;
      height = line.SubLineHeight;
    }
    placed.Rect = QRect(x, top + (height - image.height()) / 2, image.width(), image.height());
  }
  return list;
}

// ------------------------------------------------------------ painting

void TGutter::PaintBands(QPainter& p, const QRect& rect, int lineState)
{
  const int width = Width();
  int left = 0;
  for (int i = 0; i < FBands->Count() && left < width; ++i) {
    const TGutterBand* b = FBands->Items(i);
    // The last band that fits only partly is cut at the gutter's edge.
    const int w = std::min(b->Width(), width - left);
    if (w <= 0)
      continue;
    const QRect band(left, rect.top(), w, rect.height());
    TColor color = b->Color() == clNone ? FColor : b->Color();
    // A negative state means none. State 0 and values above 3 take UnchangedColor, and a state
    // colour of clNone leaves the band's own colour.
    if (i == FLineState.Band() && lineState >= 0) {
      const TColor stateColor = lineState == 1   ? FLineState.ModifiedColor
                                : lineState == 2 ? FLineState.NewColor
                                : lineState == 3 ? FLineState.SavedColor
                                                 : FLineState.UnchangedColor;
      if (stateColor != clNone)
        color = stateColor;
    }
    if (b->Gradient()) {
      // The gradient starts from the colour chosen above, so a line state tints its left end.
      QLinearGradient g(band.topLeft(), band.topRight());
      g.setColorAt(0, ColorToQColor(color));
      g.setColorAt(1, ColorToQColor(b->GradientRight()));
      p.fillRect(band, g);
    } else {
      p.fillRect(band, ColorToQColor(color));
    }
    if (b->LeftBound() != clNone) {
      p.setPen(ColorToQColor(b->LeftBound()));
      p.drawLine(band.left(), band.top(), band.left(), band.bottom());
    }
    if (b->RightBound() != clNone) {
      p.setPen(ColorToQColor(b->RightBound()));
      p.drawLine(band.right(), band.top(), band.right(), band.bottom());
    }
    left += w;
  }
  // A gutter wider than its bands would otherwise keep old pixels on the right.
  if (left < width)
    p.fillRect(QRect(left, rect.top(), width - left, rect.height()), ColorToQColor(FColor));
}

void TGutter::PaintEmpty(QPainter& p, const QRect& rect)
{
  PaintBands(p, rect, -1);
}

void TGutter::PaintFolding(QPainter& p, const TGutterLine& line, const QFont& controlFont)
{
  const QRect& r = line.Rect;
  const QRect button = ExpandButtonRect(r.top(), r.bottom() + 1, controlFont);
  const int cx = button.left() + button.width() / 2;
  const int cy = r.top() + r.height() / 2;
  // Fold states follow TFoldState: 1 collapsed, 0 block start, -1 block end, -2 inside, -3 outside
  // any block.
  if (FShowCollapseLine && line.FoldState >= -2) {
    p.setPen(ColorToQColor(CollapsePenColor));
    // Where no block reaches down from above, the line begins at the header's middle; in a nested
    // header it comes from the top.
    const bool fromMiddle = line.FoldState >= 0 && line.FoldStateAbove == -3;
    p.drawLine(cx, fromMiddle ? cy : r.top(), cx, line.FoldState == 1 ? cy : r.bottom());
    // The last line of a block gets a short foot to the right.
    if (line.FoldState == -1)
      p.drawLine(cx, r.bottom(), button.right(), r.bottom());
  }
  if (line.FoldState != 0 && line.FoldState != 1)
    return;
  const bool collapsed = line.FoldState == 1;
  // Without an image a text sign is drawn, on a filled ground so that the folding line does not
  // run through it.
  if (ExpandButtons.isNull()) {
    p.fillRect(button, ColorToQColor(FColor));
    p.setFont(controlFont);
    p.setPen(Qt::black);
    p.drawText(button, Qt::AlignCenter, collapsed ? QStringLiteral("+") : QStringLiteral("-"));
    return;
  }
  p.drawImage(button.topLeft(), ButtonImage(collapsed));
}

const QImage& TGutter::ButtonImage(bool collapsed)
{
  // The cache key changes when the image is replaced or altered, so cutting and keying happen only
  // then.
  if (ExpandButtons.cacheKey() != FButtonsKey) {
    FButtonsKey = ExpandButtons.cacheKey();
    const int w = ExpandButtons.width() / 2, h = ExpandButtons.height();
    for (int half = 0; half < 2; ++half) {
      // The format needs an alpha channel, since the value 0 written below means fully
      // transparent. Each half reads its own key colour.
      QImage image = ExpandButtons.copy(half * w, 0, w, h).convertToFormat(QImage::Format_ARGB32);
      // The bottom-left pixel's colour is transparent.
      const QRgb key = image.pixel(0, h - 1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (image.pixel(x, y) == key)
            image.setPixel(x, y, 0);
      FButtons[half] = image;
    }
  }
  return FButtons[collapsed ? 1 : 0];
}

void TGutter::PaintLine(QPainter& p, const TGutterLine& line, TBookmarks* bookmarks, const QFont& controlFont)
{
  PaintBands(p, line.Rect, line.LineState);
  // Collected before the number is drawn, because an image on the line changes the number's
  // colour. The pointers hold until FTemporary is cleared at the end.
  const std::vector<TPlacedObject> objects = ObjectsOfLine(line, bookmarks);
  const bool hasImage = std::any_of(objects.begin(), objects.end(), [](const TPlacedObject& o) { return !o.Rect.isEmpty(); });
  if (FLineNumbers.Visible()) {
    // A number that shares its line with an image or folding button uses UnderColor; clNone there
    // hides it.
    const bool under = hasImage || line.FoldState >= 0;
    const TColor color = under ? FLineNumbers.UnderColor() : FLineNumbers.Font.Color();
    const QString text = FLineNumbers.LineNumberText(line.Line, line.CaretLine, line.CollapsedHeader);
    if (color != clNone && !text.isEmpty()) {
      const auto [left, right] = BandBounds(FLineNumbers.Band());
      const QRect area(left + FLineNumbers.Margin(), line.Rect.top(), right - left - 2 * FLineNumbers.Margin(), line.Rect.height());
      const int h = FLineNumbers.Alignment == gaLeftJustify ? Qt::AlignLeft : FLineNumbers.Alignment == gaCenter ? Qt::AlignHCenter : Qt::AlignRight;
      const int v = FLineNumbers.VertAlignment == gvaTop ? Qt::AlignTop : FLineNumbers.VertAlignment == gvaBottom ? Qt::AlignBottom : Qt::AlignVCenter;
      p.setFont(FontToQFont(FLineNumbers.Font));
      p.setPen(ColorToQColor(color));
      p.drawText(area, h | v, text);
    }
  }
  for (const TPlacedObject& o : objects) {
    if (o.Rect.isEmpty())
      continue;
    // A filled rectangle implies that ObjectsOfLine found the image index valid, so it is not
    // checked again.
    const QImage& image = ImagesOf(o.Object)[size_t(o.Object->ImageIndex())];
    if (o.SubLine == -2) {
      // A line wrapped into three rows gets the image on rows 1 and 2, not on the first.
      for (int sub = 1; sub < line.SubLineCount; ++sub)
        p.drawImage(QPoint(o.Rect.left(), line.Rect.top() + sub * line.SubLineHeight + (line.SubLineHeight - image.height()) / 2), image);
    } else {
      p.drawImage(o.Rect.topLeft(), image);
    }
  }
  PaintFolding(p, line, controlFont);
  FTemporary.clear();
}

TGutterHit TGutter::HitTest(const TGutterLine& line, TBookmarks* bookmarks, const QPoint& at, const QFont& controlFont,
                            TCustomGutterObject** object)
{
  // The button is tested first because it is painted last, over the images. The object argument is
  // written only for ghObject, so callers preset it to null.
  if ((line.FoldState == 0 || line.FoldState == 1)
      && ExpandButtonRect(line.Rect.top(), line.Rect.bottom() + 1, controlFont).contains(at))
    return ghExpandButton;
  const std::vector<TPlacedObject> objects = ObjectsOfLine(line, bookmarks);
  for (const TPlacedObject& o : objects)
    if (!o.Rect.isEmpty() && o.Rect.contains(at)) {
      if (object)
        *object = o.Object;
      // A temporary object that was hit lives on until the next line is
      // collected, so that the caller can still run its click.
      if (!o.Temporary)
        FTemporary.clear();
      return ghObject;
    }
  FTemporary.clear();
  // Only x is tested here; an x within the width counts as ghBand even where no band lies.
  return at.x() >= 0 && at.x() < Width() ? ghBand : ghNone;
}

int TGutter::CursorAt(const TGutterLine& line, TBookmarks* bookmarks, const QPoint& at, const QFont& controlFont)
{
  TCustomGutterObject* object = nullptr;
  // crDefault means no choice of its own: the object under the mouse is asked first, then the
  // band, then the gutter. Over the folding button the band decides.
  if (HitTest(line, bookmarks, at, controlFont, &object) == ghObject && object && object->Cursor != crDefault)
    return object->Cursor;
  const int band = BandAt(at.x());
  if (band >= 0 && FBands->Items(band)->Cursor != crDefault)
    return FBands->Items(band)->Cursor;
  return Cursor;
}

} // namespace zn
